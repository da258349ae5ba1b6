#pragma once
// The pages of a machining operation in the tool window: the chain page ("tabChain": the chain buttons,
// the start scroll bar, the compensation and lead-in/lead-out boxes), the point-chain page
// ("tabChainPt": point chains, drilling order, the diameter mask), and one page for each kind of
// operation: contour ("tabContour"), pocket ("tabPocket"), drill ("tabDrill") and four-axis
// ("tabCamma"). EditParams shows an operation on them (its tool on the tool page, its chains as the
// working chains) and opens the tool window with the pages of its kind. The boxes follow the page rules
// as the user changes them; the height boxes of the contour and pocket pages run the depth-pass
// calculator while the user types.

#include <QObject>
#include <QPixmap>

#include <cstdint>
#include <functional>
#include <string>

#include "display/ChainDisplay.h"
#include "editing/CommandIds.h"
#include "platform/LanguageKeys.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QWidget;

namespace vorlan {

class TAppContext;

// The pictures of the tool window's image list: the help pictures of the height boxes (0 feed plane,
// 1 top of the part, 2 depth, 3 depth per pass, 7 the whole depth at once) and of the tabs (9 a full
// tab, 10 a partial tab).
QPixmap HelpPixmap(int image);
class TOpManagerField;
class TToolPage;
class TToolWindow;
struct TParametriOperazione;

class TOperationPages : public QObject {
  Q_OBJECT

 public:
  TOperationPages(TAppContext& context, TToolWindow& toolWindow, TToolPage& toolPage);

  // Opens op for editing: marks it accepted, shows its parameters, makes copies of its chains the
  // working chains and shows the tool window with the pages of its kind, the tool page first.
  void EditParams(TOpManagerField& op);
  // Puts the parameters on the pages for an operation of the kind.
  void ShowParams(const TParametriOperazione& params, std::uint8_t kind);
  // The inverse of ShowParams: the pages of the kind back into params, field by field as ShowParams
  // shows them. A box that does not hold a number is named in a warning and params stay as they were
  // (false).
  bool ReadParams(TParametriOperazione& params, std::uint8_t kind);
  // The depth-pass calculator on the shown operation with the boxes' texts, as on opening the page.
  void RunPassCalculator();
  // The operation the pages show, or none.
  TOpManagerField* Shown() const { return Operation; }
  // Forgets the operation (it is being deleted).
  void Forget(const TOpManagerField* op);

  // Run a chain command of the command table (the chain buttons).
  std::function<void(CommandId commandId)> RunCommand;
  // Shows the working chains again (after a change of the compensation side).
  std::function<void(const TChainDisplayOptions&)> RefreshChains;
  // The chain-page scroll bar moved; the drilling-order buttons (1 to 4) were toggled.
  std::function<void(int position)> OnStartScroll;
  std::function<void(int button, bool on)> OnDrillOrder;
  // Whether the post-processor cuts the whole depth in one pass (Omit_Z or LPJ_Post), and whether it is
  // of the LPJ kind (its own help picture).
  std::function<bool()> CutsInOnePass = [] { return false; };
  std::function<bool()> LpjPost = [] { return false; };

  // The calculate button of an operation page, and the accept button beside it.
  std::function<void()> OnCalculate;
  std::function<void()> OnAccept;
  // sbtCncTab: the tab dialog.
  std::function<void()> OnTabs;

  // The chain page's info line for the working chains.
  void UpdateChainInfo();
  // The start scroll bar as the chain context says.
  void SyncStartScroll();
  // The display options of the chain page (compensation side).
  TChainDisplayOptions Display(bool markers) const;

  // The pages, for the tool window.
  QWidget* ChainPage = nullptr;
  QWidget* ChainPointPage = nullptr;
  QWidget* ContourPage = nullptr;
  QWidget* PocketPage = nullptr;
  QWidget* DrillPage = nullptr;
  QWidget* CammaPage = nullptr;
  QWidget* VCarvePage = nullptr;
  QWidget* LaserPage = nullptr;  // "tabLaser": the three laser kinds

  // The V-carve page's own values: the V-bit's flat tip into op.Params.Tool, the floor's clear tool and
  // the pruning into op.VCarve. A box that holds no number gets a message and changes nothing.
  bool ReadVCarve(TOpManagerField& op);
  // The laser page into op.Laser and the beam's speed and air assist into op.Params.Tool. A box that
  // holds no number, or values a laser cannot use, get a message and change nothing.
  bool ReadLaser(TOpManagerField& op);

 protected:
  // Entering a height box of the contour page shows its help picture.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The number in a box; a bad one is said once and clears ok.
  double ReadNumberBox(const QLineEdit* box, bool& ok);
  void BuildChainPage();
  void BuildChainPointPage();
  void BuildContourPage();
  void BuildPocketPage();
  void BuildDrillPage();
  void BuildCammaPage();
  void BuildVCarvePage();
  void ShowVCarve(const TOpManagerField& op);
  void BuildLaserPage();
  void ShowLaser(const TOpManagerField& op);

  // The calculate button with the accept button beside it.
  QWidget* CalculateButtons(QWidget* page, const char* calculateName, const char* acceptName);

  void CompensationSideRule();
  void RoughCutsRule();
  void FinishCutsRule();
  void MethodRule();
  void PocketTypeRule();
  void CycleRule();
  void MaskChanged();
  // A height box of the contour (pocket false) or pocket page changed.
  void HeightChanged(bool pocket, int box);
  // A V-bit's line width typed: the depth at which the V is that wide.
  void LineWidthChanged();
  void ShowPassLabels(bool pocket);
  void ShowHelpPicture(int image);
  QString Length(double value) const;
  std::string Message(LangKey key) const;

  TAppContext& Context;
  TToolWindow& ToolWin;
  TToolPage& ToolPg;
  TOpManagerField* Operation = nullptr;
  bool Filling = false;  // the boxes are being filled: their change handlers stay quiet

  // Chain page.
  QScrollBar* StartScroll = nullptr;
  QLabel* ChainInfo = nullptr;
  QCheckBox* LayerPriority = nullptr;
  QComboBox* CCDir = nullptr;
  QLineEdit* CCOffset = nullptr;
  QComboBox* LeadIn = nullptr;
  QLineEdit* LeadInSize = nullptr;
  QComboBox* LeadOut = nullptr;
  QLineEdit* LeadOutSize = nullptr;
  QCheckBox* InOutMid = nullptr;
  QLabel* LeadInLabel = nullptr;
  QLabel* LeadOutLabel = nullptr;
  // Point-chain page.
  QLabel* ChainPtInfo = nullptr;
  QCheckBox* MaskArcs = nullptr;
  QLineEdit* MaskDia = nullptr;
  QLineEdit* MaskTol = nullptr;
  // Contour page.
  QLineEdit* ConBoxes[5] = {};  // feed plane, top, depth, increment, stock
  QLineEdit* LineWidthBox = nullptr;
  QLabel* LineWidthInfo = nullptr;
  QSpinBox* ConRoughCuts = nullptr;
  QLineEdit* ConRoughSize = nullptr;
  QSpinBox* ConFinishCuts = nullptr;
  QLineEdit* ConFinishSize = nullptr;
  QLabel* ConRoughLabel = nullptr;
  QLabel* ConFinishLabel = nullptr;
  QComboBox* DepthCutOrder = nullptr;
  QLabel* DepthCutOrderLabel = nullptr;
  QComboBox* Method = nullptr;
  QComboBox* CutRules = nullptr;
  QCheckBox* MakeTab = nullptr;
  QCheckBox* KeepDownCheck = nullptr;
  QLineEdit* KeepDownBox = nullptr;
  QPushButton* CncTab = nullptr;
  QLabel* ConPass[2] = {};
  QLabel* HelpPicture = nullptr;
  int RememberedDepthCutOrder = 0;
  // V-carve page.
  QLineEdit* VcBoxes[3] = {};  // feed plane, top, deepest Z
  QLineEdit* VcFlat = nullptr;
  QLineEdit* VcPrune = nullptr;
  QCheckBox* VcClear = nullptr;
  QLineEdit* VcClearDia = nullptr;
  QSpinBox* VcClearNumber = nullptr;
  QLineEdit* VcClearPass = nullptr;
  QLineEdit* VcStepOver = nullptr;
  // Laser page.
  QLineEdit* LaPower = nullptr;
  QLineEdit* LaMinPower = nullptr;
  QLineEdit* LaSpeed = nullptr;
  QSpinBox* LaPasses = nullptr;
  QCheckBox* LaAir = nullptr;
  QCheckBox* LaFocus = nullptr;
  QLineEdit* LaFocusZ = nullptr;
  QLineEdit* LaInterval = nullptr;
  QLineEdit* LaAngle = nullptr;
  QLineEdit* LaKerf = nullptr;
  QLineEdit* LaOverscan = nullptr;
  QComboBox* LaDither = nullptr;
  QSpinBox* LaImage = nullptr;

  // Pocket page.
  QLineEdit* PocBoxes[5] = {};
  QSpinBox* PocFinishCuts = nullptr;
  QLineEdit* PocFinishSize = nullptr;
  QLineEdit* PocStepOver = nullptr;
  QCheckBox* PocSpiralInOut = nullptr;
  QLineEdit* AngZigZag = nullptr;
  QLabel* AngZigZagLabel = nullptr;
  QComboBox* PocType = nullptr;
  QLabel* PocPass[2] = {};
  // Drill page.
  QLineEdit* DriBoxes[4] = {};  // feed plane, top, depth, increment
  QLineEdit* DriPitch = nullptr;
  QLabel* DriIncLabel = nullptr;
  QComboBox* Cycle = nullptr;
  QLabel* DriAngleLabel = nullptr;
  QLineEdit* DriAngle = nullptr;
  // Entry group of the chain page (contours and pockets).
  QComboBox* Entry = nullptr;
  QLineEdit* RampAngle = nullptr;
  QLineEdit* HelixPercent = nullptr;
};

}  // namespace vorlan
