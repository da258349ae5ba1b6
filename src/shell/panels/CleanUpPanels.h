#pragma once
// The tool window's pages of the clean-up commands: small entities ("twDelSmall": the size, Find,
// Delete and the report), move to layer ("twCaLayer": the list of the 256 layers, the current one
// chosen) and the explode report ("twExplode"). The layer page goes when its command ends; the other
// two stay until closed, so that their report can be read.

#include <string>

#include "editing/CleanUpCommands.h"
#include "shell/panels/ToolPanel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace vorlan {

class TLanguage;
class TQZCmp2D;
class TQZPrg2D;
class TToolWindow;
class TUndoRedo;

class TCleanUpPanels : public TToolPanel {
  Q_OBJECT

 public:
  // Adds the three sheets to the tool window and takes over the settings' callbacks.
  TCleanUpPanels(TCleanUpSettings& settings, TToolWindow& tools, TQZPrg2D& program, TQZCmp2D& drawing, TUndoRedo& undo,
                 const TLanguage& language, QObject* parent = nullptr);
  ~TCleanUpPanels() override;

  // Find (remove false) or Delete with the size typed in txtSmallX; a size that is not a number is
  // refused with a message and changes nothing. Marks what was found with points in the view.
  void RunSmallEntities(bool remove);

 private:
  void ShowLayerPage();

  TCleanUpSettings& Settings;
  TQZPrg2D& Program;
  TQZCmp2D& Drawing;
  TUndoRedo& Undo;
  const TLanguage& Language;
  QLineEdit* SmallSize = nullptr;
  QLabel* SmallReport = nullptr;
  QComboBox* LayerTo = nullptr;
  QLabel* ExplodeReportLabel = nullptr;
};

}  // namespace vorlan
