// Every panel and page of the window at 1400 x 900, in the light and the dark theme, read as a user
// reads it: no label, button, check box, radio button or group title shows its text cut short. The
// room a text has is what the style leaves it inside the widget; the text's width comes from the
// widget's font metrics. A label that elides its text and shows the whole of it on hovering is fine.
//
// With VORLAN_SCREENSHOT_DIR set, each scene is also saved there as a PNG (the user guide's pictures).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <functional>

#include "geometry/Chains.h"
#include "machining/OpManager.h"
#include "model/Entities.h"
#include "shell/dialogs/CoordDialog.h"
#include "shell/dialogs/GridDialog.h"
#include "shell/dialogs/LayerDialog.h"
#include "shell/machining/TabDialog.h"
#include "shell/main/ElidedLabel.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/SettingsPanel.h"
#include "shell/panels/ToolWindow.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

// What a button or label shows of its text: "&" marks a mnemonic, "&&" is one "&".
QString Shown(QString text, bool mnemonics) {
  if (!mnemonics) return text;
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

int TextWidth(const QFontMetrics& metrics, const QString& text) {
  int width = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) width = std::max(width, metrics.horizontalAdvance(line));
  return width;
}

// How many pixels the widget's text lacks (0: it fits).
int Missing(QWidget& widget) {
  const QFontMetrics metrics = widget.fontMetrics();
  if (auto* label = qobject_cast<QLabel*>(&widget)) {
    const QString text = label->text();
    if (text.isEmpty() || label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
      return 0;
    if (dynamic_cast<TElidedLabel*>(label) && !label->toolTip().isEmpty()) return 0;
    if (label->wordWrap()) return std::max(0, label->heightForWidth(label->width()) - label->height());
    const int margin = label->margin();
    int indent = label->indent();
    if (indent < 0) indent = label->frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const int room = label->contentsRect().width() - 2 * margin - indent;
    return std::max(0, TextWidth(metrics, Shown(text, label->buddy() != nullptr)) - room);
  }
  if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
    if (group->title().isEmpty()) return 0;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    if (group->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const int needed = label.left() + TextWidth(metrics, Shown(group->title(), true));
    return std::max(0, needed - group->width());
  }
  auto* button = qobject_cast<QAbstractButton*>(&widget);
  if (!button || button->text().isEmpty()) return 0;
  const int text = TextWidth(metrics, Shown(button->text(), true));
  if (auto* tool = qobject_cast<QToolButton*>(button)) {
    if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) return 0;
    return std::max(0, tool->sizeHint().width() - tool->width());
  }
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  const QStyle::SubElement contents = qobject_cast<QCheckBox*>(button)      ? QStyle::SE_CheckBoxContents
                                      : qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                                            : QStyle::SE_PushButtonContents;
  const int room = button->style()->subElementRect(contents, &option, button).width();
  const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
  return std::max(0, text + icon - room);
}

// The row titles of a grid (the parameter panel's "X", "Angle (degrees)"): cut unless they show whole
// on hovering.
void CutRowTitles(QTableWidget& grid, std::vector<std::string>& cut) {
  const QHeaderView& header = *grid.verticalHeader();
  if (!header.isVisible()) return;
  for (int r = 0; r < grid.rowCount(); ++r) {
    const QTableWidgetItem* title = grid.verticalHeaderItem(r);
    if (!title || title->text().isEmpty() || !title->toolTip().isEmpty()) continue;
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.rect = QRect(0, 0, header.width(), header.sectionSize(r));
    option.section = r;
    option.orientation = Qt::Vertical;
    option.text = title->text();
    const QRect room = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
    const int missing = header.fontMetrics().horizontalAdvance(title->text()) - room.width();
    if (missing > 0)
      cut.push_back(grid.objectName().toStdString() + " row " + std::to_string(r) + ": \"" +
                    title->text().toStdString() + "\" (" + std::to_string(missing) + " px)");
  }
}

// The texts cut short among the shown widgets of the window, each as "name: text (n pixels)".
std::vector<std::string> CutTexts(QWidget& top) {
  std::vector<std::string> cut;
  for (QWidget* widget : top.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&top) || widget->width() <= 0) continue;
    if (auto* grid = qobject_cast<QTableWidget*>(widget)) CutRowTitles(*grid, cut);
    // A widget scrolled or clipped out of its parent's room is not seen.
    if (widget->parentWidget() && !widget->parentWidget()->rect().intersects(widget->geometry())) continue;
    const int missing = Missing(*widget);
    if (missing <= 0) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) text = group->title();
    cut.push_back(top.objectName().toStdString() + "/" + widget->objectName().toStdString() + ": \"" +
                  text.toStdString() + "\" (" + std::to_string(missing) + " px)");
  }
  return cut;
}

struct TextFit : test::TWindowTest, ::testing::WithParamInterface<int> {
  TextFit() {
    context.Config().Theme = GetParam();
    window.ApplyTheme();
    window.resize(1400, 900);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.Viewport().ZoomWindow(MakeRect2D(-20, -20, 120, 120));
  }
  // Looks at the main window, the tool window when it shows, and the dialog given.
  void Look(const std::string& scene, QWidget* dialog = nullptr) {
    QCoreApplication::processEvents();
    std::vector<std::string> cut = CutTexts(window);
    if (window.ToolWindow().isVisible()) {
      const std::vector<std::string> tools = CutTexts(window.ToolWindow());
      cut.insert(cut.end(), tools.begin(), tools.end());
    }
    if (dialog) {
      const std::vector<std::string> more = CutTexts(*dialog);
      cut.insert(cut.end(), more.begin(), more.end());
    }
    for (const std::string& text : cut) ADD_FAILURE() << scene << ": " << text;
    ++Scenes;
    Save(scene, dialog);
  }
  void Save(const std::string& scene, QWidget* dialog) {
    const QString folder = qEnvironmentVariable("VORLAN_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    const QString theme = GetParam() == 2 ? "dark" : "light";
    const QString base = folder + "/" + QString::fromStdString(scene) + "-" + theme;
    window.grab().save(base + ".png");
    if (window.ToolWindow().isVisible()) window.ToolWindow().grab().save(base + "-panel.png");
    if (dialog) dialog->grab().save(base + "-dialog.png");
  }
  // Shows the panel through its command and looks at every page of it.
  void Panel(const std::string& scene, const std::function<void()>& show) {
    show();
    if (!window.ToolWindow().PanelShowing()) {
      ADD_FAILURE() << scene << ": no panel";
      return;
    }
    auto* tabs = window.ToolWindow().findChild<QTabWidget*>("pgCtrToolWin");
    const int first = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      tabs->setCurrentIndex(i);
      Look(scene + "-" + tabs->widget(i)->objectName().toStdString());
    }
    tabs->setCurrentIndex(first);
    window.ToolWindow().HideNow();
    window.Program().StopOperation();
  }
  void Command(const char* name) {
    if (QAction* action = Find(name)) action->trigger();
  }
  int Scenes = 0;
};

TEST_P(TextFit, NoTextIsCutInAnyPanelOrPage) {
  window.SetMachiningOn(true);
  window.Document().AddObjectOnLayer(-1, 0, std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(60, 0)));
  window.Document().AddObjectOnLayer(
      -1, 0,
      std::make_unique<TPolyline2D>(
          -1, std::vector{MakePoint2D(10, 10), MakePoint2D(50, 10), MakePoint2D(50, 50), MakePoint2D(10, 10)}));
  window.Viewport().Repaint();
  Look("main");
  // The parameter panel while a line is drawn, and while one is picked for its information.
  Command("mnuLinePolar");
  ClickAt(70, 70);
  Look("line");
  window.Program().StopOperation();

  for (const char* command : {"mnuTextTT", "mnuTextSL", "mnuDeleteSmall", "mnuChangeLayer", "mnuPtAlong",
                              "mnuTranslate", "mnuRotate", "mnuMirror", "mnuScale", "mnuOffset"})
    Panel(command + 3, [&] { Command(command); });

  Panel("PostSel", [&] { window.ChoosePostProcessor(); });

  // The settings: each of its inner pages.
  window.ShowSettings();
  QTabWidget* pages = window.SettingsPanel().Pages();
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    Look("settings-" + pages->widget(i)->objectName().toStdString());
  }
  window.ToolWindow().HideNow();

  // Explode reports once it has run.
  Find<QToolButton>("sbtWinSel")->click();
  Command("mnuExplode");
  ClickAt(5, 5);
  ClickAt(55, 55);
  Panel("Explode", [] {});

  // The machining pages of each kind, on a chain; the contour's tab dialog.
  {
    auto chain = std::make_unique<TCatena>();
    for (const TPointXY& p : {TPointXY{10, 10}, TPointXY{50, 10}, TPointXY{50, 50}, TPointXY{10, 10}})
      AddVertex(*chain, StraightVertex(p));
    chain->Closed = true;
    chain->ID = context.Chains().ChainIDCounter.Next();
    context.Chains().WorkingChains.Add(std::move(chain));
  }
  for (std::uint8_t kind : {OpKind::Contour, OpKind::Pocket, OpKind::Drill, OpKind::FourAxis}) {
    const std::string name = "operation" + std::to_string(kind);
    Panel(name, [&] {
      window.CreateOperation(kind);
      if (kind == OpKind::Contour) {
        window.ShowTabDialog();
        if (window.TabDialog()) {
          Look("tabs", window.TabDialog());
          window.TabDialog()->hide();
        }
      }
    });
  }
  // The simulation page.
  Panel("simulate", [&] { window.SimulateProgramLines({"G0 X0 Y0 Z5", "G1 Z-1 F100", "G1 X10"}, "part.nc"); });
  // An opened drawing's placement.
  Panel("open", [&] {
    services.Answer(TMessageResult::No);  // the drawing made here is not saved
    window.OpenGeo(std::string(VORLAN_TEST_DATA_DIR) + "/files/entities_lf.dxf");
    // The hint of the placement ("... then press Apply or Done") is read whole at this size.
    auto* hint = window.findChild<TElidedLabel*>("StatusBarMess");
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->text().isEmpty());
    EXPECT_FALSE(hint->Elided()) << hint->text().toStdString();
  });

  // The dialogs, shown without waiting for them.
  for (QDialog* dialog :
       std::initializer_list<QDialog*>{&window.LayerDialog(), &window.GridDialog(), &window.CoordDialog()}) {
    dialog->show();
    Look("dialog-" + dialog->objectName().toStdString(), dialog);
    dialog->hide();
  }
  EXPECT_GT(Scenes, 30);
}

INSTANTIATE_TEST_SUITE_P(Themes, TextFit, ::testing::Values(1, 2), [](const ::testing::TestParamInfo<int>& theme) {
  return theme.param == 2 ? "Dark" : "Light";
});

}  // namespace
}  // namespace vorlan
