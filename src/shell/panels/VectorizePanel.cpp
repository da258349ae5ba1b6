/*
 * Drives the vectorize sheet for the opened raster: threshold sliders and spin boxes rewrite the
 * working image and refresh it in the document, and speck removal edits that image and logs how
 * many pixels changed. Preview starts an external trace run that a timer polls every 100 ms. When
 * the run ends, FinishTrace turns its output into a preview container, drops small vectors and can
 * fit lines and arcs in the background; DrawPreview paints that preview after each redraw. Done
 * hands the preview to the document, Cancel stops a running trace or closes, and CleanUp cancels a
 * run and discards the previews. Run, RasterPreview and FilterPreview are the state these steps
 * share, and Filling keeps programmatic control changes from acting as user edits.
 */
#include "shell/panels/VectorizePanel.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

#include "files/OpenFile.h"
#include "interaction/QZViewport2D.h"
#include "model/BmpImage.h"
#include "model/Container2D.h"
#include "model/QZCmp2D.h"
#include "platform/Folders.h"
#include "platform/Language.h"
#include "platform/Progress.h"
#include "platform/UserServices.h"
#include "shell/main/AppContext.h"
#include "shell/main/BackgroundWork.h"
#include "shell/panels/NumberFilters.h"

namespace vorlan {

namespace {

// The same log line for a cancelled fit, whether in FinishTrace or in Done.
std::string ArcFilterCancelledText() {
  return "The arc filter was cancelled.";
}

// How often the tracer is looked at, and how many looks move the progress bar one step.
constexpr int PollMilliseconds = 100;
// At 100 ms per look, five looks move the bar one step every half second.
constexpr int TicksPerStep = 5;
// The largest speck the removal looks for, in pixels.
constexpr int MaxSpeckSize = 8;

// A spin box that takes a number above its limit as the limit, and says so, where a plain one would
// refuse the second digit and leave the first ("10" into a box up to 8 would stay "1").
class TClampingSpinBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  // Called with the typed number and the limit it became.
  std::function<void(long long typed, int limit)> OnClamped;

 protected:
  // A whole number above the maximum is Intermediate rather than Invalid, so typing can go on; any
  // other text gets the ordinary check.
  QValidator::State validate(QString& input, int& pos) const override {
    bool number = false;
    const long long typed = input.trimmed().toLongLong(&number);
    if (number && typed > maximum()) return QValidator::Intermediate;
    return QSpinBox::validate(input, pos);
  }
  // Runs when editing ends on an Intermediate text: a number above the maximum becomes the maximum
  // and OnClamped hears of it, e.g. 10 with maximum 8 leaves 8 and reports (10, 8).
  void fixup(QString& input) const override {
    bool number = false;
    const long long typed = input.trimmed().toLongLong(&number);
    if (number && typed > maximum()) {
      input = QString::number(maximum());
      if (OnClamped) OnClamped(typed, maximum());
      return;
    }
    QSpinBox::fixup(input);
  }
};

// How many pixels of the given ink were painted over between two versions of the working image.
std::uint32_t PixelsCleared(const TBmpImage& before, const TBmpImage& after, bool blackInk) {
  // Different sizes or a non-paletted image give 0, since the rows are compared index by index.
  if (before.Width() != after.Width() || before.Height() != after.Height() || !before.IsPaletted() ||
      !after.IsPaletted())
    return 0;
  std::uint32_t count = 0;
  for (int y = 0; y < before.Height(); ++y) {
    const std::uint8_t* was = before.IndexRow(y);
    const std::uint8_t* is = after.IndexRow(y);
    // An index below 128 counts as black, 128 and up as white; a pixel counts when it held the
    // chosen ink before and not after, e.g. black ink with 20 before and 200 after.
    for (int x = 0; x < before.Width(); ++x)
      if ((was[x] < 128) == blackInk && (is[x] < 128) != blackInk) ++count;
  }
  return count;
}

}  // namespace

TVectorizePanel::TVectorizePanel(TAppContext& context, TQZCmp2D& document, TQZViewport2D& view, TOpenedFile& opened,
                                 TProcessRunner& runner, QWidget* parent)
    : QWidget(parent), Context(context), Document(document), View(view), Opened(opened), Runner(runner) {
  setObjectName("tabVectorize");
  setWhatsThis("Help context 1020");

  // The thresholds.
  auto* thresholds = new QGridLayout;
  const char* sliderNames[3] = {"tbrRosso", "tbrVerde", "tbrBlu"};
  const char* spinNames[3] = {"sedRosso", "sedVerde", "sedBlu"};
  const char* labelNames[3] = {"lblRosso", "lblVerde", "lblBlu"};
  const char* labelTexts[3] = {"Red", "Green", "Blue"};
  // Starting values only; Start replaces them with the thresholds of the opened raster.
  const int defaults[3] = {128, 127, 126};
  for (int i = 0; i < 3; ++i) {
    ThresholdLabels[i] = new QLabel(labelTexts[i], this);
    ThresholdLabels[i]->setObjectName(labelNames[i]);
    Sliders[i] = new QSlider(Qt::Horizontal, this);
    Sliders[i]->setObjectName(sliderNames[i]);
    Sliders[i]->setRange(0, 255);
    Sliders[i]->setValue(defaults[i]);
    Spins[i] = new QSpinBox(this);
    Spins[i]->setObjectName(spinNames[i]);
    Spins[i]->setRange(0, 255);
    Spins[i]->setValue(defaults[i]);
    thresholds->addWidget(ThresholdLabels[i], i, 0);
    thresholds->addWidget(Sliders[i], i, 1);
    thresholds->addWidget(Spins[i], i, 2);
    // A slider change goes through SetThreshold, which updates the image.
    connect(Sliders[i], &QSlider::valueChanged, this, [this, i](int value) {
      if (!Filling) SetThreshold(i, value);
    });
    // A spin box moves its track bar, which applies.
    connect(Spins[i], qOverload<int>(&QSpinBox::valueChanged), this, [this, i](int value) {
      // The slider then emits valueChanged itself, so the change reaches SetThreshold once.
      if (!Filling) Sliders[i]->setValue(value);
    });
  }
  ViewOriginal = new QCheckBox("View Original", this);
  ViewOriginal->setObjectName("chkViewOriginal");
  connect(ViewOriginal, &QCheckBox::toggled, this, [this] {
    // Switching between the original and the thresholded image only refreshes what is shown.
    if (!Filling) RefreshShown();
  });

  // Specks.
  auto spin = [this](const char* name, int low, int high, int value) {
    auto* box = new QSpinBox(this);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(value);
    return box;
  };
  auto speckSpin = [this](const char* name) {
    auto* box = new TClampingSpinBox(this);
    box->setObjectName(name);
    box->setRange(1, MaxSpeckSize);
    box->setValue(1);
    box->setToolTip(QString("1 to %1 pixels").arg(MaxSpeckSize));
    // A clamped size is reported in the log and the status bar, see SpeckSizeClamped.
    box->OnClamped = [this](long long typed, int limit) { SpeckSizeClamped(typed, limit); };
    return box;
  };
  BlackSpots = speckSpin("sedSpotsNeri");
  WhiteSpots = speckSpin("sedSpotsBianchi");
  RemoveButton = new QPushButton("Remove specks", this);
  RemoveButton->setObjectName("sbtVec2a");
  UndoButton = new QPushButton("Undo removal", this);
  UndoButton->setObjectName("sbtVec2b");
  connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveSpecks(); });
  connect(UndoButton, &QPushButton::clicked, this, [this] { UndoSpecks(); });

  // The tracer.
  ErrorThreshold = new QDoubleSpinBox(this);
  ErrorThreshold->setObjectName("sedError_threshold");
  ErrorThreshold->setRange(0.0025, 100);
  ErrorThreshold->setSingleStep(0.5);
  ErrorThreshold->setDecimals(3);
  ErrorThreshold->setValue(0.1);
  FilterIterations = spin("sedFilter_iterations", 0, 5, 1);
  CornerThreshold = spin("sedCorner_threshold", 0, 180, 90);
  Centerline = new QCheckBox("Centerline:", this);
  Centerline->setObjectName("chkCenterline");
  RemoveBox = new QLineEdit("0.1", this);
  RemoveBox->setObjectName("txtVecRemove");
  AttachNumberKeys(*RemoveBox, TNumberKeys::Positive);
  FilterBox = new QCheckBox("Arc filter", this);
  FilterBox->setObjectName("chkVecFilter");
  FilterTol = new QLineEdit("0.1", this);
  FilterTol->setObjectName("txtVecFilterTol");
  FilterTol->setToolTip("How far a fitted line or arc may stray from the traced points (mm)");
  FilterMin = new QLineEdit("1", this);
  FilterMin->setObjectName("txtVecFilterMin");
  FilterMin->setToolTip("Smallest arc radius (mm); kept with the other two, the fitting does not use it");
  FilterMax = new QLineEdit("500", this);
  FilterMax->setObjectName("txtVecFilterMax");
  FilterMax->setToolTip("Largest arc radius (mm): a flatter arc becomes a straight line");
  for (QLineEdit* box : {FilterTol, FilterMin, FilterMax}) {
    AttachNumberKeys(*box, TNumberKeys::Positive);
    // The three fit numbers start disabled, like their captions, until the arc filter is checked.
    box->setEnabled(false);
  }

  LayerButton = new QPushButton("Vector on layer:", this);
  LayerButton->setObjectName("sbtVecOnLayer");
  connect(LayerButton, &QPushButton::clicked, this, [this] {
    if (OnChooseLayer) OnChooseLayer();
    // The caption is rewritten after the choice so it shows the document's current layer.
    ShowLayer();
  });
  PreviewButton = new QPushButton("Preview", this);
  PreviewButton->setObjectName("sbtPreviewVect");
  DoneButton = new QPushButton("Done", this);
  DoneButton->setObjectName("sbtVectDone");
  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setObjectName("sbtVectCancel");
  connect(PreviewButton, &QPushButton::clicked, this, [this] { Preview(); });
  connect(DoneButton, &QPushButton::clicked, this, [this] { Done(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelClicked(); });
  Progress = new QProgressBar(this);
  Progress->setObjectName("prgVect");
  Progress->setRange(0, 100);
  // The bar shows only while a trace runs (SetTracingControls).
  Progress->setVisible(false);
  ReportBox = new QPlainTextEdit(this);
  ReportBox->setObjectName("memVecReport");
  ReportBox->setReadOnly(true);

  auto label = [this](const char* name, const char* text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    return l;
  };
  auto* options = new QFormLayout;
  options->addRow(label("lblSpotsNeri", "Black spots size (pixels, 1-8):"), BlackSpots);
  options->addRow(label("lblSpotsBianchi", "White spots size (pixels, 1-8):"), WhiteSpots);
  auto* speckButtons = new QHBoxLayout;
  speckButtons->addWidget(RemoveButton);
  speckButtons->addWidget(UndoButton);
  options->addRow(speckButtons);
  options->addRow(label("lblError_threshold", "Error threshold:"), ErrorThreshold);
  options->addRow(label("lblFilter_iterations", "Filter iterations:"), FilterIterations);
  options->addRow(label("lblCorner_threshold", "Corner threshold:"), CornerThreshold);
  options->addRow(Centerline);
  options->addRow(label("lblVecRemove", "Remove vectors smaller than (pixel):"), RemoveBox);
  // The filter's three numbers, each under its caption; the captions follow the boxes' state.
  options->addRow(FilterBox);
  auto* filter = new QGridLayout;
  QLabel* filterLabels[3] = {label("lblVecFilterTol", "Tolerance:"), label("lblVecFilterMin", "Min. radius:"),
                             label("lblVecFilterMax", "Max. radius:")};
  QLineEdit* filterBoxes[3] = {FilterTol, FilterMin, FilterMax};
  for (int i = 0; i < 3; ++i) {
    filterLabels[i]->setBuddy(filterBoxes[i]);
    filterLabels[i]->setToolTip(filterBoxes[i]->toolTip());
    filterLabels[i]->setEnabled(false);
    filter->addWidget(filterLabels[i], 0, i);
    filter->addWidget(filterBoxes[i], 1, i);
  }
  options->addRow(filter);
  // The lambda keeps its own copy of the three label pointers, since the local array ends with the
  // constructor.
  connect(FilterBox, &QCheckBox::toggled, this, [this, filterLabels](bool on) {
    for (QLineEdit* box : {FilterTol, FilterMin, FilterMax}) box->setEnabled(on);
    for (QLabel* caption : filterLabels) caption->setEnabled(on);
  });
  auto* actions = new QHBoxLayout;
  actions->addWidget(LayerButton);
  actions->addStretch();
  actions->addWidget(PreviewButton);
  actions->addWidget(DoneButton);
  actions->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(thresholds);
  layout->addWidget(ViewOriginal);
  layout->addLayout(options);
  layout->addLayout(actions);
  layout->addWidget(Progress);
  layout->addWidget(ReportBox, 1);

  // Started by Preview and stopped when the run ends, fails or is cancelled.
  PollTimer = new QTimer(this);
  PollTimer->setInterval(PollMilliseconds);
  connect(PollTimer, &QTimer::timeout, this, [this] { Poll(); });
}

TVectorizePanel::~TVectorizePanel() = default;

void TVectorizePanel::Start() {
  // The report belongs to one image: a newly opened one starts with an empty log.
  const std::string image = Opened.CurrentFileName + "\n" + std::to_string(Opened.ShownRasterId);
  if (image != ReportImage) {
    ReportImage = image;
    ReportText.clear();
    ReportBox->clear();
  }
  // Filling stops the slider, spin box and check box handlers from applying thresholds while the
  // stored values are loaded.
  Filling = true;
  const TThresholds& t = Opened.Rasters.Thresholds;
  const int values[3] = {t.Red, t.Green, t.Blue};
  const bool colour = HasColourThresholds(Opened.Rasters.Original());
  for (int i = 0; i < 3; ++i) {
    Sliders[i]->setValue(values[i]);
    Spins[i]->setValue(values[i]);
    // A paletted image has the red threshold only, against its brightness.
    const bool shown = i == 0 || colour;
    Sliders[i]->setVisible(shown);
    Spins[i]->setVisible(shown);
    ThresholdLabels[i]->setVisible(shown);
  }
  // With only one threshold the first row is captioned Black instead of Red.
  ThresholdLabels[0]->setText(colour ? "Red" : "Black");
  ViewOriginal->setChecked(false);
  Filling = false;
  // Done waits for a finished trace; SetTracingControls(false) leaves it untouched.
  DoneButton->setEnabled(false);
  SetTracingControls(false);
  ShowLayer();
  RefreshShown();
}

void TVectorizePanel::ShowLayer() {
  std::string caption = Context.Language().LangToolWin("sbtVecOnLayer.Caption");
  // An empty language entry falls back to an English caption, followed by the layer number.
  if (caption.empty()) caption = "On layer";
  LayerButton->setText(QString::fromStdString(caption + " " + std::to_string(Document.CurrentLayer)));
}

void TVectorizePanel::SetThreshold(int channel, int value) {
  // The guard keeps the setValue calls below from coming back here through the two valueChanged
  // handlers.
  Filling = true;
  Sliders[channel]->setValue(value);
  Spins[channel]->setValue(value);
  // Unchecking View Original makes the new threshold visible at once.
  ViewOriginal->setChecked(false);
  Filling = false;
  // Channel 0 is red, 1 green, any other blue.
  TThresholds& t = Opened.Rasters.Thresholds;
  (channel == 0 ? t.Red : channel == 1 ? t.Green : t.Blue) = value;
  ThresholdsChanged();
}

void TVectorizePanel::ThresholdsChanged() {
  // Every threshold change and every undo of speck removal goes through here: ApplyThresholds on
  // the rasters, then the shown image is refreshed.
  Opened.Rasters.ApplyThresholds();
  RefreshShown();
}

void TVectorizePanel::RefreshShown() {
  Opened.RefreshShownRaster(Document, ViewOriginal->isChecked());
}

void TVectorizePanel::RemoveSpecks() {
  // A size still being typed counts as it will be taken.
  BlackSpots->interpretText();
  WhiteSpots->interpretText();
  Context.Services().SetBusy(true);
  // A copy of the working image before the removal, to count what changed.
  const TBmpImage before = Opened.Rasters.Work();
  Opened.Rasters.RemoveSpecks(BlackSpots->value(), WhiteSpots->value());
  // Counted separately: black pixels that became white, and white pixels that became black.
  const std::uint32_t black = PixelsCleared(before, Opened.Rasters.Work(), true);
  const std::uint32_t white = PixelsCleared(before, Opened.Rasters.Work(), false);
  RefreshShown();
  Context.Services().SetBusy(false);
  std::string format = Context.Language().LangToolWin("strVec3");
  if (format.empty()) format = "Specks removed: %d black and %d white pixels changed.";
  AddReport(ReportTime() + FormatCounts(format, {black, white}));
}

void TVectorizePanel::SpeckSizeClamped(long long typed, int limit) {
  std::string format = Context.Language().LangToolWin("strVec4");
  if (format.empty()) format = "Specks are at most %d pixels: %d was taken as %d.";
  // The typed number is capped at 99999 for the message; e.g. 12 into a box up to 8 fills the
  // format with 8, 12 and 8.
  const std::uint32_t shown = typed > 99999 ? 99999u : static_cast<std::uint32_t>(typed);
  const std::string line =
      FormatCounts(format, {static_cast<std::uint32_t>(limit), shown, static_cast<std::uint32_t>(limit)});
  AddReport(line);
  Context.Services().SetStatusText(line);
}

void TVectorizePanel::UndoSpecks() {
  // Undo repeats the step a threshold change takes: ApplyThresholds and a refresh.
  ThresholdsChanged();
}

void TVectorizePanel::AddReport(const std::string& line) {
  // Lines are joined with newlines, with none before the first; the box gets the same line.
  if (!ReportText.empty()) ReportText += "\n";
  ReportText += line;
  ReportBox->appendPlainText(QString::fromStdString(line));
}

void TVectorizePanel::Warn(const std::string& text) {
  const std::string caption = Context.Language().LangString(LangKey::WarningCaption);
  Context.Services().MessageBox(text, caption.empty() ? "Vorlan" : caption, TMessageIcon::Warning, TMessageButtons::Ok);
}

TFitRunner TVectorizePanel::FitInBackground() {
  // The callable lets VectFilter and PlaceTrace run their fitting through RunInBackground with
  // this panel and a fixed message.
  return [this](TProgress& progress, const std::function<void()>& work) {
    return RunInBackground(this, "Fitting lines and arcs...", progress, work);
  };
}

TVectFilterTexts TVectorizePanel::FilterTexts() const {
  return {FilterTol->text().toStdString(), FilterMin->text().toStdString(), FilterMax->text().toStdString()};
}

void TVectorizePanel::SetTracingControls(bool tracing) {
  Progress->setVisible(tracing);
  Progress->setValue(0);
  // Only Done is turned off when tracing starts; ending a trace leaves Done as it is, and each
  // caller enables it itself.
  PreviewButton->setEnabled(!tracing);
  RemoveButton->setEnabled(!tracing);
  UndoButton->setEnabled(!tracing);
  for (QSlider* slider : Sliders) slider->setEnabled(!tracing);
  for (QSpinBox* box : Spins) box->setEnabled(!tracing);
  if (tracing) DoneButton->setEnabled(false);
}

void TVectorizePanel::Preview() {
  // Ignored while a run is going or before a raster is loaded.
  if (Tracing() || !Opened.Rasters.Loaded()) return;
  // The small-vector limit is read before anything starts, so a bad number stops the preview with
  // a warning that shows the text.
  const auto limit = ParseNumberField(RemoveBox->text().toStdString());
  if (!limit) {
    std::string message = Context.Language().LangString(LangKey::InvalidNumber);
    Warn((message.empty() ? "A value is not a valid number." : message) + "\n" + RemoveBox->text().toStdString());
    return;
  }
  // Kept for FinishTrace, which applies it to the traced output.
  RemoveLimit = *limit;
  // The black foreground shows light grey under the preview.
  Opened.Rasters.Work().SetPalette(PreviewPalette());
  RefreshShown();
  AddReport(TraceStartedLine(Context.Language()));
  Context.Services().SetStatusText(Context.Language().LangString(LangKey::TracingPleaseWait));
  // Any earlier preview is dropped before the new run.
  RasterPreview.reset();
  FilterPreview.clear();
  TTracerSettings settings;
  settings.ErrorThreshold = ErrorThreshold->value();
  settings.FilterIterations = FilterIterations->value();
  settings.CornerThreshold = CornerThreshold->value();
  settings.Centerline = Centerline->isChecked();
  // Creating or starting the run may throw; the panel then stays out of tracing, shows the message
  // and enables Done.
  try {
    Run = std::make_unique<TTraceRun>(Runner, TracerPath(Context.ProgramFolder()), TempFolder());
    Run->Start(Opened.Rasters.Work(), settings, Context.Config(), Context.Language());
  } catch (const std::exception& e) {
    Run.reset();
    Warn(e.what());
    DoneButton->setEnabled(true);
    if (OnTraceEnded) OnTraceEnded();
    return;
  }
  // Ticks count polls for the progress bar; see Poll.
  Ticks = 0;
  SetTracingControls(true);
  PollTimer->start();
}

bool TVectorizePanel::Tracing() const {
  return Run && Run->Running();
}

void TVectorizePanel::Poll() {
  if (!Run) {
    PollTimer->stop();
    return;
  }
  bool ended = false;
  try {
    // A zero wait only checks the run, so the timer never blocks the interface.
    ended = Run->Poll(std::chrono::milliseconds(0));
  } catch (const ETraceError& e) {
    // A trace error ends the run the way a failed start does: the controls come back, and the
    // error goes to the log and into a warning box.
    PollTimer->stop();
    Run.reset();
    SetTracingControls(false);
    AddReport(ReportTime() + e.what());
    Warn(e.what());
    DoneButton->setEnabled(true);
    if (OnTraceEnded) OnTraceEnded();
    return;
  }
  if (!ended) {
    // The bar goes round 10, 20 ... 100, 0, 10 ...: a sign of life, not a measure.
    if (++Ticks % TicksPerStep == 0) {
      // e.g. 100 + 10 = 110, and 110 % 110 = 0, so the bar starts over.
      const int value = (Progress->value() + 10) % 110;
      Progress->setValue(value);
      Context.Services().SetProgress(value);
    }
    return;
  }
  PollTimer->stop();
  FinishTrace();
}

void TVectorizePanel::FinishTrace() {
  // Run is empty from here on, so Tracing() is false and Done, Cancel and CleanUp see no run while
  // the output is handled.
  std::unique_ptr<TTraceRun> run = std::move(Run);
  SetTracingControls(false);
  Context.Services().SetProgress(0);
  try {
    // TakeOutput may throw; a cancelled run is logged without a warning box, other errors with
    // one.
    RasterPreview = run->TakeOutput(Context.Language());
  } catch (const ETraceError& e) {
    run.reset();
    AddReport(ReportTime() + e.what());
    if (e.Kind != ETraceError::TKind::Cancelled) Warn(e.what());
    DoneButton->setEnabled(true);
    Context.Services().SetStatusText("");
    if (OnTraceEnded) OnTraceEnded();
    return;
  }
  run.reset();
  // Vectors below the limit read in Preview are removed, and the counts returned go to the log.
  const TTraceCounts counts = RemoveSmallVectors(*RasterPreview, RemoveLimit);
  AddReport(TraceCountsLine(Context.Language(), counts));
  // The preview is placed like the raster and put on the current layer before its extent is
  // computed.
  RasterPreview->SetModelMatrix(TraceMatrix(Opened.Placement));
  RasterPreview->Layer = Document.CurrentLayer;
  RasterPreview->UpdateExtent();
  View.Repaint();  // the preview is drawn at the end of every redraw
  if (FilterBox->isChecked()) {
    // The preview is out of the panel while the worker reads it: the redraws meanwhile leave it alone.
    std::unique_ptr<TContainer2D> fitting = std::move(RasterPreview);
    TVectFilterOutcome fitted =
        VectFilter(FilterTexts(), true, true, *fitting, Document, Context.Language(), FitInBackground());
    // The container comes back whatever the fit's outcome.
    RasterPreview = std::move(fitting);
    // Three outcomes: cancelled (logged, view redrawn), ran (its report logged and the fitted
    // pieces kept as FilterPreview) or refused (its message as a warning).
    if (fitted.Cancelled) {
      AddReport(ReportTime() + ArcFilterCancelledText());
      View.Repaint();
    } else if (fitted.Ran) {
      AddReport(fitted.ReportLine);
      FilterPreview = std::move(fitted.Preview);
    } else {
      Warn(fitted.Message);
    }
  }
  Context.Services().SetStatusText("");
  DoneButton->setEnabled(true);
  if (OnTraceEnded) OnTraceEnded();
}

void TVectorizePanel::CancelTrace() {
  if (!Run) return;
  // The cancel is followed at once by FinishTrace, which takes what the cancelled run gives back.
  Run->Cancel();
  PollTimer->stop();
  FinishTrace();
}

void TVectorizePanel::CancelClicked() {
  // Cancel during a run stops only the trace and the panel stays; otherwise the owner is asked to
  // close it.
  if (Run) {
    CancelTrace();
    return;
  }
  if (OnClose) OnClose();
}

void TVectorizePanel::Done() {
  if (Run) return;
  if (RasterPreview) {
    // PlaceTrace takes the preview; when nothing is placed it returns it in Unplaced, so the
    // preview survives a cancel or a refusal.
    TPlaceTraceOutcome placed = PlaceTrace(std::move(RasterPreview), Document, FilterBox->isChecked(), FilterTexts(),
                                           Context.Language(), FitInBackground());
    if (!placed.Placed) {
      RasterPreview = std::move(placed.Unplaced);
      if (placed.Cancelled) {
        AddReport(ReportTime() + ArcFilterCancelledText());
        return;
      }
      // The texts of the arc filter were refused: nothing is placed and the panel stays for a correction.
      Warn(placed.Message);
      return;
    }
    Document.RepaintViewports();
  }
  // With no preview Done just closes.
  if (OnClose) OnClose();
}

void TVectorizePanel::CleanUp() {
  // Here the run is cancelled and dropped without FinishTrace, so its output is never read.
  if (Run) {
    Run->Cancel();
    PollTimer->stop();
    Run.reset();
    SetTracingControls(false);
    Context.Services().SetProgress(0);
  }
  FilterPreview.clear();
  // The view is repainted only when a preview was on it.
  if (RasterPreview) {
    RasterPreview.reset();
    View.Repaint();
  }
}

void TVectorizePanel::DrawPreview() {
  // Nothing to draw without a preview or a drawing surface; this also skips the draw while the arc
  // filter holds the container.
  if (!RasterPreview || !View.Surface()) return;
  TCanvas& canvas = View.Surface()->OffscreenCanvas();
  const TRect2D clip = ScreenToRect2D(View.ClientRect());
  View.DrawObject2D(*RasterPreview, canvas, clip);
  // The arc filter's lines and arcs stay in their colours over every redraw (a zoom, a pan).
  DrawFilterPreview(FilterPreview, Document, [&](TObject2D& piece) { View.DrawObject2D(piece, canvas, clip); });
  // The preview goes onto the offscreen canvas, clipped to the client area, and reaches the screen
  // in one copy.
  View.Surface()->CopyToScreen();
}

}  // namespace vorlan
