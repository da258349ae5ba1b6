/*
 * Tests that the main window opens with its title, drawing area, status bar and shipped block
 * library, and that it closes cleanly. They also check that the configuration is written to the
 * user folder on close and that write failures, unreadable files and a missing language file are
 * reported. Each test builds a TAppContext over TScriptedUserServices, which records every message
 * box, so the tests can count and inspect those messages.
 */
#include "shell/main/MainWindow.h"

#include <QApplication>
#include <QStatusBar>
#include <QTest>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/Stream.h"
#include "shell/main/AppContext.h"
#include "shell/main/ElidedLabel.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

// Shows the window, closes it as the user would, and lets the deferred delete run.
bool ShowAndClose(TMainWindow* window) {
  // With WA_DeleteOnClose, close() only posts a deferred delete, so the QPointer guard stays
  // non-null until the posted DeferredDelete events are sent.
  window->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<TMainWindow> guard(window);
  window->show();
  if (!QTest::qWaitForWindowExposed(window)) return false;
  const bool closed = window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // True only when the close was accepted and the window was actually destroyed.
  return closed && guard.isNull();
}

TEST(MainWindow, OpensWithTitleDrawingAreaAndStatusBarAndCloses) {
  test::TTempDir user;
  test::TScriptedUserServices services;
  TAppContext context(services, user.Path().string(), VORLAN_PROGRAM_DIR);
  auto* window = new TMainWindow(context);
  window->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<TMainWindow> guard(window);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->windowTitle(), "Vorlan");
  ASSERT_NE(window->DrawingArea(), nullptr);
  EXPECT_TRUE(window->DrawingArea()->isVisible());
  EXPECT_GT(window->DrawingArea()->width(), 0);
  EXPECT_TRUE(window->statusBar()->isVisible());
  // A hint longer than the status bar ends in "…" (whole on hovering) and does not widen the window.
  const int width = window->width();
  // 400 characters is far wider than the status bar at the window's exposed size, so the label has
  // to elide.
  const std::string hint(400, 'h');
  auto* label = static_cast<TElidedLabel*>(window->StatusLabel());
  label->setText(QString::fromStdString(hint + " the end"));
  QCoreApplication::processEvents();
  // An unchanged width shows the label does not demand room for its full text.
  EXPECT_EQ(window->width(), width);
  EXPECT_TRUE(label->Elided());
  // 0x2026 is the Unicode horizontal ellipsis.
  EXPECT_TRUE(label->ShownText().endsWith(QChar(0x2026)));
  label->setText("Short");
  EXPECT_FALSE(label->Elided());
  // The shipped block library is loaded with the window.
  EXPECT_GE(window->Document().SourceBlocksCount(), 3);
  EXPECT_TRUE(window->Document().FindSourceBlock("BOLTS6")->IsLibraryBlock);
  EXPECT_EQ(window->Document().Layers.Item(7).Pen.Color, RGBColor(0, 255, 0));
  EXPECT_TRUE(window->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
  // The shipped language file was found, and nothing was changed: closing asks nothing.
  EXPECT_TRUE(services.Messages.empty());
}

TEST(MainWindow, AFreshUserFolderGetsTheConfigurationWhenTheWindowCloses) {
  test::TTempDir root;
  // The user folder does not exist yet, so closing must create it along with its pst and tools
  // subfolders.
  const auto user = root.File("vorlan");
  test::TScriptedUserServices services;
  TAppContext context(services, user, VORLAN_PROGRAM_DIR);
  context.Config().GridX = 2.5;
  ASSERT_TRUE(ShowAndClose(new TMainWindow(context)));
  const auto text = ReadWholeFile(user + "/vorlan.ini");
  // Position 0 means the written file begins with this section and these keys.
  EXPECT_EQ(text.find("[Default]\nUnit=1\nChainTol=0.002\n"), 0u) << text;
  EXPECT_NE(text.find("GridX=2.5\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(user + "/pst"));
  EXPECT_TRUE(std::filesystem::is_directory(user + "/tools"));
  EXPECT_TRUE(services.Messages.empty());
}

TEST(MainWindow, AConfigurationThatCannotBeWrittenIsReportedOnce) {
  test::TTempDir root;
  // A plain file sits where the user folder should go, so the folder cannot be created and the
  // configuration cannot be written.
  std::ofstream(root.File("taken")) << "a file where the user folder should be";
  test::TScriptedUserServices services;
  TAppContext context(services, root.File("taken"), VORLAN_PROGRAM_DIR);
  ASSERT_TRUE(ShowAndClose(new TMainWindow(context)));
  ASSERT_EQ(services.Messages.size(), 1u);  // the failure alone
  EXPECT_EQ(services.Messages[0].Icon, TMessageIcon::Warning);
  EXPECT_EQ(services.Messages[0].Caption, context.Language().LangString(LangKey::WarningCaption));
  EXPECT_EQ(services.Messages[0].Text.find(context.Language().LangString(LangKey::ConfigNotSaved)), 0u);
  // The warning names the path that could not be written.
  EXPECT_NE(services.Messages[0].Text.find(root.File("taken")), std::string::npos);
}

TEST(MainWindow, AnUnreadableConfigurationIsReportedAndNotOverwritten) {
  test::TTempDir user;
  // A directory named like the configuration file cannot be read as one; the context reports this
  // while it is being constructed.
  std::filesystem::create_directory(user.File("vorlan.ini"));
  test::TScriptedUserServices services;
  TAppContext context(services, user.Path().string(), VORLAN_PROGRAM_DIR);
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text.find(context.Language().LangString(LangKey::ConfigNotRead)), 0u);
  // After the failed read, SystemTol holds 0.0001.
  EXPECT_EQ(context.Config().SystemTol, 0.0001);
  // Saving refuses instead of replacing the directory, and adds a second message.
  EXPECT_FALSE(context.SaveConfig());
  EXPECT_EQ(services.Messages.size(), 2u);
  EXPECT_TRUE(std::filesystem::is_directory(user.File("vorlan.ini")));
}

TEST(MainWindow, WithoutTheLanguageFileTheUserIsToldWhereItWasLookedFor) {
  test::TTempDir user, program;
  std::ofstream(user.File("vorlan.ini")) << "[Default]\nLanguage=nowhere\n";
  test::TScriptedUserServices services;
  // The program folder is empty, so neither the font file nor any language file can be found
  // there.
  TAppContext context(services, user.Path().string(), program.Path().string());
  // Construction alone raises both messages; the window is never shown.
  TMainWindow window(context);
  // An empty program folder lacks the single-line font too: that is said first, by the font registry.
  ASSERT_EQ(services.Messages.size(), 2u);
  EXPECT_EQ(services.Messages[0].Text, "File not found!\r\n" + program.File("RomanC.fnd"));
  EXPECT_EQ(services.Messages[1].Text, "Language file not found!\r\n" + program.File("languages/nowhere.lng"));
  EXPECT_EQ(services.Messages[1].Icon, TMessageIcon::Error);
  EXPECT_EQ(services.Messages[1].Buttons, TMessageButtons::Ok);
  // The title is still set even though the language file is missing.
  EXPECT_EQ(window.windowTitle(), "Vorlan");
}

}  // namespace
}  // namespace vorlan
