#pragma once
// The grid dialog: the grid steps and subdivisions of the view, the snap steps of the interaction
// program (each X/Y pair linked by a box that copies one into the other), the grid shown and snapping to
// the grid. Every change applies at once; OK keeps the steps in the configuration, Cancel gives the
// steps back from it (what was chosen for showing the grid and for snapping stays, as it was applied).

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;

namespace vorlan {

class TAppConfig;
class TQZPrg2D;
class TQZViewport2D;
class TUserServices;

class TGridDialog : public QDialog {
  Q_OBJECT

 public:
  TGridDialog(TAppConfig& config, TQZViewport2D& view, TQZPrg2D& program, TUserServices& services,
              QWidget* parent = nullptr);

  // The main window's grid button (shows the grid) and the snap-to-grid switch (TSetGrid).
  std::function<void(bool)> OnShowGrid;
  std::function<void(bool)> OnSnapToGrid;

  // Fills the boxes from the configuration; exec() calls it.
  void Load();
  int exec() override;
  void done(int result) override;

  QComboBox* StepX() const { return Boxes[0]; }
  QComboBox* StepY() const { return Boxes[1]; }
  QComboBox* SubX() const { return Boxes[2]; }
  QComboBox* SubY() const { return Boxes[3]; }
  QComboBox* SnapX() const { return Boxes[4]; }
  QComboBox* SnapY() const { return Boxes[5]; }
  QCheckBox* LinkSteps() const { return Links[0]; }
  QCheckBox* ShowGridBox() const { return ShowGrid; }
  QCheckBox* SnapToGridBox() const { return SnapToGrid; }

 private:
  void Apply(int box, const QString& text);

  TAppConfig& Config;
  TQZViewport2D& View;
  TQZPrg2D& Program;
  TUserServices& Services;
  QComboBox* Boxes[6] = {};
  QCheckBox* Links[3] = {};
  QCheckBox* ShowGrid = nullptr;
  QCheckBox* SnapToGrid = nullptr;
  bool Loading = false;
};

}  // namespace vorlan
