// The tool window and the shell's dialogs on the real widgets: panels that come and go with the command
// toolbars, the layer dialog's Cancel and OK, the grid dialog's linked boxes, snapping to the grid kept
// the same everywhere, the coordinate dialog's click, the settings that apply at once, and switching
// the language while the windows are open.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "interaction/QZViewport2D.h"
#include "model/Entities.h"
#include "platform/AppConfig.h"
#include "shell/dialogs/CoordDialog.h"
#include "shell/dialogs/GridDialog.h"
#include "shell/dialogs/LayerDialog.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/SettingsPanel.h"
#include "shell/panels/ToolWindow.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

struct Panels : ::testing::Test {
  Panels() {
    window.resize(900, 700);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QToolBar* Toolbar(const char* name) { return window.findChild<QToolBar*>(name); }
  // A sheet of the tool window, as the panels of later commands will be.
  QWidget* AddSheet(const char* name) {
    auto* sheet = new QWidget;
    sheet->setObjectName(name);
    window.ToolWindow().AddSheet(sheet, name);
    return sheet;
  }

  test::TTempDir user;
  test::TScriptedUserServices services;
  TAppContext context{services, user.Path().string(), VORLAN_PROGRAM_DIR};
  TMainWindow window{context};
};

TEST_F(Panels, APanelShowsAloneUntilItGoesAndTheToolbarsFollow) {
  TToolWindow& tools = window.ToolWindow();
  AddSheet("tabTranslate");
  AddSheet("tabRotate");
  AddSheet("tabTool");
  AddSheet("tabChain");
  AddSheet("tabContour");

  tools.ShowPanel({"tabTranslate"}, "twTrans", 250, 214);
  const QSize shown = tools.size();
  EXPECT_TRUE(tools.isVisible());
  EXPECT_FALSE(tools.Tabs()->tabBar()->isVisible());  // a single tab shows no strip
  EXPECT_FALSE(Toolbar("tbrCreate")->isEnabled());
  EXPECT_FALSE(Toolbar("tbrMRU")->isEnabled());
  EXPECT_TRUE(Toolbar("tbrView")->isEnabled());
  // Another panel while one shows is ignored: the first stays with its caption and size.
  tools.ShowPanel({"tabRotate"}, "twRotate", 250, 213);
  EXPECT_EQ(tools.PanelTitleKey(), "twTrans");
  EXPECT_EQ(tools.Tabs()->currentWidget()->objectName(), "tabTranslate");
  EXPECT_EQ(tools.size(), shown);

  // A command started while a panel shows (here by its shortcut) ends the panel first: one at a time.
  QTest::keyClick(&window, Qt::Key_F4);
  ASSERT_TRUE(window.Program().IsBusy());
  EXPECT_FALSE(tools.isVisible());
  EXPECT_TRUE(Toolbar("tbrCreate")->isEnabled());
  // Hiding cancels the running command and gives the toolbars back.
  tools.ShowPanel({"tabTranslate"}, "twTrans", 250, 214);
  EXPECT_FALSE(Toolbar("tbrCreate")->isEnabled());
  tools.HideNow();
  EXPECT_FALSE(tools.isVisible());
  EXPECT_TRUE(Toolbar("tbrCreate")->isEnabled());
  EXPECT_FALSE(window.Program().IsBusy());

  // A machining panel: three tabs, the tool page first and active.
  tools.ShowPanel({"tabTool", "tabChain", "tabContour"}, "twContour", 494, 388);
  EXPECT_TRUE(tools.Tabs()->tabBar()->isVisible());
  EXPECT_EQ(tools.Tabs()->currentWidget()->objectName(), "tabTool");
  EXPECT_FALSE(tools.Tabs()->isTabVisible(tools.Tabs()->indexOf(tools.Sheet("tabTranslate"))));
  tools.HideNow();
}

TEST_F(Panels, AButtonOfThePanelHidesItOnlyAfterItsHandler) {
  TToolWindow& tools = window.ToolWindow();
  QWidget* sheet = AddSheet("tabOffset");
  auto* done = new QPushButton("Done", sheet);
  bool stillShowingInHandler = false;
  QObject::connect(done, &QPushButton::clicked, [&] {
    tools.HidePanel();
    stillShowingInHandler = tools.PanelShowing();
  });
  tools.ShowPanel({"tabOffset"}, "twOffset", 250, 180);
  done->click();
  EXPECT_TRUE(stillShowingInHandler);
  QCoreApplication::processEvents();
  EXPECT_FALSE(tools.PanelShowing());
  EXPECT_TRUE(Toolbar("tbrFile")->isEnabled());
}

TEST_F(Panels, LayerDialogCancelRestoresAndOkKeeps) {
  TQZCmp2D& doc = window.Document();
  TLayerDialog& dialog = window.LayerDialog();
  const TColor before = doc.Layers.Item(7).Pen.Color;
  for (int result : {QDialog::Rejected, QDialog::Accepted}) {
    SCOPED_TRACE(result);
    doc.CurrentLayer = 0;
    dialog.Load();
    QTableWidget* grid = dialog.Grid();
    ASSERT_EQ(grid->rowCount(), 256);
    grid->item(3, TLayerDialog::ColName)->setText("Engrave");
    dialog.CellClicked(5, TLayerDialog::ColVisible);
    dialog.CellClicked(2, TLayerDialog::ColCurrent);
    QTimer::singleShot(0, [&] {
      TLayerAttrDialog& attr = dialog.AttrDialog();
      attr.ColourBox()->setCurrentIndex(attr.ColourBox()->findText("Red"));
      emit attr.ColourBox()->activated(attr.ColourBox()->currentIndex());
      attr.WidthBox()->setCurrentIndex(2);
      attr.accept();
    });
    dialog.CellClicked(7, TLayerDialog::ColColour);
    EXPECT_EQ(doc.Layers.Item(3).Name(), "Engrave");  // applied at once
    EXPECT_EQ(doc.Layers.Item(7).Pen.Color, ColorRed);
    EXPECT_EQ(doc.Layers.Item(7).Pen.Width, 3);
    EXPECT_EQ(doc.CurrentLayer, 2);
    dialog.done(result);
    const bool kept = result == QDialog::Accepted;
    EXPECT_EQ(doc.Layers.Item(3).Name() == "Engrave", kept);
    EXPECT_EQ(doc.Layers.Item(5).Visible, !kept);
    EXPECT_EQ(doc.Layers.Item(7).Pen.Color, kept ? ColorRed : before);
    EXPECT_EQ(doc.CurrentLayer, kept ? 2 : 0);
  }
  // The last layer has a row of its own and is edited like the others.
  dialog.Load();
  dialog.Grid()->item(255, TLayerDialog::ColName)->setText("Last");
  dialog.CellClicked(255, TLayerDialog::ColCurrent);
  dialog.done(QDialog::Accepted);
  EXPECT_EQ(doc.Layers.Item(255).Name(), "Last");
  EXPECT_EQ(doc.CurrentLayer, 255);
  // The indicator names the number ("Layer 255"), the name on hovering.
  auto* indicator = window.findChild<QToolButton*>("sbtLayer");
  EXPECT_EQ(indicator->text().toStdString(), context.Language().LangMain("309") + " 255");
  EXPECT_EQ(context.Language().LangMain("309"), "Layer");
  EXPECT_EQ(indicator->toolTip(), "Last");
}

TEST_F(Panels, GridDialogLinksItsBoxesAndCancelKeepsTheGridHidden) {
  TGridDialog& dialog = window.GridDialog();
  TQZViewport2D& view = window.Viewport();
  dialog.Load();
  dialog.StepX()->setCurrentText("5");
  EXPECT_EQ(dialog.StepY()->currentText(), "5");
  EXPECT_EQ(view.GridDeltaX, 5);
  EXPECT_EQ(view.GridDeltaY, 5);
  dialog.LinkSteps()->setChecked(false);
  dialog.StepX()->setCurrentText("2.5");
  EXPECT_EQ(view.GridDeltaX, 2.5);
  EXPECT_EQ(view.GridDeltaY, 5);
  ASSERT_TRUE(dialog.ShowGridBox()->isChecked());
  dialog.ShowGridBox()->setChecked(false);
  EXPECT_FALSE(view.ShowGrid);
  dialog.done(QDialog::Rejected);
  EXPECT_EQ(view.GridDeltaX, 10);  // the steps come back from the configuration
  EXPECT_EQ(view.GridDeltaY, 10);
  EXPECT_FALSE(view.ShowGrid);  // the grid stays hidden
  dialog.LinkSteps()->setChecked(true);

  // A box that holds no number refuses OK with a message naming it; nothing is kept.
  dialog.Load();
  dialog.SnapX()->setEditText("1.2.3");
  dialog.done(QDialog::Accepted);
  ASSERT_FALSE(services.Messages.empty());
  EXPECT_NE(services.Messages.back().Text.find("\"1.2.3\""), std::string::npos);
  EXPECT_NE(services.Messages.back().Text.find("X"), std::string::npos);
  EXPECT_EQ(context.Config().SnapX, 10);
  dialog.done(QDialog::Rejected);
}

TEST_F(Panels, SnappingToTheGridIsTheSameEverywhere) {
  QAction* entry = window.findChild<QAction*>("mnuSBSnap2Grid");
  ASSERT_NE(entry, nullptr);
  window.SetSnapMode(2);
  EXPECT_EQ(window.SnapButtonImage(), 2);
  entry->trigger();
  EXPECT_TRUE(entry->isChecked());
  EXPECT_TRUE(context.Config().SnapToGrid);
  EXPECT_TRUE(window.Program().UseSnap);
  EXPECT_TRUE(window.GridDialog().SnapToGridBox()->isChecked());
  EXPECT_EQ(window.SnapButtonImage(), 8);
  // The dialog's box goes the same way back.
  window.GridDialog().SnapToGridBox()->setChecked(false);
  EXPECT_FALSE(entry->isChecked());
  EXPECT_FALSE(window.Program().UseSnap);
  EXPECT_EQ(window.SnapButtonImage(), 2);
}

TEST_F(Panels, TheCoordinateDialogClicksForTheRunningTask) {
  window.Viewport().ZoomWindow(MakeRect2D(-50, -50, 50, 50));
  QTest::keyClick(&window, Qt::Key_F4);
  TCoordDialog& dialog = window.CoordDialog();
  for (const auto& [x, y] : {std::pair{"12.5", "-3"}, std::pair{"20", "-3"}}) {
    QTimer::singleShot(0, [&, x = x, y = y] {
      dialog.XBox()->setText(x);
      dialog.YBox()->setText(y);
      dialog.accept();
    });
    window.OpenCoordDialog();
  }
  ASSERT_EQ(window.Document().ObjectsCount(), 1);
  auto* line = dynamic_cast<TLine2D*>(window.Document().GetObject(0));
  ASSERT_NE(line, nullptr);
  EXPECT_DOUBLE_EQ(line->WorldPoint(0).X, 12.5);
  EXPECT_DOUBLE_EQ(line->WorldPoint(0).Y, -3);
  EXPECT_DOUBLE_EQ(line->WorldPoint(1).X, 20);
}

TEST_F(Panels, SettingsApplyAtOnceAndRefuseANonNumber) {
  window.ShowSettings();
  TSettingsPanel& settings = window.SettingsPanel();
  ASSERT_TRUE(window.ToolWindow().PanelShowing());
  auto* background = settings.findChild<QComboBox*>("ColorBoxBackground");
  background->setCurrentIndex(background->findText("Navy"));
  EXPECT_EQ(context.Config().BackgroundColor, MakeColorRef(0, 0, 128));
  EXPECT_EQ(window.Viewport().BackGroundColor(), RGBColor(0, 0, 128));
  auto* segments = settings.findChild<QLineEdit*>("txtMaxCurveSeg");
  segments->clear();
  QTest::keyClicks(segments, "1a2.");  // a count takes digits only
  EXPECT_EQ(segments->text(), "12");
  EXPECT_EQ(context.Config().MaxCurveSeg, 12);
  QTest::keyClicks(segments, "34");  // above 1000: 1000
  EXPECT_EQ(context.Config().MaxCurveSeg, 1000);
  EXPECT_EQ(segments->text(), "1000");
  auto* units = settings.findChild<QComboBox*>("cboUnits");
  units->setCurrentIndex(1);
  EXPECT_FALSE(context.Config().UnitIsMM);
  auto* chainTol = settings.findChild<QLineEdit*>("txtChainTol");
  chainTol->setText("0.0.1");
  EXPECT_FALSE(settings.Ok());
  EXPECT_TRUE(window.ToolWindow().PanelShowing());
  chainTol->setText("0.01");
  EXPECT_TRUE(settings.Ok());
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.ToolWindow().PanelShowing());

  // From the keyboard: Enter is OK, Escape closes.
  window.ShowSettings();
  QTest::keyClick(chainTol, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.ToolWindow().PanelShowing());
  window.ShowSettings();
  QTest::keyClick(&window.ToolWindow(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.ToolWindow().PanelShowing());
  EXPECT_FALSE(settings.Pages()->widget(0)->whatsThis().isEmpty());
}

// Every row of the settings table that names a control is on the panel, on its page with its label; what
// is changed there goes into the configuration file and is read back from it.
TEST_F(Panels, EveryTableRowIsOnItsPageAndRoundTripsThroughTheFile) {
  window.ShowSettings();
  TSettingsPanel& settings = window.SettingsPanel();
  const char* const pages[] = {"sheetCnfGen", "sheetCnfCol", "sheetCnfTbr", "sheetCnfEdi"};
  for (const TSetting& setting : SettingsTable()) {
    if (setting.Widget == TSettingWidget::None) {
      EXPECT_STREQ(setting.Control, "") << setting.Key;
      continue;
    }
    auto* control = settings.findChild<QWidget*>(setting.Control);
    ASSERT_NE(control, nullptr) << setting.Key;
    EXPECT_TRUE(settings.findChild<QWidget*>(pages[static_cast<int>(setting.Page)])->isAncestorOf(control))
        << setting.Key;
    if (*setting.Label) {
      EXPECT_NE(settings.findChild<QLabel*>(setting.Label), nullptr) << setting.Label;
    }
  }
  for (int i = 0; i < settings.Pages()->count(); ++i) {
    EXPECT_TRUE(settings.Pages()->isTabVisible(i)) << i;
  }

  // The external editor is empty at first (the built-in editor); typed or chosen, it is the setting.
  auto* editor = settings.findChild<QLineEdit*>("txtExtEditor");
  EXPECT_EQ(editor->text(), "");
  QTest::keyClicks(editor, "kate");
  EXPECT_EQ(context.Config().ExtEditor, "kate");
  services.ReturnPath("/opt/editor/bin/ed");
  settings.findChild<QPushButton*>("sbtExtEditor")->click();
  EXPECT_EQ(editor->text(), "/opt/editor/bin/ed");
  settings.findChild<QCheckBox*>("chkUseExtEditor")->setChecked(true);
  // Style 1 shows captions beside the images, style 2 images only; the captions say so.
  auto* style1 = settings.findChild<QRadioButton*>("rbtTbrSetStyle1");
  EXPECT_EQ(style1->text(), "Images and captions");
  EXPECT_EQ(settings.findChild<QRadioButton*>("rbtTbrSetStyle2")->text(), "Images only");
  style1->setChecked(true);
  EXPECT_FALSE(context.Config().TbrImagesOnly);
  auto* grid = settings.findChild<QComboBox*>("ColorBoxGrid");
  grid->setCurrentIndex(grid->findText("Red"));
  settings.findChild<QComboBox*>("cboUnits")->setCurrentIndex(1);
  auto* chainTol = settings.findChild<QLineEdit*>("txtChainTol");
  chainTol->clear();
  QTest::keyClicks(chainTol, "0.05");

  context.SaveConfig();
  const TAppConfig& shown = context.Config();
  const TAppConfig read(shown.FileName);
  EXPECT_EQ(read.ExtEditor, "/opt/editor/bin/ed");
  EXPECT_TRUE(read.UseExtEditor);
  EXPECT_FALSE(read.TbrImagesOnly);
  EXPECT_EQ(read.GridColor, MakeColorRef(255, 0, 0));
  EXPECT_FALSE(read.UnitIsMM);
  EXPECT_DOUBLE_EQ(read.ChainTol, 0.05);
  for (const TSetting& setting : SettingsTable())
    EXPECT_EQ(setting.Get(read), setting.Get(shown)) << setting.Section << "/" << setting.Key;
}

// The panel shows what the settings table puts on it, and its Reset gives back the table's defaults.
TEST_F(Panels, SettingsShowTheTableAndResetToItsDefaults) {
  window.ShowSettings();
  TSettingsPanel& settings = window.SettingsPanel();
  for (const TSetting& setting : SettingsTable()) {
    if (*setting.Control) {
      EXPECT_NE(settings.findChild<QWidget*>(setting.Control), nullptr) << setting.Control;
    }
  }

  TAppConfig& config = context.Config();
  config.GridColor = MakeColorRef(255, 0, 0);
  config.UseExtEditor = true;
  config.Machining = !config.Machining;
  const bool machining = config.Machining;
  config.MaxCurveSeg = 300;
  settings.Fill();
  auto* gridColour = settings.findChild<QComboBox*>("ColorBoxGrid");
  EXPECT_EQ(gridColour->currentText(), "Red");
  EXPECT_TRUE(settings.findChild<QCheckBox*>("chkUseExtEditor")->isChecked());
  EXPECT_EQ(settings.findChild<QCheckBox*>("chkMachining")->isChecked(), machining);

  settings.findChild<QPushButton*>("sbtReset")->click();
  EXPECT_EQ(config.GridColor, MakeColorRef(0, 0, 128));
  EXPECT_EQ(gridColour->currentText(), "Navy");
  EXPECT_FALSE(config.UseExtEditor);
  EXPECT_EQ(config.MaxCurveSeg, 50);
  EXPECT_EQ(config.Machining, machining);  // not a setting Reset touches
  EXPECT_EQ(window.Viewport().BackGroundColor(), RGBColor(128, 128, 128));
  window.ToolWindow().HideNow();
  config.Machining = false;
}

// A second language file re-labels the open windows without a restart.
TEST(LanguageSwitch, TheOpenWindowsTakeTheNewTexts) {
  test::TTempDir user, program;
  namespace fs = std::filesystem;
  fs::create_directories(program.Path() / "languages");
  fs::copy_file(fs::path(VORLAN_PROGRAM_DIR) / "languages" / "english.lng",
                program.Path() / "languages" / "english.lng");
  fs::copy_file(fs::path(VORLAN_TEST_DATA_DIR) / "shell" / "testlang.lng",
                program.Path() / "languages" / "testlang.lng");
  test::TScriptedUserServices services;
  TAppContext context{services, user.Path().string(), program.Path().string()};
  TMainWindow window(context);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* open = window.findChild<QAction*>("sbtOpen");
  const QString english = open->text();
  window.ShowSettings();
  auto* languages = window.SettingsPanel().findChild<QComboBox*>("nol_cboLang");
  ASSERT_GE(languages->findText("testlang"), 0);
  emit languages->textActivated("testlang");
  EXPECT_EQ(open->text(), "Aprire");
  EXPECT_EQ(window.SettingsPanel().findChild<QCheckBox*>("chkShowHints")->text(), "Suggerimenti");
  EXPECT_EQ(window.GridDialog().SnapToGridBox()->text(), "Aggancia alla griglia");
  EXPECT_EQ(context.Config().Language, "testlang");
  emit languages->textActivated("english");
  EXPECT_EQ(open->text(), english);
  window.ToolWindow().HideNow();
}

}  // namespace
}  // namespace vorlan
