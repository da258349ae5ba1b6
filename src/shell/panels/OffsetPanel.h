#pragma once
// The tool window's offset panel ("twOffset"): the distance, copy or move, the button that flips the
// side, and OK. It drives the running offset command's working object: a new distance or a flip shows
// the preview again, OK commits it and closes the panel. Closing the panel any other way discards the
// command and its preview.

#include "editing/Offset.h"
#include "shell/panels/ToolPanel.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vorlan {

class TQZPrg2D;
class TToolWindow;

class TOffsetPanel : public TToolPanel {
  Q_OBJECT

 public:
  // Adds the sheet to the tool window and takes over the settings' panel callback.
  TOffsetPanel(TOffsetSettings& settings, TToolWindow& tools, TQZPrg2D& program, QObject* parent = nullptr);
  ~TOffsetPanel() override;

  void Show();

 private:
  void DistanceChanged(const QString& text);
  void Commit();

  TOffsetSettings& Settings;
  TQZPrg2D& Program;
  QLineEdit* Distance = nullptr;
  QRadioButton* Copy = nullptr;
  QRadioButton* Move = nullptr;
};

}  // namespace vorlan
