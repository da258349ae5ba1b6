#pragma once
// The settings panel of the tool window: the general page (unit, tolerances, curve precision,
// language, machining), the colours page (background, default layer colour, grid, skin, hints), the
// toolbars page (which toolbars show, images only or with text) and the editor page (the external
// editor for posted programs). The controls of the settings are made from the settings table, one per
// row that names a kind of control, and show and change the row's field. Every change applies at once
// and goes into the configuration, which is written at exit. A number box that holds no number keeps its
// value and refuses OK with a message that names it.

#include <QWidget>

#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QTabWidget;

namespace vorlan {

class TAppContext;
struct TSetting;

class TSettingsPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TSettingsPanel(TAppContext& context, QWidget* parent = nullptr);

  // What the window does when a setting changes.
  std::function<void()> OnViewChanged;                          // unit, colours: redraw with the configuration
  std::function<void(const std::string& name)> OnLanguage;      // the language file was switched
  std::function<void(int toolbar, bool shown)> OnToolbarShown;  // 0 File .. 3 Edit, 4 tree window, 5 recent
  std::function<void(bool imagesOnly)> OnToolbarStyle;
  std::function<void(const std::string& skin)> OnSkin;
  // The "Theme" setting changed (System, Light, Dark).
  std::function<void(int theme)> OnTheme;
  std::function<void(bool shown)> OnHints;
  std::function<void()> OnClose;             // OK: the panel goes (the values are applied already)
  std::function<void(bool on)> OnMachining;  // the machining part was switched on or off

  // Shows the configuration in the controls.
  void Fill(bool afterReset = false);
  // The Reset button: colours, tolerances shown anew, curve precision, external editor, toolbars.
  void Reset();
  // The OK button: refused (false) while a number box holds no number.
  bool Ok();

  QTabWidget* Pages() const { return PageTabs; }

 protected:
  // Enter is OK.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The control of a row of the settings table, with its label, on its page.
  void AddControl(const TSetting& setting, QWidget* page, QFormLayout* form);
  // A setting changed on the panel: what follows from it.
  void Changed(const TSetting& setting);

  TAppContext& Context;
  QTabWidget* PageTabs = nullptr;
  QCheckBox* Hints = nullptr;
  QCheckBox* ToolbarBoxes[6] = {};
  // The number boxes with the object names of their labels, in the order OK checks them.
  std::vector<std::pair<QLineEdit*, QString>> NumberBoxes;
  bool Filling = false;
};

}  // namespace vorlan
