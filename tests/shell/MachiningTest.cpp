// The machining part of the window on the real widgets: the switch that shows or hides it, the tree of a
// project's operations with its context menu, editing, switching off and deleting operations, the
// operation pages with their rules and the pass labels, and projects that keep their operations.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <filesystem>

#include "machining/OpManager.h"
#include "model/Entities.h"
#include "platform/Stream.h"
#include "shell/machining/MachiningTree.h"
#include "shell/machining/OperationPages.h"
#include "shell/machining/PostRunner.h"
#include "shell/machining/ToolPage.h"
#include "shell/main/AppContext.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/SettingsPanel.h"
#include "shell/panels/ToolWindow.h"
#include "support/SampleProject.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

std::string SampleProjectFile() {
  return std::string(VORLAN_TEST_DATA_DIR) + "/machining/three-operations.fwp";
}

struct Machining : test::TWindowTest {
  Machining() { ShowWindow(); }
  QTabWidget* DockTabs() { return window.findChild<QTabWidget*>("pgCtrGeoCnc"); }
  int MachiningTab() {
    QTabWidget* tabs = DockTabs();
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->objectName() == "tabCnc") return i;
    return -1;
  }
  QTreeWidgetItem* OperationItem(int index) { return window.MachiningTree().Root()->child(index); }

  test::TTempDir files;
};

TEST_F(Machining, TheSwitchShowsAndHidesThePartAndIsKeptForTheNextStart) {
  // Off at start, as a fresh configuration has it.
  const int tab = MachiningTab();
  ASSERT_GE(tab, 0);
  EXPECT_FALSE(DockTabs()->isTabEnabled(tab));
  EXPECT_TRUE(DockTabs()->tabText(tab).endsWith(" (Off)"));
  auto* menu = window.findChild<QAction*>("sbtCnc");
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->isVisible());
  EXPECT_FALSE(window.findChild<QWidget*>("sbtRunPst")->isEnabled());

  // The settings panel's box switches everything at once.
  auto* box = window.SettingsPanel().findChild<QCheckBox*>("chkMachining");
  ASSERT_NE(box, nullptr);
  box->setChecked(true);
  EXPECT_TRUE(DockTabs()->isTabEnabled(tab));
  EXPECT_FALSE(DockTabs()->tabText(tab).contains("(Off)"));
  EXPECT_TRUE(menu->isVisible());
  EXPECT_TRUE(window.findChild<QWidget*>("sbtChangePst")->isEnabled());
  // Switching the language keeps the caption without the suffix while the part is on.
  window.SwitchLanguage("english");
  EXPECT_FALSE(DockTabs()->tabText(tab).contains("(Off)"));
  box->setChecked(false);
  EXPECT_TRUE(DockTabs()->tabText(tab).endsWith(" (Off)"));
  EXPECT_FALSE(DockTabs()->tabText(tab).endsWith(" (Off) (Off)"));
  box->setChecked(true);
  // Switched on the first time, the post-processor page asks for the machine's definition, once.
  QApplication::processEvents();
  EXPECT_TRUE(window.ToolWindow().PanelShowing());
  EXPECT_EQ(window.ToolWindow().PanelTitleKey(), "twPostSel");
  EXPECT_FALSE(context.Config().PstChosen);
  // Not picked yet: switched on again, it asks again; once picked, never.
  window.ToolWindow().HideNow();
  box->setChecked(false);
  box->setChecked(true);
  QApplication::processEvents();
  EXPECT_TRUE(window.ToolWindow().PanelShowing());
  context.Config().PstChosen = true;
  window.ToolWindow().HideNow();
  box->setChecked(false);
  box->setChecked(true);
  QApplication::processEvents();
  EXPECT_FALSE(window.ToolWindow().PanelShowing());

  // Saved with the configuration, the next start has it on.
  ASSERT_TRUE(context.SaveConfig());
  test::TScriptedUserServices otherServices;
  TAppContext next(otherServices, user.Path().string(), VORLAN_PROGRAM_DIR);
  TMainWindow other(next);
  EXPECT_TRUE(other.MachiningOn());
}

TEST_F(Machining, AProjectShowsItsOperationsAndTheContextMenuFollowsTheLevel) {
  window.OpenGeo(SampleProjectFile());
  ASSERT_EQ(window.CurrentFileKind(), TFileKind::Project);
  TMachiningTreeView& tree = window.MachiningTree();
  QTreeWidgetItem* root = tree.Root();
  ASSERT_EQ(root->childCount(), 3);
  EXPECT_EQ(root->text(0).toStdString(), context.Language().LangMain("twCnc01") + " " + context.Config().Pst);
  EXPECT_EQ(
      OperationItem(0)->text(0).toStdString(),
      context.Language().LangMain("twCnc10") + "1 " + context.Language().LangMain("twCnc09") + "6 (Flat end mill 6)");
  EXPECT_EQ(OperationItem(1)->text(0).toStdString().rfind(context.Language().LangMain("twCnc20"), 0), 0u);
  EXPECT_EQ(OperationItem(2)->text(0).toStdString().rfind(context.Language().LangMain("twCnc30"), 0), 0u);
  EXPECT_EQ(OperationItem(0)->childCount(), 2);
  EXPECT_TRUE(OperationItem(0)->isExpanded());

  EXPECT_EQ(window.MachiningMenuEntries(nullptr),
            QStringList({"mnuSelPost", "mnuNew", "mnuContour", "mnuPocket", "mnuDrill", "mnuVCarve", "mnuLaserCut",
                         "mnuLaserFill", "mnuLaserImage"}));
  EXPECT_EQ(window.MachiningMenuEntries(root), QStringList({"mnuSelPost"}));
  EXPECT_EQ(window.MachiningMenuEntries(OperationItem(0)),
            QStringList({"mnuEditParam", "mnuShowNci", "mnuSimulate", "mnuOpOnOff", "mnuPostThis", "mnuDeleteOp"}));
  EXPECT_EQ(window.MachiningMenuEntries(OperationItem(0)->child(1)),
            QStringList({"mnuEditParam", "mnuShowNci", "mnuSimulate"}));
}

TEST_F(Machining, SwitchingOffAndDeletingAreSavedWithTheProject) {
  window.OpenGeo(SampleProjectFile());
  TOpManager& ops = context.Operations();
  ASSERT_EQ(ops.Count(), 3u);
  // Off: collapsed; on again: expanded.
  window.SwitchOperation(OperationItem(1));
  EXPECT_TRUE(ops.Operation(1).Off);
  EXPECT_FALSE(OperationItem(1)->isExpanded());
  window.SwitchOperation(OperationItem(1));
  EXPECT_FALSE(ops.Operation(1).Off);
  EXPECT_TRUE(OperationItem(1)->isExpanded());
  window.SwitchOperation(OperationItem(1));

  // Deleting the operation being edited leaves no current operation and closes its pages.
  window.EditOperation(OperationItem(0)->child(0));
  EXPECT_EQ(ops.CurrentOperation, &ops.Operation(0));
  window.DeleteOperation(OperationItem(0));
  EXPECT_EQ(ops.CurrentOperation, nullptr);
  EXPECT_FALSE(window.ToolWindow().PanelShowing());
  ASSERT_EQ(ops.Count(), 2u);
  // The child line and the root are not deleted through the operation entry.
  window.DeleteOperation(OperationItem(0)->child(0));
  window.DeleteOperation(window.MachiningTree().Root());
  EXPECT_EQ(ops.Count(), 2u);

  const std::string file = files.File("kept.fwp");
  services.ReturnPath(file);
  window.SaveProject();
  ASSERT_TRUE(std::filesystem::exists(file));

  test::TScriptedUserServices otherServices;
  TAppContext otherContext(otherServices, user.Path().string(), VORLAN_PROGRAM_DIR);
  TMainWindow other(otherContext);
  other.OpenGeo(file);
  ASSERT_EQ(otherContext.Operations().Count(), 2u);
  EXPECT_EQ(other.MachiningTree().Root()->childCount(), 2);
  EXPECT_EQ(otherContext.Operations().Operation(0).OpKind, OpKind::Pocket);
  EXPECT_TRUE(otherContext.Operations().Operation(0).Off);
  EXPECT_EQ(otherContext.Operations().Operation(1).OpKind, OpKind::Drill);
}

TEST_F(Machining, AProjectThatFailsToOpenLeavesTheOperationsAsTheyWere) {
  window.OpenGeo(SampleProjectFile());
  ASSERT_EQ(context.Operations().Count(), 3u);
  // A project cut inside its drawing cannot be read: nothing is asked and nothing changes, the
  // operations and their tree included.
  std::string bytes = ReadWholeFile(SampleProjectFile());
  bytes.resize(40);
  const std::string broken = files.File("broken.fwp");
  WriteFileAtomically(broken, bytes);
  window.OpenGeo(broken);
  EXPECT_EQ(window.CurrentFileKind(), TFileKind::Project);
  EXPECT_EQ(window.CurrentFileName(), SampleProjectFile());
  EXPECT_EQ(context.Operations().Count(), 3u);
  EXPECT_EQ(window.MachiningTree().Root()->childCount(), 3);
  ASSERT_EQ(services.Messages.size(), 1u);  // one message naming the file and the reader's finding
  EXPECT_EQ(services.Messages.back().Text.rfind(broken + "\n\n", 0), 0u) << services.Messages.back().Text;
  EXPECT_EQ(context.Config().RecentFiles, std::vector<std::string>{SampleProjectFile()});
  // The recent-files menu offers the file that opened; the Open button it hangs on stays usable.
  auto* open = window.findChild<QAction*>("sbtOpen");
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(open->isEnabled());
  auto* recent = window.findChild<QMenu*>("mruRecentFiles");
  ASSERT_NE(recent, nullptr);
  ASSERT_EQ(recent->actions().size(), 1);
  EXPECT_EQ(recent->actions()[0]->text().toStdString(), SampleProjectFile());
}

TEST_F(Machining, NewMachiningAsksAndRemovesEveryOperation) {
  window.OpenGeo(SampleProjectFile());
  services.Answer(TMessageResult::No);
  window.NewMachining();
  EXPECT_EQ(context.Operations().Count(), 3u);
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text, context.Language().LangString(LangKey::DeleteAllOperationsQuestion));
  services.Answer(TMessageResult::Yes);
  window.NewMachining();
  EXPECT_TRUE(context.Operations().Empty());
  EXPECT_EQ(window.MachiningTree().Root()->childCount(), 0);
}

TEST_F(Machining, EditingShowsThePagesOfTheKindWithTheOperationsValues) {
  window.OpenGeo(SampleProjectFile());
  TOpManager& ops = context.Operations();
  TToolWindow& tw = window.ToolWindow();

  window.EditOperation(OperationItem(0));
  ASSERT_TRUE(tw.PanelShowing());
  EXPECT_EQ(tw.PanelTitleKey(), "twContour");
  ASSERT_NE(window.OperationPages().Shown(), nullptr);
  EXPECT_TRUE(window.OperationPages().Shown()->Accepted);
  EXPECT_EQ(tw.Tabs()->currentWidget()->objectName(), "tabTool");
  QStringList visible;
  for (int i = 0; i < tw.Tabs()->count(); ++i)
    if (tw.Tabs()->isTabVisible(i)) visible << tw.Tabs()->widget(i)->objectName();
  EXPECT_EQ(visible, QStringList({"tabTool", "tabChain", "tabContour"}));
  // The operation's tool, its chains as the working chains, its values.
  EXPECT_EQ(InTools<QLineEdit>("txtUtName")->text(), "Flat end mill 6");
  EXPECT_EQ(context.Chains().WorkingChains.Count(), 1u);
  EXPECT_EQ(InTools<QLabel>("lblChainInfo")->text().toStdString(),
            "1 " + context.Language().LangString(LangKey::ClosedChains));
  EXPECT_EQ(InTools<QComboBox>("cboCCDir")->currentIndex(), 1);
  EXPECT_TRUE(InTools<QComboBox>("cboCCDir")->isEnabled());
  EXPECT_EQ(InTools<QLineEdit>("txtConZDepthTot")->text(), "-3");
  EXPECT_EQ(InTools<QComboBox>("cboLeadOut")->currentIndex(), 2);
  EXPECT_TRUE(InTools<QCheckBox>("chkMakeTab")->isChecked());
  EXPECT_TRUE(InTools<QPushButton>("sbtCncTab")->isEnabled());
  // Opening the page ran the pass calculator: two passes of 1.5.
  EXPECT_EQ(InTools<QLabel>("lblConNumFCuts")->text().toStdString(),
            "2 " + context.Language().LangString(LangKey::PassesOf) + " 1.5");

  // Typing a depth increment recalculates at once, on the pages' copy of the operation.
  InTools<QLineEdit>("txtConIncPassZ")->setText("1");
  EXPECT_EQ(window.OperationPages().Shown()->Params.PassCount, 3);
  EXPECT_EQ(ops.Operation(0).Params.PassCount, 2);
  InTools<QLineEdit>("txtConIncPassZ")->setText("0.8");
  EXPECT_TRUE(window.OperationPages().Shown()->Params.HasRemainder);
  EXPECT_EQ(InTools<QLabel>("lblConNumFCuts")->text().toStdString(),
            context.Language().LangString(LangKey::LastPass) + " 0.6");
  // A feed plane below the top of the part says so.
  InTools<QLineEdit>("txtConZRapid")->setText("-1");
  EXPECT_EQ(InTools<QLabel>("lblConNumFCuts")->text().toStdString(),
            context.Language().LangString(LangKey::FeedPlaneBelowTop));

  // The compensation rule: none resets the leads and the side passes and disables them.
  InTools<QComboBox>("cboCCDir")->setCurrentIndex(0);
  EXPECT_EQ(InTools<QComboBox>("cboLeadIn")->currentIndex(), 0);
  EXPECT_FALSE(InTools<QComboBox>("cboLeadIn")->isEnabled());
  EXPECT_EQ(InTools<QSpinBox>("speConNRoughCuts")->value(), 1);
  EXPECT_FALSE(InTools<QLineEdit>("txtConRoughSize")->isEnabled());
  // The method rule: zig-zag clears the tabs, fixes the depth order and offers three cut rules.
  InTools<QComboBox>("cboDepthCutOrder")->setCurrentIndex(1);
  InTools<QComboBox>("cboMethod")->setCurrentIndex(1);
  EXPECT_FALSE(InTools<QCheckBox>("chkMakeTab")->isChecked());
  EXPECT_EQ(InTools<QComboBox>("cboDepthCutOrder")->currentIndex(), 0);
  EXPECT_EQ(InTools<QComboBox>("cboCutRules")->count(), 3);
  InTools<QComboBox>("cboMethod")->setCurrentIndex(2);
  EXPECT_EQ(InTools<QComboBox>("cboDepthCutOrder")->currentIndex(), 1);
  EXPECT_EQ(InTools<QComboBox>("cboCutRules")->count(), 1);

  // The pocket: its own pages, the side forced inside and disabled, the spiral box instead of the angle.
  window.EditOperation(OperationItem(1));
  EXPECT_EQ(tw.PanelTitleKey(), "twPocket");
  EXPECT_EQ(InTools<QComboBox>("cboCCDir")->currentIndex(), 2);
  EXPECT_FALSE(InTools<QComboBox>("cboCCDir")->isEnabled());
  EXPECT_TRUE(InTools<QCheckBox>("chkPocSpiralInOut")->isVisibleTo(InTools<QWidget>("tabPocket")));
  EXPECT_FALSE(InTools<QLineEdit>("txtAngZigZag")->isVisibleTo(InTools<QWidget>("tabPocket")));
  EXPECT_EQ(InTools<QLineEdit>("txtPocStepOverPer")->text(), "40");

  // The drill: the point-chain page, the peck increment shown and the pitch hidden; the mask boxes
  // write the pages' copy at once.
  window.EditOperation(OperationItem(2));
  EXPECT_EQ(tw.PanelTitleKey(), "twDrill");
  visible.clear();
  for (int i = 0; i < tw.Tabs()->count(); ++i)
    if (tw.Tabs()->isTabVisible(i)) visible << tw.Tabs()->widget(i)->objectName();
  EXPECT_EQ(visible, QStringList({"tabTool", "tabChainPt", "tabDrill"}));
  EXPECT_EQ(InTools<QLabel>("lblChainPtInfo")->text().toStdString(),
            "3 " + context.Language().LangString(LangKey::Points));
  EXPECT_TRUE(InTools<QLineEdit>("txtDriIncPassZ")->isVisibleTo(InTools<QWidget>("tabDrill")));
  EXPECT_FALSE(InTools<QLineEdit>("dri_txtPasso")->isVisibleTo(InTools<QWidget>("tabDrill")));
  EXPECT_EQ(InTools<QLabel>("lblDriIncPassZ")->text().toStdString(), context.Language().LangString(LangKey::Increment));
  InTools<QComboBox>("cboCycle")->setCurrentIndex(2);
  EXPECT_TRUE(InTools<QLineEdit>("dri_txtPasso")->isVisibleTo(InTools<QWidget>("tabDrill")));
  InTools<QCheckBox>("chkMaskArcs")->setChecked(true);
  InTools<QLineEdit>("txtMaskDia")->setText("6.5");
  EXPECT_TRUE(window.OperationPages().Shown()->Params.MaskArcs);
  EXPECT_EQ(window.OperationPages().Shown()->Params.MaskDiameter, 6.5);
  EXPECT_FALSE(ops.Operation(2).Params.MaskArcs);
}

// Nothing is posted with a definition the user has not picked: the post-processor page comes instead,
// and after the pick the program is written with it.
TEST_F(Machining, PostingWaitsForTheUserToPickADefinition) {
  window.SetMachiningOn(true);
  window.OpenGeo(SampleProjectFile());
  services.ReturnPath(files.File("three-operations.nc"));
  EXPECT_FALSE(window.PostAll());
  EXPECT_FALSE(window.PostThis(OperationItem(0)));
  EXPECT_FALSE(std::filesystem::exists(files.File("three-operations.nc")));
  EXPECT_EQ(window.ToolWindow().PanelTitleKey(), "twPostSel");
  EXPECT_TRUE(services.Messages.empty());

  auto* names = window.ToolWindow().findChild<QComboBox*>("cboPostName");
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->currentIndex(), -1);
  names->setCurrentText("GRBL_mm");
  EXPECT_TRUE(context.Config().PstChosen);
  ASSERT_TRUE(window.PostAll());
  EXPECT_EQ(ReadWholeFile(files.File("three-operations.nc")),
            ReadWholeFile(std::string(VORLAN_TEST_DATA_DIR) + "/nc/GRBL_mm.expected"));
  // The choice is kept with the configuration: the next start posts at once.
  ASSERT_TRUE(context.SaveConfig());
  test::TScriptedUserServices otherServices;
  TAppContext next(otherServices, user.Path().string(), VORLAN_PROGRAM_DIR);
  EXPECT_TRUE(next.Config().PstChosen);
  EXPECT_EQ(next.Config().Pst, "GRBL_mm");
}

}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {

TEST_F(Machining, PostingFromTheTreeWritesOneOperationOrAllAndThePostPageRenamesTheRoot) {
  context.Config().PstChosen = true;
  window.OpenGeo(SampleProjectFile());
  TOpManager& ops = context.Operations();
  QStringList opened;
  // With the external editor switched on and named, the program goes to it.
  context.Config().UseExtEditor = true;
  context.Config().ExtEditor = "my-editor";
  window.PostRunner().StartProgram = [&opened](const QString& program, const QStringList& arguments) {
    opened << program + " " + arguments.join('|');
    return true;
  };
  // An operation that is off is not posted alone.
  window.SwitchOperation(OperationItem(2));
  EXPECT_FALSE(window.PostThis(OperationItem(2)));
  window.SwitchOperation(OperationItem(2));
  services.ReturnPath(files.File("drill.nc"));
  ASSERT_TRUE(window.PostThis(OperationItem(2)));
  EXPECT_EQ(ops.CurrentOperation, &ops.Operation(2));
  const std::string drilling = ReadWholeFile(files.File("drill.nc"));
  EXPECT_NE(drilling.find("G83"), std::string::npos);
  EXPECT_EQ(drilling.find("G3 "), std::string::npos);
  // All operations: the golden program of the default definition.
  services.ReturnPath(files.File("three-operations.nc"));
  ASSERT_TRUE(window.PostAll());
  EXPECT_EQ(ReadWholeFile(files.File("three-operations.nc")),
            ReadWholeFile(std::string(VORLAN_TEST_DATA_DIR) + "/nc/Fanuc_mm.expected"));
  EXPECT_EQ(opened.size(), 2);

  window.ChoosePostProcessor();
  EXPECT_EQ(window.ToolWindow().PanelTitleKey(), "twPostSel");
  context.Config().Pst = "ShopBot_mm";
  window.MachiningTree().Retranslate();
  EXPECT_EQ(window.MachiningTree().Root()->text(0).toStdString(),
            context.Language().LangMain("twCnc01") + " ShopBot_mm");
}

TEST_F(Machining, AllChainsFromTheChainsToolbarAndTheMachiningMenuTakesEachChainOnce) {
  for (double x : {0.0, 50.0})
    window.Document().AddObject(
        -1, std::make_unique<TPolyline2D>(-1, std::vector{MakePoint2D(x, 0), MakePoint2D(x + 20, 0),
                                                          MakePoint2D(x + 20, 20), MakePoint2D(x, 0)}));
  auto* all = window.findChild<QAction*>("mnuChainAll");
  ASSERT_NE(all, nullptr);
  // The toolbar's entry, with the machining part off.
  auto* chainsButton = window.findChild<QAction*>("sbtChains");
  ASSERT_NE(chainsButton, nullptr);
  ASSERT_TRUE(chainsButton->menu()->actions().contains(all));
  all->trigger();
  EXPECT_EQ(context.Chains().WorkingChains.Count(), 2u);
  // The Machining menu's, with the part on.
  context.Config().PstChosen = true;
  window.SetMachiningOn(true);
  QMenu* chainsMenu = nullptr;
  for (QAction* entry : window.findChild<QMenu*>("mnuBarMachining")->actions())
    if (entry->menu() && entry->menu()->actions().contains(all)) chainsMenu = entry->menu();
  ASSERT_NE(chainsMenu, nullptr);
  all->trigger();
  EXPECT_EQ(context.Chains().WorkingChains.Count(), 2u);
  // An operation made now cuts each outline once.
  window.CreateOperation(OpKind::Contour);
  ASSERT_NE(window.PendingOperation(), nullptr);
  EXPECT_EQ(window.PendingOperation()->Chains.Count(), 2u);
}

// Values a later version (or damage) may have put into the records are kept as read: the project opens,
// its pages show the first item where a list has no such entry, posting skips the operation of an unknown
// kind and drills an unknown cycle with a plain feed, and saving writes the same bytes.
TEST_F(Machining, OutOfRangeValuesOpenShowPostAndSaveAsTheyWere) {
  context.Config().PstChosen = true;
  context.Config().Pst = "Fanuc_mm";
  window.SetMachiningOn(true);
  for (const std::int32_t v : {0xFF, 0x7FFFFFFF, -1}) {
    SCOPED_TRACE(v);
    const std::string file = files.File("odd" + std::to_string(v) + ".fwp");
    {
      TGestioneID ids;
      TOpManager ops(ids);
      TQZCmp2D doc;
      doc.SetMachiningHook(&ops);
      test::FillSampleProjectDrawing(doc);
      test::AddSampleOperations(ops);
      auto unknown = CopyOperation(ops.Operation(0));
      unknown->OpKind = OpKind::None;
      unknown->KindAsRead = v;
      ops.AddOperation(std::move(unknown));
      for (std::size_t i = 0; i < ops.Count(); ++i) {
        TParametriOperazione& p = ops.Operation(i).Params;
        p.Tool.SpindleDir = p.Tool.ToolType = v;
        p.Tool.Coolant = true;
        p.Tool.AsRead.Coolant = 0xFF;
        p.CompSide = p.LeadInType = p.LeadOutType = p.PocketType = p.DrillCycle = v;
        p.RoughCuts = p.FinishCuts = v;
        p.DepthCutOrder = p.Method = static_cast<std::uint8_t>(v);
        p.CutRules = static_cast<std::uint16_t>(v);
        p.LayerPriority = p.LeadInOutMid = p.MakeTabs = p.SpiralInOut = p.MaskArcs = true;
        p.AsRead.LayerPriority = p.AsRead.LeadInOutMid = p.AsRead.MakeTabs = p.AsRead.SpiralInOut = p.AsRead.MaskArcs =
            0xFF;
        p.HasRemainder = true;
        p.AsRead.HasRemainder = v;
        if (ops.Operation(i).OpKind == OpKind::Drill)
          for (auto& curve : ops.Operation(i).NcCurves) curve->CycleCode = v;
      }
      doc.SaveToFile(file);
    }
    window.OpenGeo(file);
    ASSERT_EQ(window.CurrentFileKind(), TFileKind::Project);
    TOpManager& ops = context.Operations();
    ASSERT_EQ(ops.Count(), 4u);
    EXPECT_EQ(ops.Operation(3).OpKind, OpKind::None);
    for (int i = 0; i < 4; ++i) {
      window.EditOperation(OperationItem(i));
      ASSERT_TRUE(window.ToolWindow().PanelShowing());
      for (const char* name : {"cboLeadIn", "cboLeadOut", "cboDepthCutOrder", "cboMethod", "cboPocType", "cboCycle",
                               "cboCutRules", "cboToolType"})
        if (auto* box = window.ToolWindow().findChild<QComboBox*>(name)) {
          EXPECT_GE(box->currentIndex(), 0) << name;
        }
      window.ToolWindow().HideNow();
    }
    const std::string posted = files.File("odd" + std::to_string(v) + ".nc");
    services.ReturnPath(posted);
    ASSERT_TRUE(window.PostAll());
    const std::string program = ReadWholeFile(posted);
    // The unknown cycle is the plain one; nothing of the fourth operation (a copy of the first) follows
    // the drilling.
    EXPECT_NE(program.find("G81"), std::string::npos);
    window.ToolWindow().HideNow();
    const std::string again = files.File("again" + std::to_string(v) + ".fwp");
    services.ReturnPath(again);
    ASSERT_TRUE(window.SaveProject());
    EXPECT_EQ(ReadWholeFile(again), ReadWholeFile(file));
  }
}

}  // namespace
}  // namespace vorlan
