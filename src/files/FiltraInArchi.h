#pragma once
// The arc filter of the vectorize command: it replaces the traced polylines by lines and arcs. In
// preview mode it draws them over the view (arcs red, lines yellow) and keeps nothing; in final mode it
// adds them to the drawing. Its parameters come from the vectorize panel's boxes as text and are checked
// before anything is fitted, drawn or added.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/ArcFit.h"
#include "model/Geometry2D.h"
#include "model/Object2D.h"
#include "platform/Canvas.h"

namespace vorlan {

class TProgress;

class TContainer2D;
class TGraphicObjList;
class TLanguage;
class TQZCmp2D;

// A polyline the filter fitted, with where it came from.
struct TFilteredPolyline {
  std::int32_t SourceId = 0;
  std::uint8_t SourceLayer = 0;
  TFittedPath Path;
};

// A line or arc the filter showed in preview mode, kept with its colour (yellow lines, red arcs) so a
// redrawn view can show it again.
struct TFilterPreviewPiece {
  std::unique_ptr<TObject2D> Entity;
  TColor Colour = 0;
};

// Draws the pieces in their colours with the current layer's pen (width 3) lent for the purpose; draw
// puts one entity on the screen. The pen is the same afterwards.
void DrawFilterPreview(const std::vector<TFilterPreviewPiece>& pieces, TQZCmp2D& document,
                       const std::function<void(TObject2D&)>& draw);

// Which box of the panel held a value the filter cannot work with.
enum class TArcFilterField { None, Tolerance, MinRadius, MaxRadius };

class TFiltraInArchi {
 public:
  explicit TFiltraInArchi(bool previewMode = true) : PreviewMode(previewMode) {}

  double Tolerance = 0.1;
  double MinRadius = 1;  // checked with the others; the fitting does not use it
  double MaxRadius = 500;
  bool PreviewMode = true;
  // The model matrix of the object set being filtered (a preview container's).
  TMatrix2D SourceMatrix = IdentityMatrix2D;
  std::vector<TFilteredPolyline> Contours;
  std::uint32_t PointTotal = 0;
  std::uint32_t ArcCount = 0;
  std::uint32_t LineCount = 0;
  // Final mode: each line and arc goes on the layer of its polyline instead of the current layer.
  bool KeepSourceLayers = false;
  // Preview mode: what was drawn, for the redraws that follow.
  std::vector<TFilterPreviewPiece> PreviewPieces;
  // Looked at between polylines while fitting: once cancelled, Fit raises ECancelled.
  TProgress* Progress = nullptr;

  // Reads the texts of the tolerance, minimum and maximum radius boxes ("." as the decimal point,
  // blanks around the number allowed). The tolerance must be above 0, the minimum radius 0 or more, the
  // maximum radius above 0 and not below the minimum. Anything else is refused: the answer is false,
  // RefusedField and Refusal say which box and why, and the filter is left as it was.
  bool SetParameters(const std::string& tolerance, const std::string& minRadius, const std::string& maxRadius);
  TArcFilterField RefusedField() const { return Refused; }
  const std::string& Refusal() const { return RefusalText; }

  // Fits every visible polyline of the list that lies on a visible layer of the document (its points
  // through its own transform and then SourceMatrix), then draws the result on the document's views
  // (preview mode) or adds it to the document (final mode). The current layer's pen is the same
  // afterwards.
  void Run(TGraphicObjList& objects, TQZCmp2D& document);
  // Run in its two halves: the fitting, which only reads the list and the document's layers (a worker
  // may do it while nothing changes them), and drawing or adding what it made.
  void Fit(TGraphicObjList& objects, const TQZCmp2D& document);
  void Emit(TQZCmp2D& document);

  // frmToolWin/strFilter1 with the arc and line counts.
  std::string ReportText(const TLanguage& language) const;

 private:
  TArcFilterField Refused = TArcFilterField::None;
  std::string RefusalText;
};

// The texts of the vectorize panel's arc filter boxes, with the panel's defaults.
struct TVectFilterTexts {
  std::string Tolerance = "0.1";
  std::string MinRadius = "1";
  std::string MaxRadius = "500";
};

struct TVectFilterOutcome {
  bool Ran = false;
  bool Cancelled = false;  // the fitting was cancelled: nothing was drawn, added or reported
  std::string Message;     // when refused: the text of the warning box (caption String/450)
  std::string ReportLine;  // strFilter1 with the counts, when a report was asked for
  std::uint32_t ArcCount = 0;
  std::uint32_t LineCount = 0;
  std::vector<TFilterPreviewPiece> Preview;  // preview mode: the lines and arcs shown
};

// The arc filter as the vectorize panel runs it on its preview container: Preview in preview mode with a
// report line, Done in final mode. Texts the filter refuses change nothing: nothing is drawn, added or
// reported, and the outcome carries the message for the user.
//
// fit, when given, runs the fitting (which only reads the preview and the document's layers) its own way,
// on a worker of the window with a progress dialog: it calls work, handing it progress, and answers
// false when the user cancelled.
using TFitRunner = std::function<bool(TProgress& progress, const std::function<void()>& work)>;
TVectFilterOutcome VectFilter(const TVectFilterTexts& texts, bool previewMode, bool report, TContainer2D& preview,
                              TQZCmp2D& document, const TLanguage& language, const TFitRunner& fit = {});

}  // namespace vorlan
