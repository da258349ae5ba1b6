#pragma once
// The settings panel of the tool window: the general page (unit, tolerances, curve precision,
// language), the colours page (background, default layer colour, grid, skin, hints) and the toolbars
// page (which toolbars show, images only or with text); an editor page exists but stays hidden. Every
// change applies at once and goes into the configuration, which is written at exit. A number box that
// holds no number keeps its value and refuses OK with a message that names it.

#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace vorlan {

class TAppContext;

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
  void NumberChanged(QLineEdit* box, const std::function<void(double)>& apply);

  TAppContext& Context;
  QTabWidget* PageTabs = nullptr;
  QComboBox* Units = nullptr;
  QLineEdit* SystemTolBox = nullptr;
  QLineEdit* ChainTolBox = nullptr;
  QLineEdit* SimulTolBox = nullptr;
  QLineEdit* MaxCurveSegBox = nullptr;
  QComboBox* Languages = nullptr;
  QComboBox* Background = nullptr;
  QComboBox* DefLayers = nullptr;
  QComboBox* GridColour = nullptr;
  QComboBox* Skins = nullptr;
  QCheckBox* Hints = nullptr;
  QCheckBox* ToolbarBoxes[6] = {};
  QRadioButton* StyleImages = nullptr;
  QRadioButton* StyleText = nullptr;
  QCheckBox* UseExtEditor = nullptr;
  QCheckBox* MachiningBox = nullptr;
  bool Filling = false;
};

}  // namespace vorlan
