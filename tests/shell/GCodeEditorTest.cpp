// The G-code editor window on the real widgets: files opened from the main window, after posting and by
// mnuEditNc, reopening and closing tabs, saving (a cancelled Save As, a write that fails, bytes kept
// exactly), typing with auto-indent, the read-only mode, go to line, word count, the date typed in
// without the clipboard, printing to PDF, and the simulation dock playing the text with the caret on
// the played line.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "SimulationWindow.h"
#include "nc/EditorText.h"
#include "platform/Stream.h"
#include "shell/editor/EditorSimDock.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/Ledrapad.h"
#include "shell/editor/LedrapadDialogs.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "shell/simulation/SimPlayer.h"
#include "shell/simulation/SimulatePanel.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

const char* const Program =
    "%\r\n(TLDIA=2)\r\nG0 Z2.000\r\nG0 X0.000 Y0.000\r\nG1 Z-1.000 F25\r\nG1 X0.000 Y5.000 F50\r\n"
    "G3 X5.000 Y10.000 I5.000 J5.000\r\nG0 Z2.000\r\nM30\r\n%";

struct GCodeEditor : test::TSimulationWindow {
  GCodeEditor() : TSimulationWindow(Program) {}
  TLedrapad& Ed() { return window.GCodeEditor(); }
  TEditorView& View() { return *Ed().ActiveEditor(); }
};

TEST_F(GCodeEditor, FilesFromTheMainWindowOpenInTabsAndReopeningReplacesTheTab) {
  ASSERT_TRUE(window.OpenInGCodeEditor(program));
  EXPECT_TRUE(Ed().isVisible());
  EXPECT_EQ(Ed().windowTitle(), "Ledrapad - G-code editor");
  // The first, empty tab takes the file.
  ASSERT_EQ(Ed().TabCount(), 1);
  EXPECT_EQ(Ed().Caption(0).toStdString(), program);
  EXPECT_EQ(View().Text().Line(2), "G0 Z2.000");
  const std::string second = files.File("second.nc");
  WriteFileAtomically(second, "G0 X1\n");
  ASSERT_TRUE(window.OpenInGCodeEditor(second));
  ASSERT_EQ(Ed().TabCount(), 2);
  EXPECT_EQ(Ed().Tabs()->currentIndex(), 1);
  // The first file changed on disk: opening it again reads it into its tab, no tab is added.
  WriteFileAtomically(program, "G1 X9\r\n");
  ASSERT_TRUE(window.OpenInGCodeEditor(program));
  ASSERT_EQ(Ed().TabCount(), 2);
  EXPECT_EQ(Ed().Tabs()->currentIndex(), 0);
  EXPECT_EQ(Ed().Editor(0)->Text().Save(), "G1 X9\r\n");
  EXPECT_EQ(Ed().Caption(0).toStdString(), program);
  // A file that cannot be read is reported and changes nothing.
  EXPECT_FALSE(window.OpenInGCodeEditor(files.File("missing.nc")));
  EXPECT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(Ed().TabCount(), 2);
  // Nor does one beyond what the editor opens, in a tab of its own or in its tab already open.
  Ed().MaxFileBytes = 6;
  for (const std::string& file : {files.File("second.nc"), program}) {
    WriteFileAtomically(file, "G0 X12\n");
    EXPECT_FALSE(window.OpenInGCodeEditor(file));
    EXPECT_NE(services.Messages.back().Text.find("Simulate program"), std::string::npos);
  }
  EXPECT_EQ(services.Messages.size(), 3u);
  EXPECT_EQ(Ed().TabCount(), 2);
  EXPECT_EQ(Ed().Editor(0)->Text().Save(), "G1 X9\r\n");
  Ed().MaxFileBytes = EditorMaxBytes;
  // Next tab goes round.
  Ed().NextTab();
  EXPECT_EQ(Ed().Tabs()->currentIndex(), 1);
  Ed().NextTab();
  EXPECT_EQ(Ed().Tabs()->currentIndex(), 0);
}

TEST_F(GCodeEditor, ThePostedProgramAndTheEditCommandOpenInTheEditor) {
  window.OpenGeo(std::string(VORLAN_TEST_DATA_DIR) + "/machining/three-operations.fwp");
  context.Config().Pst = "Fanuc_mm";
  context.Config().PstChosen = true;
  const std::string posted = files.File("posted.nc");
  services.ReturnPath(posted);
  ASSERT_TRUE(window.PostAll());
  ASSERT_TRUE(window.HasGCodeEditor());
  EXPECT_EQ(Ed().FilePath(Ed().Tabs()->currentIndex()), posted);
  EXPECT_EQ(View().Text().Save(), ReadWholeFile(posted));

  // mnuEditNc: the definition's extension in the filter, the NC folder remembered.
  auto* command = window.findChild<QAction*>("mnuEditNc");
  ASSERT_NE(command, nullptr);
  context.Config().FilePathCnc.clear();
  services.ReturnPath(program);
  command->trigger();
  ASSERT_GE(services.FileDialogs.size(), 2u);
  EXPECT_EQ(services.FileDialogs.back().Filter, "GCode files (*.nc)|*.nc|All files (*.*)|*");
  EXPECT_EQ(context.Config().FilePathCnc, files.Path().string());
  EXPECT_EQ(Ed().FilePath(Ed().Tabs()->currentIndex()), program);
  EXPECT_EQ(Ed().TabCount(), 2);
}

TEST_F(GCodeEditor, ClosingTabs) {
  ASSERT_TRUE(window.OpenInGCodeEditor(program));
  // The only tab, unchanged: emptied and kept, nothing asked.
  ASSERT_TRUE(Ed().CloseTab(0));
  ASSERT_EQ(Ed().TabCount(), 1);
  EXPECT_TRUE(View().Text().Empty());
  EXPECT_EQ(Ed().Caption(0), "Untitled1");
  EXPECT_TRUE(services.Messages.empty());
  // A changed tab asks; Cancel keeps it, No closes it.
  Ed().NewTab();
  EXPECT_EQ(Ed().Caption(1), "Untitled2");
  View().InsertText("G0 X1");
  EXPECT_EQ(Ed().Caption(1), "Untitled2*");
  EXPECT_EQ(Ed().StatusMessage(), "Modified");
  services.Answer(TMessageResult::Cancel);
  EXPECT_FALSE(Ed().CloseTab(1));
  EXPECT_EQ(services.Messages.back().Text, "Save changes to Untitled2?");
  EXPECT_EQ(Ed().TabCount(), 2);
  services.Answer(TMessageResult::No);
  EXPECT_TRUE(Ed().CloseTab(1));
  EXPECT_EQ(Ed().TabCount(), 1);
}

TEST_F(GCodeEditor, ClosingTheMainWindowAsksForTheEditorsChangedTexts) {
  ASSERT_TRUE(window.OpenInGCodeEditor(program));
  View().InsertText("X");
  // Nothing of the drawing to save; Cancel to the editor's question: Vorlan stays.
  services.Answer(TMessageResult::Cancel);
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(Ed().isVisible());
  services.Answer(TMessageResult::No);
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(Ed().isVisible());
}

TEST_F(GCodeEditor, SavingKeepsTheMarkUntilAWriteWorked) {
  // Line ends of every kind, no final line end: an unedited Save As writes the same bytes.
  const std::string mixed = "G0 X1\r\nG1 Y2\nG2 X3\rM30";
  const std::string original = files.File("mixed.nc");
  WriteFileAtomically(original, mixed);
  ASSERT_TRUE(window.OpenInGCodeEditor(original));
  const std::string copy = files.File("copy.nc");
  services.ReturnPath(copy);
  ASSERT_TRUE(Ed().SaveAs());
  EXPECT_EQ(ReadWholeFile(copy), mixed);
  EXPECT_EQ(Ed().Caption(0).toStdString(), copy);
  EXPECT_EQ(Ed().StatusMessage().toStdString(), "Wrote " + copy);

  // A cancelled Save As keeps the tab, its name and its mark.
  View().SetCaret(View().Text().End());
  View().InsertText("\nM2");
  EXPECT_EQ(Ed().Caption(0).toStdString(), copy + "*");
  services.ReturnPath("");
  EXPECT_FALSE(Ed().SaveAs());
  EXPECT_EQ(Ed().Caption(0).toStdString(), copy + "*");
  EXPECT_EQ(ReadWholeFile(copy), mixed);

  // A write that fails says why and keeps the text and the mark; the file stays as it was.
  fs::permissions(files.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  const bool writable = ::access(files.Path().c_str(), W_OK) == 0;  // root writes anyway
  if (!writable) {
    EXPECT_FALSE(Ed().Save());
    ASSERT_EQ(services.Messages.size(), 1u);
    EXPECT_EQ(services.Messages[0].Icon, TMessageIcon::Error);
    EXPECT_NE(services.Messages[0].Text.find("copy.nc"), std::string::npos);
    EXPECT_EQ(Ed().Caption(0).toStdString(), copy + "*");
    EXPECT_EQ(View().Text().Save(), "G0 X1\r\nG1 Y2\nG2 X3\rM30\r\nM2");
    EXPECT_EQ(ReadWholeFile(copy), mixed);
  }
  fs::permissions(files.Path(), fs::perms::owner_all);
  // The folder gone: the same.
  const std::string inFolder = files.File("sub/a.nc");
  fs::create_directories(files.Path() / "sub");
  services.ReturnPath(inFolder);
  ASSERT_TRUE(Ed().SaveAs());
  View().InsertText("X");
  fs::remove_all(files.Path() / "sub");
  services.Messages.clear();
  EXPECT_FALSE(Ed().Save());
  EXPECT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(Ed().Caption(0).toStdString(), inFolder + "*");
  // Saved at last: the mark goes, the edit is in the file with the file's own line end.
  services.ReturnPath(copy);
  ASSERT_TRUE(Ed().SaveAs());
  EXPECT_EQ(Ed().Caption(0).toStdString(), copy);
  EXPECT_EQ(ReadWholeFile(copy), "G0 X1\r\nG1 Y2\nG2 X3\rM30\r\nM2X");

  // Closing with Yes on an untitled tab runs Save As; cancelled, the tab stays with its mark.
  Ed().NewTab();
  View().InsertText("G0");
  services.Answer(TMessageResult::Yes);
  services.ReturnPath("");
  EXPECT_FALSE(Ed().CloseTab(1));
  EXPECT_EQ(Ed().TabCount(), 2);
  EXPECT_EQ(Ed().Caption(1), "Untitled2*");
}

TEST_F(GCodeEditor, TypingKeysAndReadOnly) {
  ASSERT_TRUE(window.OpenInGCodeEditor(program));
  // The keys go to the active window: the editor's, not the main window with its Return shortcut.
  Ed().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Ed()));
  TEditorView& view = View();
  view.setFocus();
  view.SetCaret(view.Text().End());
  QTest::keyClick(&view, Qt::Key_Return);
  QTest::keyClicks(&view, "  G1 X1");
  QTest::keyClick(&view, Qt::Key_Return);
  QTest::keyClicks(&view, "Y2");
  const int last = view.Text().LineCount() - 1;
  EXPECT_EQ(view.Text().Line(last - 1), "  G1 X1");
  EXPECT_EQ(view.Text().Line(last), "  Y2");  // the indent of the line before
  EXPECT_EQ(Ed().StatusPosition().toStdString(), "  ln " + std::to_string(last + 1) + " col 4");
  QTest::keyClick(&view, Qt::Key_Backspace);
  QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(view.SelectedText(), "  Y");
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view.Text().Line(last), "  ");
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(view.Caret(), (TTextPos{0, 0}));

  // Read-only: keys do not change the text, the space bar turns a page.
  Ed().ToggleReadOnly();
  EXPECT_EQ(Ed().StatusMessage(), "Read-only is ON");
  const std::string before = view.Text().Save();
  QTest::keyClicks(&view, "abc");
  QTest::keyClick(&view, Qt::Key_Delete);
  EXPECT_EQ(view.Text().Save(), before);
  for (int i = 0; i < 40; ++i) view.Text().Insert(view.Text().End(), "\nG1");  // enough for a page
  view.Edited({0, 0});
  view.SetReadOnly(true);
  QTest::keyClick(&view, Qt::Key_Space);
  EXPECT_GT(view.FirstVisibleLine(), 0);
  EXPECT_GT(view.Caret().Line, 0);
  Ed().ToggleReadOnly();
  EXPECT_EQ(Ed().StatusMessage(), "Read-only is OFF");
}

TEST_F(GCodeEditor, RandomKeysKeepTheCaretInTheTextAndUndoingAllGivesTheBytesBack) {
  ASSERT_TRUE(window.OpenInGCodeEditor(program));
  Ed().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Ed()));
  TEditorView& view = View();
  view.setFocus();
  QApplication::clipboard()->setText("G2 X1\r\n\tY2\n");
  struct TKey {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
  };
  const std::vector<TKey> keys = {
      {Qt::Key_A, Qt::NoModifier},         {Qt::Key_1, Qt::NoModifier},         {Qt::Key_Space, Qt::NoModifier},
      {Qt::Key_Period, Qt::NoModifier},    {Qt::Key_Tab, Qt::NoModifier},       {Qt::Key_Return, Qt::NoModifier},
      {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Delete, Qt::NoModifier},    {Qt::Key_Left, Qt::NoModifier},
      {Qt::Key_Right, Qt::ShiftModifier},  {Qt::Key_Up, Qt::NoModifier},        {Qt::Key_Down, Qt::ShiftModifier},
      {Qt::Key_Home, Qt::NoModifier},      {Qt::Key_End, Qt::ShiftModifier},    {Qt::Key_PageUp, Qt::NoModifier},
      {Qt::Key_PageDown, Qt::NoModifier},  {Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_End, Qt::ControlModifier},
      {Qt::Key_Z, Qt::ControlModifier},    {Qt::Key_Y, Qt::ControlModifier},    {Qt::Key_X, Qt::ControlModifier},
      {Qt::Key_C, Qt::ControlModifier},    {Qt::Key_V, Qt::ControlModifier},    {Qt::Key_A, Qt::ControlModifier},
  };
  const std::string original = view.Text().Save();
  std::mt19937 random(2024);
  std::uniform_int_distribution<std::size_t> pick(0, keys.size() - 1);
  for (int step = 0; step < 600; ++step) {
    const TKey& key = keys[pick(random)];
    QTest::keyClick(&view, key.Key, key.Modifiers);
    const TEditorText& text = view.Text();
    ASSERT_GE(text.LineCount(), 1);
    ASSERT_EQ(text.Clamp(view.Caret()), view.Caret()) << "step " << step;
    ASSERT_EQ(text.Clamp(view.Anchor()), view.Anchor()) << "step " << step;
  }
  TEditorText& text = view.Text();
  while (text.Undo()) {
  }
  EXPECT_EQ(text.Save(), original);
}

TEST_F(GCodeEditor, GoToLineWordCountAndLineNumbers) {
  ASSERT_TRUE(window.OpenInGCodeEditor(program));
  TGoToLineDialog dialog;
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  QTest::keyClicks(dialog.LineBox(), "1x2");
  EXPECT_EQ(dialog.LineBox()->text(), "12");
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  dialog.LineBox()->clear();
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  Ed().GoToLine(4);
  EXPECT_EQ(View().Caret(), (TTextPos{3, 0}));
  Ed().GoToLine(999);
  EXPECT_EQ(View().Caret().Line, View().Text().LineCount() - 1);

  View().Text().Load("G0 X1.5 Y-2 (a)\n");
  View().TextReplaced();
  View().Select({0, 0}, {0, 11});
  Ed().WordCount();
  View().SetCaret({0, 0});
  Ed().WordCount();
  ASSERT_EQ(services.Messages.size(), 2u);
  EXPECT_EQ(services.Messages[0].Text, "Words in selected text: 4");
  EXPECT_EQ(services.Messages[1].Text, "Lines: 1, words: 5.");
  Ed().AddLineNumbers();
  EXPECT_EQ(View().Text().Save(), "1: G0 X1.5 Y-2 (a)\n");
  EXPECT_EQ(Ed().Caption(0).toStdString(), program + "*");

  Ed().NewTab();
  Ed().WordCount();
  Ed().AddLineNumbers();
  EXPECT_EQ(services.Messages.back().Text, "Lines: 0, words: 0.");
  EXPECT_TRUE(View().Text().Empty());
  EXPECT_FALSE(View().Text().Modified());
}

TEST_F(GCodeEditor, TheDateIsTypedInAndTheClipboardLeftAlone) {
  ASSERT_TRUE(window.OpenInGCodeEditor(program));
  QApplication::clipboard()->setText("the user's clipboard");
  View().SetCaret({0, 0});
  Ed().InsertDateTime();
  EXPECT_EQ(QApplication::clipboard()->text(), "the user's clipboard");
  const std::string first = View().Text().Line(0);
  EXPECT_GT(first.size(), 1u);
  EXPECT_NE(first.find(QString::number(QDate::currentDate().year() % 100).toStdString()), std::string::npos) << first;
  EXPECT_EQ(first.back(), '%');
}

TEST_F(GCodeEditor, PrintsToPdf) {
  ASSERT_TRUE(window.OpenInGCodeEditor(program));
  for (int i = 0; i < 200; ++i) View().Text().Insert(View().Text().End(), "\nG1 X1 Y1");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string pdf = files.File("program.pdf");
  printer.setOutputFileName(QString::fromStdString(pdf));
  Ed().PrintTo(printer);
  const std::string bytes = ReadWholeFile(pdf);
  EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
  // More than one page for 200 lines.
  std::size_t pages = 0;
  for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
  EXPECT_GE(pages, 2u) << bytes.size();
}

TEST_F(GCodeEditor, TheDockPlaysTheTextWithTheCaretOnThePlayedLine) {
  ASSERT_TRUE(window.OpenInGCodeEditor(program));
  TEditorSimDock& dock = Ed().SimDock();
  ASSERT_TRUE(dock.Active());
  EXPECT_EQ(dock.Editor(), &View());
  // The estimated time of the text: 3 at F25, 5 and three quarters of a turn of radius 5 at F50, 5 of
  // rapids at the default 2000 a minute.
  EXPECT_EQ(dock.TimeText().toStdString(), context.Language().LangString(LangKey::EstimatedTime) + " 0:00:42");
  bool extentsShown = false;
  TSimExtents shown;
  dock.OnExtentsBox = [&](bool on, const TSimExtents& e) {
    extentsShown = on;
    shown = e;
  };
  // A step plays the caret's line and moves to the next one, selected.
  View().SetCaret({3, 0});
  dock.StepClick();
  EXPECT_EQ(View().Caret(), (TTextPos{4, 0}));
  EXPECT_EQ(View().SelectedText(), "G1 Z-1.000 F25");
  // Slow play: the caret follows each line; the text cannot change meanwhile; stop holds the place.
  dock.ToStartClick();
  dock.SetSpeed(1);
  dock.PlayClick();
  ASSERT_TRUE(dock.Playing());
  EXPECT_TRUE(View().ReadOnly());
  ASSERT_TRUE(QTest::qWaitFor([&] { return View().Caret().Line >= 2; }, 5000));
  dock.PlayClick();  // stop
  EXPECT_FALSE(dock.Playing());
  EXPECT_FALSE(View().ReadOnly());
  const int stoppedAt = View().Caret().Line;
  EXPECT_EQ(stoppedAt, window.SimulationPlayer().Simulator().LineIndex);
  // Fast play to the end: back at the first line, the limits ready, the moves on the drawing.
  dock.SetSpeed(9);
  dock.PlayClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dock.Playing(); }, 10000));
  EXPECT_EQ(View().Caret(), (TTextPos{0, 0}));
  auto* limits = dock.findChild<QPushButton*>("sbtIsoLimits");
  ASSERT_TRUE(limits->isEnabled());
  limits->click();
  EXPECT_TRUE(extentsShown);
  EXPECT_FLOAT_EQ(shown.XMin, 0.0f);
  EXPECT_FLOAT_EQ(shown.YMax, 10.0f);
  EXPECT_FLOAT_EQ(shown.ZMin, -1.0f);
  EXPECT_GT(AquaPixels(), 0);
  // The simulation page takes the simulator over: the dock hears it and lets go.
  std::vector<std::string> lines{"G0 X1 Y1"};
  ASSERT_TRUE(window.SimulateProgramLines(lines, "other"));
  EXPECT_FALSE(dock.Active());
  EXPECT_FALSE(View().ReadOnly());
  // Closing the window ends the session and hides the extents box.
  ASSERT_TRUE(window.OpenInGCodeEditor(program));
  EXPECT_TRUE(dock.Active());
  extentsShown = true;
  Ed().close();
  EXPECT_FALSE(dock.Active());
  EXPECT_FALSE(extentsShown);
}

}  // namespace
}  // namespace vorlan
