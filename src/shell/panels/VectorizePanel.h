#pragma once
// The vectorize panel of the tool window: the colour thresholds that make the opened image black and
// white (shown live in the drawing), speck removal and its undo, the tracer's options, Preview, which
// runs the tracer in the background with a progress bar and a Cancel button while the window stays
// usable, the report, and Done, which puts the traced outlines on the chosen layer (through the arc
// filter when it is ticked).

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/FiltraInArchi.h"
#include "files/Vectorize.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;

namespace vorlan {

class TAppContext;
class TContainer2D;
class TProcessRunner;
class TQZCmp2D;
class TQZViewport2D;
struct TOpenedFile;

class TVectorizePanel : public QWidget {
  Q_OBJECT

 public:
  TVectorizePanel(TAppContext& context, TQZCmp2D& document, TQZViewport2D& view, TOpenedFile& opened,
                  TProcessRunner& runner, QWidget* parent = nullptr);
  ~TVectorizePanel() override;

  // The Vectorize command: the controls from the opened image, the working image shown, Done off.
  void Start();
  void SetThreshold(int channel, int value);  // 0 red, 1 green, 2 blue: as moving the track bar
  void RemoveSpecks();
  void UndoSpecks();
  // Starts the tracer; the preview follows when it ends.
  void Preview();
  bool Tracing() const;
  // Ends a running trace at once; nothing is imported.
  void CancelTrace();
  void Done();
  // Cancel: ends a running trace, or else closes the panel.
  void CancelClicked();
  // What closing the panel does in any way: a running trace ends, the preview goes.
  void CleanUp();
  // The layer the result goes on, shown on its button.
  void ShowLayer();

  TContainer2D* PreviewContainer() const { return RasterPreview.get(); }
  // The arc filter's preview lines and arcs, drawn again after every redraw.
  const std::vector<TFilterPreviewPiece>& FilterPreviewPieces() const { return FilterPreview; }
  const std::string& Report() const { return ReportText; }
  // Draws the preview over a redrawn view (installed as the view's end-of-redraw step).
  void DrawPreview();

  std::function<void()> OnClose;
  std::function<void()> OnChooseLayer;
  // The trace ended (with a preview or without): for tests and the status bar.
  std::function<void()> OnTraceEnded;

 private:
  void ThresholdsChanged();
  // A speck size above the limit was typed and taken as the limit: the user is told.
  void SpeckSizeClamped(long long typed, int limit);
  void RefreshShown();
  void Poll();
  void FinishTrace();
  void AddReport(const std::string& line);
  void Warn(const std::string& text);
  void SetTracingControls(bool tracing);
  TVectFilterTexts FilterTexts() const;
  // The arc filter fits on a worker, with the progress dialog and Cancel.
  TFitRunner FitInBackground();

  TAppContext& Context;
  TQZCmp2D& Document;
  TQZViewport2D& View;
  TOpenedFile& Opened;
  TProcessRunner& Runner;
  QSlider* Sliders[3] = {};
  QSpinBox* Spins[3] = {};
  QLabel* ThresholdLabels[3] = {};
  QCheckBox* ViewOriginal = nullptr;
  QSpinBox* BlackSpots = nullptr;
  QSpinBox* WhiteSpots = nullptr;
  QPushButton* RemoveButton = nullptr;
  QPushButton* UndoButton = nullptr;
  QDoubleSpinBox* ErrorThreshold = nullptr;
  QSpinBox* FilterIterations = nullptr;
  QSpinBox* CornerThreshold = nullptr;
  QCheckBox* Centerline = nullptr;
  QLineEdit* RemoveBox = nullptr;
  QCheckBox* FilterBox = nullptr;
  QLineEdit* FilterTol = nullptr;
  QLineEdit* FilterMin = nullptr;
  QLineEdit* FilterMax = nullptr;
  QPushButton* LayerButton = nullptr;
  QPushButton* PreviewButton = nullptr;
  QPushButton* DoneButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QProgressBar* Progress = nullptr;
  QPlainTextEdit* ReportBox = nullptr;
  QTimer* PollTimer = nullptr;
  std::unique_ptr<TTraceRun> Run;
  std::unique_ptr<TContainer2D> RasterPreview;
  std::vector<TFilterPreviewPiece> FilterPreview;
  double RemoveLimit = 0.1;
  int Ticks = 0;
  bool Filling = false;
  std::string ReportText;
  // The image the report is about (its file and its raster in the drawing).
  std::string ReportImage;
};

}  // namespace vorlan
