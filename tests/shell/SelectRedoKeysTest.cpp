// The main window as users of other 2D editors expect it: Redo beside Undo, a click with no command
// running selects and Delete or a command acts on the selection, the snap button says what snapping
// does, Help shows the guide in a window of its own when no browser opens it, and the usual keys work
// (Ctrl++ and Ctrl+- zoom, Escape leaves number boxes, a letter in a number box is refused visibly, the
// G-code editor's own shortcuts reach it).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include "editing/UndoRedo.h"
#include "interaction/QZPrg2D.h"
#include "interaction/QZViewport2D.h"
#include "model/Entities.h"
#include "shell/dialogs/CoordDialog.h"
#include "shell/dialogs/HelpWindow.h"
#include "shell/editor/Ledrapad.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

struct Everyday : test::TWindowTest {
  Everyday() { ShowWindow(MakeRect2D(0, 0, 100, 100)); }
  std::int32_t AddLine(double x0, double y0, double x1, double y1) {
    const std::int32_t id =
        window.Document().AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(x0, y0), MakePoint2D(x1, y1)))->ID;
    window.Viewport().Repaint();
    return id;
  }
  TPoint2D End(std::int32_t id, std::uint32_t i) {
    return static_cast<TLine2D*>(window.Document().GetObject(id))->WorldPoint(i);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(&window.GraphicView(), Qt::Key(key), modifiers);
  }
  void ShiftClickAt(double x, double y) {
    const QPoint pixel = Pixel(x, y);
    QTest::mouseMove(&window.GraphicView(), pixel);
    QTest::mouseClick(&window.GraphicView(), Qt::LeftButton, Qt::ShiftModifier, pixel);
  }
  std::vector<std::int32_t> Selection() { return window.Program().Selection(); }
};

TEST_F(Everyday, SelectThenDeleteWithTheKeyAndUndoBringsThemBack) {
  const std::int32_t a = AddLine(10, 10, 40, 10);
  const std::int32_t b = AddLine(10, 50, 40, 50);
  AddLine(60, 60, 90, 60);
  const std::string before = Bytes();
  ClickAt(20, 10);
  ShiftClickAt(30, 50);
  EXPECT_EQ(Selection(), (std::vector<std::int32_t>{a, b}));
  EXPECT_EQ(State(), "TCADIdleState");
  Key(Qt::Key_Delete);
  EXPECT_EQ(window.Document().ObjectsCount(), 1);
  EXPECT_EQ(window.Document().GetObject(a), nullptr);
  EXPECT_TRUE(Selection().empty());
  EXPECT_EQ(State(), "TCADIdleState");
  while (Find("sbtUndo")->isEnabled()) Find("sbtUndo")->trigger();
  EXPECT_EQ(Bytes(), before);
  // Delete with nothing selected does nothing, and stops nothing.
  QTest::keyClick(&window, Qt::Key_F4);
  Key(Qt::Key_Delete);
  EXPECT_NE(State(), "TCADIdleState") << "a command runs on";
  EXPECT_EQ(Bytes(), before);
}

TEST_F(Everyday, SelectThenMoveTakesTheSelectionAndUndoPutsItBack) {
  const std::int32_t a = AddLine(10, 10, 40, 10);
  const std::int32_t b = AddLine(10, 30, 40, 30);
  const std::int32_t c = AddLine(70, 70, 90, 70);
  const std::string before = Bytes();
  // A drag selects what lies wholly inside its window.
  QTest::mousePress(&window.GraphicView(), Qt::LeftButton, {}, Pixel(5, 45));
  QTest::mouseMove(&window.GraphicView(), Pixel(30, 30));
  QTest::mouseMove(&window.GraphicView(), Pixel(50, 5));
  QTest::mouseRelease(&window.GraphicView(), Qt::LeftButton, {}, Pixel(50, 5));
  EXPECT_EQ(Selection(), (std::vector<std::int32_t>{a, b}));
  Find("mnuTranslate")->trigger();
  EXPECT_NE(State(), "TCAD2DSelectObjects") << "the selection is taken: no second selection asked for";
  ClickAt(10, 10);  // base point
  ClickAt(20, 15);  // to
  EXPECT_EQ(State(), "TCADIdleState");
  // Moved by the same step, about (10, 5) as far as the pixels allow.
  const double dx = End(a, 0).X - 10, dy = End(a, 0).Y - 10;
  EXPECT_NEAR(dx, 10, 0.3);
  EXPECT_NEAR(dy, 5, 0.3);
  EXPECT_DOUBLE_EQ(End(b, 1).X, 40 + dx);
  EXPECT_DOUBLE_EQ(End(b, 1).Y, 30 + dy);
  EXPECT_EQ(End(c, 0).X, 70);  // not selected, not moved
  Find("sbtUndo")->trigger();
  EXPECT_EQ(Bytes(), before);
  // Escape clears a selection; the command then asks for its entities as before.
  ClickAt(80, 70);
  EXPECT_EQ(Selection(), std::vector<std::int32_t>{c});
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(Selection().empty());
  Find("mnuTranslate")->trigger();
  EXPECT_EQ(State(), "TCAD2DSelectObjects");
}

TEST_F(Everyday, UndoAllThenRedoAllGivesTheDrawingBackByteForByte) {
  // Steps of several kinds: new entities, a deletion, a move, a layer move, an explode.
  QTest::keyClick(&window, Qt::Key_F4);
  ClickAt(10, 10);
  ClickAt(40, 10);
  Find("sbtRectangle")->trigger();
  ClickAt(50, 50);
  ClickAt(80, 70);
  const std::int32_t extra = AddLine(10, 80, 30, 90);
  window.UndoManager().Record(UndoKind::Create, std::span<const std::int32_t>(&extra, 1));
  ClickAt(20, 85);
  Key(Qt::Key_Delete);
  ClickAt(25, 10);
  Find("mnuTranslate")->trigger();
  ClickAt(10, 10);
  ClickAt(15, 20);
  ClickAt(80, 60);  // the rectangle's side
  Find("mnuExplode")->trigger();
  QCoreApplication::processEvents();
  const std::size_t steps = window.UndoManager().StepCount();
  ASSERT_GE(steps, 5u);
  const std::string done = Bytes();

  QAction* undo = Find("sbtUndo");
  QAction* redo = Find("sbtRedo");
  EXPECT_FALSE(redo->isEnabled());
  std::vector<std::string> states;
  while (undo->isEnabled()) {
    states.push_back(Bytes());
    undo->trigger();
  }
  EXPECT_EQ(window.Document().ObjectsCount(), 0);
  EXPECT_TRUE(redo->isEnabled());
  // Ctrl+Y and Ctrl+Shift+Z both redo, step by step.
  for (std::size_t k = 0; k < steps; ++k) {
    if (k % 2)
      QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    else
      QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Bytes(), states[steps - 1 - k]) << "after redo " << k;
  }
  EXPECT_EQ(Bytes(), done);
  EXPECT_FALSE(redo->isEnabled());
  // A new step after an undo: what was undone cannot come back.
  undo->trigger();
  EXPECT_TRUE(redo->isEnabled());
  AddLine(1, 1, 2, 2);
  ClickAt(1.5, 1.5);
  Key(Qt::Key_Delete);
  EXPECT_FALSE(redo->isEnabled());
  // The Edit menu holds both.
  QStringList edit;
  for (QAction* action : Find<QMenu>("mnuBarEdit")->actions()) edit << action->objectName();
  EXPECT_TRUE(edit.contains("sbtUndo") && edit.contains("sbtRedo")) << edit.join(",").toStdString();
}

TEST_F(Everyday, TheSnapButtonSaysWhatSnappingDoes) {
  auto* snap = Find<QToolButton>("sbtSnap");
  // End, middle and centre by default: a click near a line's end takes the end.
  EXPECT_TRUE(snap->isChecked());
  EXPECT_EQ(snap->text().toStdString(), "Snap: end, mid, centre, point");
  const std::int32_t first = AddLine(10, 10, 40, 10);
  QTest::keyClick(&window, Qt::Key_F4);
  ClickAt(40.6, 10.4);
  ClickAt(60, 40);
  const std::int32_t second = first + 1;
  ASSERT_NE(window.Document().GetObject(second), nullptr);
  EXPECT_EQ(End(second, 0).X, 40);
  EXPECT_EQ(End(second, 0).Y, 10);

  // Choosing the checked mode again switches object snapping off, and the button says so.
  Find("mnuSnapAuto")->trigger();
  EXPECT_FALSE(snap->isChecked());
  EXPECT_EQ(snap->text().toStdString(), "Snap: off");
  QTest::keyClick(&window, Qt::Key_F4);
  ClickAt(40.6, 10.4);
  ClickAt(60, 60);
  EXPECT_NE(End(second + 1, 0).X, 40);

  Find("mnuSnapEndPoint")->trigger();
  EXPECT_EQ(snap->text().toStdString(), "Snap: end");
  EXPECT_TRUE(snap->isChecked());
  Find("mnuSBSnap2Grid")->trigger();
  EXPECT_EQ(snap->text().toStdString(), "Snap: end, grid");
  Find("mnuSnapEndPoint")->trigger();
  EXPECT_EQ(snap->text().toStdString(), "Snap: grid");
  EXPECT_TRUE(snap->isChecked());
}

TEST_F(Everyday, HelpWithoutABrowserOpensTheGuideInAWindowOfItsOwn) {
  int asked = 0;
  window.OpenUrl = [&](const QUrl&) {
    ++asked;
    return false;  // no browser on this desktop
  };
  Find("mnuHelp")->trigger();
  EXPECT_EQ(asked, 1);
  auto* help = window.findChild<THelpWindow*>("frmHelp");
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(help->Browser()->source().toLocalFile().endsWith("help/index.html"));
  EXPECT_TRUE(help->Browser()->toPlainText().contains("Vorlan"))
      << help->Browser()->toPlainText().left(200).toStdString();
  EXPECT_TRUE(services.Messages.empty());
  // The Help menu's mnemonic is its own: Machining keeps Alt+H.
  QStringList mnemonics;
  for (QAction* menu : window.menuBar()->actions()) {
    const QString title = menu->text();
    const int amp = title.indexOf('&');
    if (amp >= 0) mnemonics << title.mid(amp + 1, 1).toLower();
  }
  EXPECT_EQ(mnemonics.size(), QSet<QString>(mnemonics.begin(), mnemonics.end()).size())
      << mnemonics.join(",").toStdString();
}

TEST_F(Everyday, ZoomKeysEscapeAndNumberBoxes) {
  TQZViewport2D& view = window.Viewport();
  const double width = view.VisualRect().Right() - view.VisualRect().Left();
  auto visibleWidth = [&] { return view.VisualRect().Right() - view.VisualRect().Left(); };
  Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_LT(visibleWidth(), width * 0.9);
  const double zoomed = visibleWidth();
  Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_GT(visibleWidth(), zoomed * 1.1);
  Key(Qt::Key_Minus, Qt::ControlModifier);
  Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_GT(visibleWidth(), width * 1.1);
  AddLine(10, 10, 40, 10);
  Key(Qt::Key_0, Qt::ControlModifier);  // everything in view
  EXPECT_LT(visibleWidth(), width);

  // Escape in a panel's number box cancels the command; letters are refused visibly, an exponent is not.
  Find("mnuTranslate")->trigger();
  auto* dx = Find<QLineEdit>("txtTransDx");
  dx->setFocus();
  dx->selectAll();
  QTest::keyClicks(dx, "1e308");
  EXPECT_EQ(dx->text().toStdString(), "1e308");
  QTest::keyClicks(dx, "x");
  EXPECT_EQ(dx->text().toStdString(), "1e308");
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_TRUE(QToolTip::text().contains("x")) << QToolTip::text().toStdString();
  QTest::keyClick(dx, Qt::Key_Escape);
  EXPECT_EQ(State(), "TCADIdleState");

  // The Coordinate dialog closes on Escape from its number box.
  QTest::keyClick(&window, Qt::Key_F4);
  bool closedByEscape = false;
  QTimer::singleShot(0, &window, [&] {
    auto* dialog = window.findChild<TCoordDialog*>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog->XBox(), Qt::Key_Escape);
    closedByEscape = !dialog->isVisible();
    if (!closedByEscape) dialog->reject();
  });
  Find<QToolButton>("sbtCoordinate")->click();
  EXPECT_TRUE(closedByEscape);
}

TEST_F(Everyday, TheGCodeEditorsShortcutsReachIt) {
  TLedrapad& editor = window.GCodeEditor();
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  editor.activateWindow();
  QApplication::setActiveWindow(&editor);
  int ambiguous = 0;
  for (QAction* action : window.findChildren<QAction*>()) {
    bool editors = false;  // the editor is a window of the main window's: its own actions are its own
    for (QObject* o = action; o && !editors; o = o->parent()) editors = o == &editor;
    if (!editors) QObject::connect(action, &QAction::triggered, &window, [&] { ++ambiguous; });
  }
  const int tabs = editor.findChild<QTabWidget*>()->count();
  QTest::keyClick(&editor, Qt::Key_N, Qt::ControlModifier);  // a new tab
  EXPECT_EQ(editor.findChild<QTabWidget*>()->count(), tabs + 1);
  QSignalSpy next(editor.findChild<QAction*>("LedrapadNextTab"), &QAction::triggered);
  QTest::keyClick(&editor, Qt::Key_F4);
  EXPECT_EQ(next.count(), 1);
  EXPECT_EQ(ambiguous, 0) << "a main window command ran from the editor";
  EXPECT_EQ(State(), "TCADIdleState");
}

}  // namespace
}  // namespace vorlan
