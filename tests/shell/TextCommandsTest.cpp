// The two text commands as a user runs them: the Text drop-down shows the command's panel, the typed text
// follows the mouse and a click places it as separate polylines (closed glyph outlines from an outline
// font, strokes from a single-line font); a height that is no height is refused and the old one stays.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "interaction/QZViewport2D.h"
#include "model/Entities.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/TextPanels.h"
#include "shell/panels/ToolWindow.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

struct TextCommands : test::TWindowTest {
  TextCommands() { ShowWindow(MakeRect2D(-20, -60, 180, 140)); }
  // The polylines of the drawing: how many, and how many of them end where they start.
  std::pair<int, int> Polylines() {
    int count = 0, closed = 0;
    auto it = window.Document().ObjectsIterator();
    for (TGraphicObject* object : it) {
      auto* polyline = dynamic_cast<TPolyline2D*>(object);
      if (!polyline) continue;
      ++count;
      const TPointsSet2D& points = polyline->ProfilePoints();
      if (points.Count() > 2 && points[0].X == points[points.Count() - 1].X &&
          points[0].Y == points[points.Count() - 1].Y)
        ++closed;
    }
    return {count, closed};
  }
};

TEST_F(TextCommands, TrueTypeTextIsPlacedAsClosedGlyphOutlines) {
  Find<QAction>("mnuTextTT")->trigger();
  ASSERT_TRUE(window.ToolWindow().PanelShowing());
  EXPECT_EQ(window.ToolWindow().PanelTitleKey(), "twTextTT");
  EXPECT_EQ(State(), "TQZ2D_PositionObject") << "the default text follows the mouse at once";

  auto* fonts = Find<QComboBox>("cboFontTT");
  ASSERT_NE(fonts, nullptr);
  EXPECT_GE(fonts->findText("DejaVu Sans"), 0);
  EXPECT_EQ(fonts->currentText(), "DejaVu Sans");
  // The text is converted again as it is typed: no OK is needed before placing it.
  Find<QPlainTextEdit>("memoTT")->setPlainText("Vorlan");
  ASSERT_EQ(State(), "TQZ2D_PositionObject");
  ClickAt(10, 10);
  // V, o (2), r, l, a (2), n: every contour one closed polyline, each an entity of its own.
  EXPECT_EQ(Polylines(), std::make_pair(8, 8));
  EXPECT_TRUE(window.ToolWindow().PanelShowing()) << "the panel stays for the next placing";
  Find<QPushButton>("sbtCancelTT")->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.ToolWindow().PanelShowing(); }));
}

TEST_F(TextCommands, SingleLineTextIsPlacedAsStrokesInTheChosenFont) {
  Find<QAction>("mnuTextSL")->trigger();
  ASSERT_TRUE(window.ToolWindow().PanelShowing());
  EXPECT_EQ(window.ToolWindow().PanelTitleKey(), "twTextSL");
  auto* fonts = Find<QComboBox>("cboTextSL");
  ASSERT_NE(fonts, nullptr);
  ASSERT_EQ(static_cast<std::size_t>(fonts->count()), context.SingleLineFonts().size());
  ASSERT_GT(fonts->count(), 0) << "the program ships single-line fonts";
  EXPECT_EQ(fonts->itemText(0).toStdString(), context.SingleLineFonts()[0].Name);

  Find<QPlainTextEdit>("MemoSL")->setPlainText("IL");
  ASSERT_EQ(State(), "TQZ2D_PositionObject");
  ClickAt(10, 10);
  const auto [count, closed] = Polylines();
  EXPECT_GE(count, 3);
  EXPECT_EQ(closed, 0) << "an I and an L are open strokes";
}

// OK places the text where it follows the mouse, as one undo step, and closes the panel; a text with
// nothing to place leaves the panel open.
TEST_F(TextCommands, OkPlacesTheTextWhereItIsShownAndCloses) {
  Find<QAction>("mnuTextSL")->trigger();
  Find<QPlainTextEdit>("MemoSL")->setPlainText("   ");
  Find<QPushButton>("sbtOkSL")->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(Polylines().first, 0);
  EXPECT_TRUE(window.ToolWindow().PanelShowing());

  Find<QPlainTextEdit>("MemoSL")->setPlainText("IL");
  QCoreApplication::processEvents();
  QTest::mouseMove(&window.GraphicView(), Pixel(40, 30));
  Find<QPushButton>("sbtOkSL")->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.ToolWindow().PanelShowing(); }));
  ASSERT_GE(Polylines().first, 3);
  TRect2D box = MakeRect2D(0, 0, 0, 0);
  window.Document().GetExtent(box);
  const double pixel = window.Viewport().GetPixelSize().X;
  EXPECT_NEAR(SortRect2D(box).Left(), 40, 2 * pixel) << "the text starts where the mouse was";
  EXPECT_NEAR(SortRect2D(box).Bottom(), 30, 2 * pixel);
  EXPECT_NE(State(), "TQZ2D_PositionObject");

  window.UndoClick();
  EXPECT_EQ(Polylines().first, 0) << "one undo takes the placed text away";
}

TEST_F(TextCommands, AHeightThatIsNoHeightIsRefusedAndTheOldOneStays) {
  Find<QAction>("mnuTextTT")->trigger();
  auto* panels = window.findChild<TTextPanels*>("TextPanels");
  ASSERT_NE(panels, nullptr);
  QLineEdit* height = Find<QLineEdit>("txtAltTT");
  for (const char* typed : {"0", "abc"}) {
    services.Messages.clear();
    height->setFocus();
    height->setText(typed);
    emit height->editingFinished();
    EXPECT_EQ(services.Messages.size(), 1u) << typed;
    EXPECT_EQ(panels->Layout().TextHeight(), 10) << typed;
    EXPECT_EQ(height->text(), "10") << typed;
  }
  height->setText("25");
  emit height->editingFinished();
  EXPECT_EQ(panels->Layout().TextHeight(), 25);
  EXPECT_EQ(State(), "TQZ2D_PositionObject");
}

}  // namespace
}  // namespace vorlan
