#pragma once
// The open panel of the tool window: what the opened file holds (the information tree) and where its
// geometry goes: the size it is scaled to (with or without keeping its ratio), a rotation for drawings,
// and the reference point that becomes the drawing origin (a corner, the centre, the drawing's own
// origin, typed or picked in the view). Apply places the geometry anew from what was read; Done places
// it and closes. The panel also serves images before they are vectorized.

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "files/OpenFile.h"
#include "model/Layer.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace vorlan {

class TAppContext;
class TQZCmp2D;

class TOpenPanel : public QWidget {
  Q_OBJECT

 public:
  TOpenPanel(TAppContext& context, TQZCmp2D& document, TOpenedFile& opened, QWidget* parent = nullptr);

  // Shows the opened file: its information and its placement as set up at opening.
  void Fill(const TOpenOutcome& outcome);
  // Apply: places the geometry with the panel's values. False (and nothing moves) while a field holds no
  // number; the user is told which.
  bool Apply();
  // Done: Apply, then the panel goes.
  void Done();
  // Select Pt.: the next left click in the view picks the reference point.
  bool PickArmed() const { return PickPending; }
  void DisarmPick() { PickPending = false; }
  void OriginPicked(const TPoint2D& point);

  std::function<void()> OnPlaced;  // the geometry moved: the view zooms to it
  std::function<void()> OnClose;   // Done

 private:
  void ShowOrigin();
  void ShowSizes();
  void Changed();
  void ColoursByNumber(bool on);
  void ReferenceChosen(int mode);

  TAppContext& Context;
  TQZCmp2D& Document;
  TOpenedFile& Opened;
  QGroupBox* InfoGroup = nullptr;
  QTreeWidget* InfoTree = nullptr;
  QLineEdit* WidthBox = nullptr;
  QLineEdit* HeightBox = nullptr;
  QLabel* WidthUnit = nullptr;
  QLabel* HeightUnit = nullptr;
  QCheckBox* KeepRatio = nullptr;
  QGroupBox* RotateGroup = nullptr;
  QLineEdit* RotateBox = nullptr;
  QRadioButton* DrawingOrigin = nullptr;
  std::array<QRadioButton*, 5> Corners{};  // Tag 1 to 5
  QLineEdit* OriginXBox = nullptr;
  QLineEdit* OriginYBox = nullptr;
  QPushButton* SetOrigin = nullptr;
  QCheckBox* ColoursBox = nullptr;
  QPushButton* ApplyButton = nullptr;
  QPushButton* DoneButton = nullptr;
  bool Filling = false;
  bool PickPending = false;
  std::optional<std::array<TColor, 256>> SavedColours;
};

}  // namespace vorlan
