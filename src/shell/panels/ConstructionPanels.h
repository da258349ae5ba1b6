#pragma once
// The tool window's points-along page ("twPtAlong"): a button to pick the chain, the number of points,
// the spacing (Enter in it works out the number), the chain's length, and whether points, holes of a
// given radius or both are made. Every change previews the points in red on the view; OK adds them
// with one undo step and closes the page, Cancel clears the working chains and closes it.

#include "editing/PointPatterns.h"
#include "shell/panels/ToolPanel.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vorlan {

struct TChainContext;
class TQZPrg2D;
class TToolWindow;
class TAppConfig;

class TPointsAlongPanel : public TToolPanel {
  Q_OBJECT

 public:
  // Adds the sheet to the tool window and takes over the settings' page hook.
  TPointsAlongPanel(TPointsAlongSettings& settings, TChainContext& chains, TToolWindow& tools, TQZPrg2D& program,
                    const TAppConfig& config, QObject* parent = nullptr);
  ~TPointsAlongPanel() override;

  void Show();
  // Reads the fields into the settings and draws the points of the working chains; false (and nothing
  // drawn) while the number or the diameter field is empty or not a number.
  bool Preview();

 private:
  bool ReadFields();
  void ChainPicked();
  void SpacingEntered();
  void Accept();
  void Cancel();

  TPointsAlongSettings& Settings;
  TChainContext& Chains;
  TQZPrg2D& Program;
  const TAppConfig& Config;
  QWidget* Sheet = nullptr;
  QPushButton* PickButton = nullptr;
  QLineEdit* Count = nullptr;
  QLineEdit* Spacing = nullptr;
  QLineEdit* Length = nullptr;
  QCheckBox* MakePoints = nullptr;
  QCheckBox* MakeHoles = nullptr;
  QLineEdit* HoleDiameter = nullptr;
  QPushButton* Ok = nullptr;
  QPushButton* CancelButton = nullptr;
  double ChainLength = 0;
};

}  // namespace vorlan
