#pragma once
// The G-code editor's simulation dock: to start, play (a stop button while playing), step (F5), the
// speed, the limits of a played program, the 3D box, the current Z and the definition the program is
// read with. It drives the window's simulation player over the active tab's text; the played line is
// selected in the editor as it goes.
//
// The 3D view lives elsewhere: the "3D" box and the extents box only call the hooks below.

#include <QWidget>

#include <functional>
#include <string>

#include "nc/Simulatore2D.h"
#include "platform/LanguageKeys.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTableWidget;

namespace vorlan {

class TAppContext;
class TEditorView;
class TSimPlayer;

class TEditorSimDock : public QWidget {
  Q_OBJECT

 public:
  TEditorSimDock(TAppContext& context, TSimPlayer* player, QWidget* parent = nullptr);
  ~TEditorSimDock() override;

  // Opens a session on the editor's text (none: ends it). The layer lends its pen to the drawing.
  void Attach(TEditorView* editor, int layer);
  // Ends the session, stops play, hides the extents box.
  void Detach();
  TEditorView* Editor() const { return Edit; }
  bool Active() const;

  void PlayClick();
  void StepClick();
  void ToStartClick();
  void ToEndClick();
  void SetSpeed(int level);
  bool Playing() const;
  // "Estimated time" and the time of the text as it was when the session began or a play ended.
  QString TimeText() const;

  // The "3D" box and the limits button's extents box: shown or hidden, with the extents played.
  std::function<void(bool on)> On3D;
  std::function<void(bool shown, const TSimExtents& extents)> OnExtentsBox;
  // Read before each play: whether the warning for another dialect was shown for this program.
  bool DialectWarned = false;

  void Retranslate();

 private:
  void ShowLine(int line);
  void UpdateButtons();
  void UpdateLimits();
  // At once for a text of up to EstimateAtOpenLines lines, else only when asked (after a whole play).
  void UpdateTime(bool anyLength = false);
  std::string Text(LangKey key) const;

  TAppContext& Context;
  TSimPlayer* Player;
  TEditorView* Edit = nullptr;
  bool WasReadOnly = false;

  QLabel* SimFor = nullptr;
  QPushButton* ToStartButton = nullptr;
  QPushButton* PlayButton = nullptr;
  QPushButton* StepButton = nullptr;
  QPushButton* ToEndButton = nullptr;
  QPushButton* LimitsButton = nullptr;
  QSlider* Speed = nullptr;
  QCheckBox* Sim3d = nullptr;
  QLineEdit* CurrentZBox = nullptr;
  QTableWidget* Limits = nullptr;
  QLabel* TimeLabel = nullptr;
  QString PlayCaption;
};

}  // namespace vorlan
