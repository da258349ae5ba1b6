#pragma once
// The tool window's panels of the transform commands: move ("twTrans"), rotate ("twRotate"), mirror
// ("twMirror") and scale ("twScale"). Each sets the transform settings the running command reads: move
// or copy and the number of copies, the mirror axis, uniform or not, and the typed displacement, angle
// or factors. A typed value is sent to the command at once (user events 6, 4 and 5), unless the mouse
// is over the view, where the cursor sets the transform; the fields show what the cursor gives. OK
// accepts the transform (Done). The panel goes when the command ends, however it ends.

#include <functional>

#include "editing/Transforms.h"
#include "shell/panels/ToolPanel.h"

class QLineEdit;
class QListWidget;
class QRadioButton;
class QWidget;

namespace vorlan {

class TAppConfig;
class TQZPrg2D;
class TToolWindow;

class TTransformPanels : public TToolPanel {
  Q_OBJECT

 public:
  // Adds the four sheets to the tool window and takes over the settings' panel callbacks.
  TTransformPanels(TTransformSettings& settings, TToolWindow& tools, TQZPrg2D& program, QWidget& view,
                   const TAppConfig& config, QObject* parent = nullptr);
  ~TTransformPanels() override;

  // Shows the panel of the kind with the settings in its fields.
  void Show(TTransformKind kind);
  // Whether the mouse is over the drawing view: typed values then wait. Tests may replace it.
  std::function<bool()> MouseOverView;

 private:
  void BuildMove();
  void BuildRotate();
  void BuildMirror();
  void BuildScale();
  // Move or copy, and the number of copies, for the sheet's controls.
  void AddCopyControls(QWidget* sheet, const char* moveName, const char* copyName, const char* repeatName,
                       const char* repeatLabel);
  QLineEdit* NumberBox(QWidget* sheet, const char* name, const char* label, bool integer);
  void AddOk(QWidget* sheet, const char* name);
  // Puts the settings into every panel's controls.
  void Fill();
  // A typed value: into the settings, and to the command when the mouse is elsewhere.
  void Typed(QLineEdit* box, double& value, UserCode userEvent);
  void SetShown(QLineEdit* box, double value);

  TTransformSettings& Settings;
  TQZPrg2D& Program;
  const TAppConfig& Config;
  bool Filling = false;
  QLineEdit* TransDx = nullptr;
  QLineEdit* TransDy = nullptr;
  QLineEdit* RotateAngle = nullptr;
  QLineEdit* ScaleX = nullptr;
  QLineEdit* ScaleY = nullptr;
  QListWidget* MirrorAxis = nullptr;
  QRadioButton* Uniform = nullptr;
  QRadioButton* NonUniform = nullptr;
  std::vector<QLineEdit*> Repeats;
  std::vector<std::pair<QRadioButton*, QRadioButton*>> MoveCopy;
};

}  // namespace vorlan
