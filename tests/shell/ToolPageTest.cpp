// The tool page as one sheet of a tool window: the shipped library in its list, the fields and the
// tool-type rules, adding, changing, deleting and reordering tools, and library files opened and saved
// through scripted dialogs.

#include "shell/machining/ToolPage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/Stream.h"
#include "shell/main/AppContext.h"
#include "shell/main/ApplyLanguage.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

// The page as the tool window holds it: a sheet of its tab control, translated with the window.
struct TToolPageWindow {
  // Builds the page the way the tool window holds it. ApplyLanguage runs only after the page sits
  // in the tab control, so the page's texts and the tab caption are translated together: the
  // caption is set here as "built-in" and a test later reads it back as "Tool".
  explicit TToolPageWindow(TAppContext& context) {
    form.setObjectName("frmToolWin");
    auto* tabs = new QTabWidget(&form);
    // A test finds the tab control by this object name.
    tabs->setObjectName("pgCtrToolWin");
    // The page is made with no parent; addTab reparents it into the tab control, which then owns
    // it.
    page = new TToolPage(context);
    tabs->addTab(page, "built-in");
    (new QVBoxLayout(&form))->addWidget(tabs);
    ApplyLanguage(form, context.Language(), context.Services());
    form.resize(494, 388);
    // Showing the form and waiting until it is exposed makes isVisible() on the page's fields
    // reflect the tool-type rules. A widget in a window that is not shown always reports itself
    // hidden.
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  template <typename T>
  T* Child(const char* name) const {
    // Looks by object name inside the page only, not the whole form.
    return test::Find<T>(*page, name);
  }
  QLineEdit* Field(const char* name) const { return Child<QLineEdit>(name); }
  void Set(const char* name, const QString& text) const { Field(name)->setText(text); }
  // A real mouse click, so the button's clicked signal runs the page's handler as it would for a
  // user.
  void Click(const char* name) const { QTest::mouseClick(Child<QPushButton>(name), Qt::LeftButton); }
  // The list's texts in row order, each a name followed by its diameter, for example "End mill 3
  // mm (diameter 3)".
  QStringList Captions() const {
    QStringList captions;
    for (int i = 0; i < page->ToolList()->count(); ++i) captions << page->ToolList()->item(i)->text();
    return captions;
  }
  // The names as the page's tool data holds them, not as the list shows them, so reordering can be
  // checked on the data itself.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const TDatiUtensile& tool : page->Tools()) names.push_back(tool.ToolName);
    return names;
  }

  QWidget form;
  // Not owning: the page belongs to the tab control inside form and is deleted with it.
  TToolPage* page = nullptr;
};

// Members are built in the order they are declared. The temporary folders and the scripted
// services therefore exist before the context that uses them, and the context exists before the
// window that needs it.
struct ToolPage : ::testing::Test {
  test::TTempDir user, files;
  test::TScriptedUserServices services;
  TAppContext context{services, user.Path().string(), VORLAN_PROGRAM_DIR};
  TToolPageWindow window{context};
};

// Every field other than the name and the diameter keeps its default value.
TDatiUtensile NamedTool(const char* name, double diameter) {
  TDatiUtensile tool;
  tool.ToolName = name;
  tool.Diameter = diameter;
  return tool;
}

TEST_F(ToolPage, TheShippedLibraryIsListedAndTheTextsComeFromTheLanguageFile) {
  EXPECT_TRUE(std::filesystem::exists(user.File("tools/Tools_mm.tlb")));
  const QStringList captions = window.Captions();
  // The shipped library holds seven tools.
  ASSERT_EQ(captions.size(), 7);
  EXPECT_EQ(captions[1], "End mill 3 mm (diameter 3)");
  EXPECT_EQ(captions[3], "Ball mill 3 mm (diameter 3)");
  EXPECT_FALSE(window.page->ToolList()->item(0)->icon().isNull());
  EXPECT_TRUE(services.Messages.empty());

  auto* tabs = window.form.findChild<QTabWidget*>("pgCtrToolWin");
  EXPECT_EQ(tabs->tabText(0), "Tool");
  EXPECT_EQ(window.Child<QComboBox>("cboToolType")->itemText(2), "Ball mill");
  EXPECT_EQ(window.Child<QLabel>("lblDiametro")->text(), "Diameter");
  EXPECT_EQ(window.Child<QPushButton>("sbtAddTool")->text(), "Add");

  // Clicking a tool shows it.
  window.page->ToolList()->setCurrentRow(3);
  EXPECT_EQ(window.Field("txtUtName")->text(), "Ball mill 3 mm");
  EXPECT_EQ(window.Child<QComboBox>("cboToolType")->currentIndex(), ToolType::Ball);
  // A ball tool's corner radius is half its diameter: 3 / 2 = 1.5.
  EXPECT_EQ(window.Field("txtC_Raggio")->text(), "1.5");
}

TEST_F(ToolPage, AToolAddedRenamedAndSavedIsThereWhenTheFileIsLoadedAgain) {
  window.Set("txtUtName", "Slot cutter");
  window.Set("txtDiametro", "2.5");
  window.Set("txtGiri", "12000");
  window.Set("txtFeedrate", "450.5");
  window.Child<QComboBox>("cboSpindle")->setCurrentIndex(SpindleDirection::CounterClockwise);
  // Adding appends the new tool, so it becomes row 7, after the seven shipped tools.
  window.Click("sbtAddTool");
  ASSERT_EQ(window.Captions().size(), 8);
  EXPECT_EQ(window.Captions().back(), "Slot cutter (diameter 2.5)");

  window.page->ToolList()->setCurrentRow(7);
  window.Set("txtUtName", "Slot cutter 2.5");
  // Modify replaces the selected tool in place, so the list keeps eight rows and only the last
  // caption changes.
  window.Click("sbtModifyTool");
  EXPECT_EQ(window.Captions().back(), "Slot cutter 2.5 (diameter 2.5)");

  // Saved under a name without extension: the library extension is added.
  services.ReturnPath(files.File("mine"));
  window.Click("sbtSaveLib");
  ASSERT_EQ(services.FileDialogs.size(), 1u);
  EXPECT_TRUE(services.FileDialogs[0].Save);
  EXPECT_EQ(services.FileDialogs[0].Filter, "Tool files (*.tlb)|*.tlb");
  // The dialog starts at the library file currently configured, not at a bare folder.
  EXPECT_EQ(services.FileDialogs[0].InitialFolder, user.File("tools/Tools_mm.tlb"));
  ASSERT_TRUE(std::filesystem::exists(files.File("mine.tlb")));

  // Another run opens it.
  test::TScriptedUserServices otherServices;
  // A second context on the same user folder, with its own scripted services, stands for a later
  // run of the program.
  TAppContext other(otherServices, user.Path().string(), VORLAN_PROGRAM_DIR);
  TToolPageWindow otherWindow(other);
  otherServices.ReturnPath(files.File("mine.tlb"));
  otherWindow.Click("sbtOpenLib");
  EXPECT_EQ(otherServices.FileDialogs[0].InitialFolder, user.File("tools/Tools_mm.tlb"));
  // Opening a library also makes it the configured one.
  EXPECT_EQ(other.Config().ToolsLib, files.File("mine.tlb"));
  const TToolList tools = otherWindow.page->Tools();
  ASSERT_EQ(tools.size(), 8u);
  EXPECT_EQ(tools.back().ToolName, "Slot cutter 2.5");
  EXPECT_EQ(tools.back().Diameter, 2.5);
  EXPECT_EQ(tools.back().SpindleSpeed, 12000);
  EXPECT_EQ(tools.back().FeedRate, 450.5);
  EXPECT_EQ(tools.back().SpindleDir, SpindleDirection::CounterClockwise);
  // The first tool is identical in both runs, so the shipped tools came through the save and load
  // unchanged.
  EXPECT_EQ(tools.front(), window.page->Tools().front());
}

TEST_F(ToolPage, ABallToolTakesHalfItsDiameterAsCornerRadiusAndTheOffsetFollowsEveryDiameter) {
  // The offset is sent as text and is half the diameter: 6 gives "3" and 8 gives "4".
  QSignalSpy offsets(window.page, &TToolPage::CompensationOffsetChanged);
  auto* type = window.Child<QComboBox>("cboToolType");
  QLineEdit* corner = window.Field("txtC_Raggio");

  type->setCurrentIndex(ToolType::Ball);
  window.Set("txtDiametro", "6");
  EXPECT_EQ(corner->text(), "3");
  EXPECT_TRUE(corner->isVisible());
  // For a ball tool the corner radius follows the diameter, so the user cannot edit it.
  EXPECT_FALSE(corner->isEnabled());
  ASSERT_FALSE(offsets.isEmpty());
  EXPECT_EQ(offsets.last().at(0).toString(), "3");

  // A flat tool: the corner radius stays what it was, the offset is half the new diameter.
  type->setCurrentIndex(ToolType::Flat);
  corner->setText("0.5");
  window.Set("txtDiametro", "8");
  EXPECT_EQ(corner->text(), "0.5");
  EXPECT_FALSE(corner->isVisible());
  EXPECT_EQ(offsets.last().at(0).toString(), "4");
  // An empty box or one that is not yet a number changes nothing.
  const auto count = offsets.size();
  window.Set("txtDiametro", "");
  window.Set("txtDiametro", "1.2.");
  EXPECT_EQ(offsets.size(), count);
}

TEST_F(ToolPage, EachToolTypeShowsItsOwnFieldsAndPicture) {
  auto* type = window.Child<QComboBox>("cboToolType");
  QLineEdit* corner = window.Field("txtC_Raggio");
  QLineEdit* angle = window.Field("txtAngolo");
  auto* picture = window.Child<QLabel>("imgTool");
  QImage previous;
  // Each tool type is checked in turn. The picture is compared only with the one before it, so two
  // types that are not adjacent could still share a picture unnoticed.
  for (int t = 0; t < ToolType::Count; ++t) {
    type->setCurrentIndex(t);
    SCOPED_TRACE(t);
    EXPECT_EQ(corner->isVisible(), t == ToolType::Toroidal || t == ToolType::Ball);
    EXPECT_EQ(window.Child<QLabel>("lblC_Raggio")->isVisible(), corner->isVisible());
    EXPECT_EQ(corner->isEnabled(), t != ToolType::Ball);
    EXPECT_EQ(angle->isVisible(), t == ToolType::Conical);
    EXPECT_EQ(window.Child<QLabel>("lblAngolo")->isVisible(), angle->isVisible());
    // This field stays hidden for every type.
    EXPECT_FALSE(window.Field("txtDiamFlat")->isVisible());
    const QImage image = picture->pixmap().toImage();
    EXPECT_NE(image, previous);  // a picture of its own
    previous = image;
  }
}

TEST_F(ToolPage, ShowToolAndReadToolPanelCarryEveryField) {
  TDatiUtensile tool;
  tool.ToolNumber = 12;
  tool.SpindleSpeed = 9000;
  tool.SpindleDir = SpindleDirection::Off;
  tool.FeedRate = 320.25;
  tool.PlungeRate = 80.5;
  tool.Coolant = true;
  // A 60-character name: reading the panel back keeps only the first 50.
  tool.ToolName = std::string(60, 'x');
  tool.ToolType = ToolType::Toroidal;
  tool.Diameter = 10;
  tool.CornerRadius = 1.5;
  tool.Angle = 0;
  tool.FlatDiameter = 0.25;
  tool.PassZ = 2.5;
  window.page->ShowTool(tool);
  EXPECT_EQ(window.Field("txtFeedrate")->text(), "320.25");
  EXPECT_EQ(window.Field("txtDiametro")->text(), "10");

  TDatiUtensile read;
  ASSERT_TRUE(window.page->ReadToolPanel(read));
  TDatiUtensile expected = tool;
  expected.ToolName = std::string(50, 'x');  // the name is cut to its limit
  EXPECT_EQ(read, expected);
  // Reads straight into the page's current tool, through the reference it returns.
  ASSERT_TRUE(window.page->ReadToolPanel(window.page->CurrentTool()));
  EXPECT_EQ(window.page->CurrentTool(), expected);
}

TEST_F(ToolPage, AFieldThatIsNotANumberIsRefusedAndTheListStaysAsItWas) {
  window.page->ToolList()->setCurrentRow(0);
  const TToolList before = window.page->Tools();
  window.Set("txtUtName", "changed");
  // "1..5" is not a number. Both Add and Modify must refuse it, each with its own warning, which
  // makes two messages in all.
  window.Set("txtPassZ", "1..5");
  window.Click("sbtAddTool");
  window.Click("sbtModifyTool");
  ASSERT_EQ(services.Messages.size(), 2u);
  for (const auto& message : services.Messages) {
    EXPECT_EQ(message.Text, context.Language().LangString(LangKey::InvalidNumber));
    EXPECT_EQ(message.Caption, context.Language().LangString(LangKey::WarningCaption));
    EXPECT_EQ(message.Icon, TMessageIcon::Warning);
  }
  EXPECT_EQ(window.page->Tools(), before);
  // The rename typed in txtUtName was not applied, because the whole read failed.
  EXPECT_EQ(window.Captions()[0].toStdString(), "End mill 1 mm (diameter 1)");
}

// DropAt removes the dragged tool and puts it back at the row it is dropped on. Trace: A,B,C,D
// with 0 dropped on 2 gives B,C,D, then A inserted at 2 gives B,C,A,D, and the current row follows
// A. A tool dropped on itself changes nothing.
TEST_F(ToolPage, DraggingAToolPutsItInThePlaceOfTheToolItIsDroppedOn) {
  SaveToolLibrary(files.File("abcd.tlb"), {NamedTool("A", 1), NamedTool("B", 2), NamedTool("C", 3), NamedTool("D", 4)});
  ASSERT_TRUE(window.page->LoadLibrary(files.File("abcd.tlb")));
  TToolListWidget* list = window.page->ToolList();
  const auto centre = [&](int row) { return list->visualItemRect(list->item(row)).center(); };
  const auto drag = [&](int from, int to) {
    // The press and release make the source row the current item, which DropAt then moves.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centre(from));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centre(from));
    list->DropAt(centre(to));
  };
  using TNames = std::vector<std::string>;
  drag(1, 1);
  EXPECT_EQ(window.Names(), (TNames{"A", "B", "C", "D"}));
  drag(0, 2);
  EXPECT_EQ(window.Names(), (TNames{"B", "C", "A", "D"}));
  EXPECT_EQ(list->currentRow(), 2);
  EXPECT_EQ(list->item(2)->text(), "A (diameter 1)");
  // D is dropped on row 0 and moves to the front: D,B,C,A.
  drag(3, 0);
  EXPECT_EQ(window.Names(), (TNames{"D", "B", "C", "A"}));
  // A drop below the last tool is on no tool.
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centre(0));
  // A point near the bottom of the viewport, below the fourth row, where no item lies.
  list->DropAt(QPoint(5, list->viewport()->height() - 2));
  EXPECT_EQ(window.Names(), (TNames{"D", "B", "C", "A"}));

  // Drags from elsewhere are refused.
  QMimeData mime;
  // This is the type of data another item view would send. It is turned away both on entering and
  // on dropping.
  mime.setData("application/x-qabstractitemmodeldatalist", QByteArray());
  QDragEnterEvent enter(centre(1), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  QDropEvent drop(QPointF(centre(1)), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &drop);
  EXPECT_FALSE(drop.isAccepted());
  EXPECT_EQ(window.Names(), (TNames{"D", "B", "C", "A"}));

  // The list's popup deletes the selected tool.
  list->setCurrentRow(1);
  // The popup's delete removes the current row, 1, which holds B: D,B,C,A becomes D,C,A.
  window.page->findChild<QAction*>("mnuToolDelete")->trigger();
  EXPECT_EQ(window.Names(), (TNames{"D", "C", "A"}));
}

TEST_F(ToolPage, ADamagedLibraryLoadsNothingAndAFailedSaveKeepsThePreviousFile) {
  const TToolList before = window.page->Tools();
  const std::string original = context.Config().ToolsLib;
  std::string bytes = ReadWholeFile(user.File("tools/Tools_mm.tlb"));
  // Dropping the last byte is enough to make the library invalid.
  bytes.resize(bytes.size() - 1);
  std::ofstream(files.File("cut.tlb"), std::ios::binary) << bytes;
  services.ReturnPath(files.File("cut.tlb"));
  window.Click("sbtOpenLib");
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text,
            context.Language().LangString(LangKey::ToolLibraryNotValid) + "\r\n" + files.File("cut.tlb"));
  EXPECT_EQ(window.page->Tools(), before);
  // A rejected file does not become the configured library.
  EXPECT_EQ(context.Config().ToolsLib, original);

  // A file that cannot be read: the same.
  EXPECT_FALSE(window.page->LoadLibrary(files.File("missing.tlb")));
  ASSERT_EQ(services.Messages.size(), 2u);
  // rfind with position 0 tests that the message starts with the given text; the reason that
  // follows is not checked.
  EXPECT_EQ(services.Messages[1].Text.rfind(context.Language().LangString(LangKey::ToolLibraryNotOpened) + "\r\n", 0),
            0u);
  EXPECT_EQ(window.page->Tools(), before);
  services.Messages.clear();

  // A cancelled dialog does nothing.
  services.ReturnPath("");
  window.Click("sbtOpenLib");
  EXPECT_TRUE(services.Messages.empty());

  // The target is a folder: the rename fails, and the folder and its file stay.
  std::filesystem::create_directories(files.File("busy.tlb"));
  std::ofstream(files.File("busy.tlb/keep")) << "kept";
  services.ReturnPath(files.File("busy.tlb"));
  window.Click("sbtSaveLib");
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text.rfind(context.Language().LangString(LangKey::ToolLibraryNotSaved), 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(files.File("busy.tlb/keep")));
  // The two entries are cut.tlb and the busy.tlb folder, so nothing else was left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.Path()), {}), 2);  // no temporary file left
}

TEST_F(ToolPage, TheChainPanelsToolButtonPutsTheFocusIntoTheDiameter) {
  // The form must be active before the field can take the keyboard focus. qWaitFor polls, because
  // the focus arrives through the window system's events, not at once.
  window.form.activateWindow();
  window.page->FocusDiameter();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.Field("txtDiametro")->hasFocus(); }));
}

}  // namespace
}  // namespace vorlan
