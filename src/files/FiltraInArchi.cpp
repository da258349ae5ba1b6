/*
 * Replaces polylines with chains of fitted lines and arcs. SetParameters checks the three typed
 * values and must succeed first. Fit then places each visible polyline on a visible layer by its
 * own matrix and SourceMatrix, and stores the TArcFitter result as a contour. Emit turns each
 * contour into TLine2D and TArco2D objects, which are either drawn as a coloured preview or added
 * to the document. VectFilter runs these steps in order, optionally with a progress runner whose
 * false return skips the emitting, and reports the counts.
 */
#include "files/FiltraInArchi.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "platform/Language.h"
#include "platform/Progress.h"

namespace vorlan {

namespace {

// A decimal number with "." as the point, blanks around it allowed, nothing else.
bool ParseNumber(const std::string& text, double& value) {
  // Leading and trailing blanks are cut. std::from_chars takes no leading '+', and inf or nan fail
  // the finiteness test; on any failure the value is left untouched.
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const std::size_t last = text.find_last_not_of(" \t") + 1;
  const char* end = text.data() + last;
  double parsed = 0;
  const auto [stop, error] = std::from_chars(text.data() + first, end, parsed, std::chars_format::general);
  if (error != std::errc() || stop != end || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

// Puts the current layer's pen back however the emitting ends.
class TPenRestorer {
 public:
  // Only the colour and width are restored, the two fields Emit changes; the destructor runs on an
  // exception too.
  explicit TPenRestorer(TLayer& layer) : Layer(layer), Saved(layer.Pen) {}
  ~TPenRestorer() {
    Layer.Pen.Color = Saved.Color;
    Layer.Pen.Width = Saved.Width;
  }
  TPenRestorer(const TPenRestorer&) = delete;
  TPenRestorer& operator=(const TPenRestorer&) = delete;

 private:
  TLayer& Layer;
  TPen Saved;
};

double AngleAbout(const TPointXY& centre, const TPointXY& p) {
  return std::atan2(p.Y - centre.Y, p.X - centre.X);
}

}  // namespace

bool TFiltraInArchi::SetParameters(const std::string& tolerance, const std::string& minRadius,
                                   const std::string& maxRadius) {
  double tol = 0;
  double minR = 0;
  double maxR = 0;
  auto refuse = [this](TArcFilterField field, const std::string& name, const std::string& text,
                       const std::string& rule) {
    Refused = field;
    RefusalText = "the " + name + " \"" + text + "\" is not " + rule;
    return false;
  };
  // Fields are checked in order and the first bad one is recorded, while the previous parameters
  // stay. A maximum of 5 with a minimum of 10 is refused as the maximum.
  if (!ParseNumber(tolerance, tol) || tol <= 0)
    return refuse(TArcFilterField::Tolerance, "tolerance", tolerance, "a number greater than 0");
  if (!ParseNumber(minRadius, minR) || minR < 0)
    return refuse(TArcFilterField::MinRadius, "minimum radius", minRadius, "a number of 0 or more");
  if (!ParseNumber(maxRadius, maxR) || maxR <= 0 || maxR < minR)
    return refuse(TArcFilterField::MaxRadius, "maximum radius", maxRadius,
                  "a number greater than 0 and not below the minimum radius");
  Tolerance = tol;
  MinRadius = minR;
  MaxRadius = maxR;
  // Accepted values drop any contours fitted under the old ones.
  Contours.clear();
  Refused = TArcFilterField::None;
  RefusalText.clear();
  return true;
}

void TFiltraInArchi::Run(TGraphicObjList& objects, TQZCmp2D& document) {
  Fit(objects, document);
  Emit(document);
}

void TFiltraInArchi::Fit(TGraphicObjList& objects, const TQZCmp2D& document) {
  Contours.clear();
  // PointTotal counts the points of every visible polyline, including polylines too short to fit.
  PointTotal = ArcCount = LineCount = 0;
  const TArcFitter fitter(Tolerance, MaxRadius);
  {
    auto it = objects.GetIterator();
    std::vector<TPointXY> points;
    for (TGraphicObject* object : it) {
      // Progress is checked once per object, so progress and cancelling follow the object count.
      CheckProgress(Progress);
      auto* polyline = dynamic_cast<TPolyline2D*>(object);
      // Only polylines that are visible themselves and lie on a visible layer take part.
      if (!polyline || !polyline->Visible || !document.Layers.Item(polyline->Layer).Visible) continue;
      const TPointsSet2D& set = polyline->ControlPoints();
      PointTotal += set.Count();
      if (set.Count() < 2) continue;
      // The polyline's own matrix is composed with SourceMatrix, which VectFilter sets to the
      // preview container's matrix, so the points are fitted with both transforms applied.
      const TMatrix2D m = ComposeMatrix2D(polyline->GetModelMatrix(), SourceMatrix);
      points.clear();
      for (std::uint32_t i = 0; i < set.Count(); ++i) {
        const TPoint2D p = NormalizePoint2D(ApplyMatrix2D(set[i], m));
        points.push_back({p.X, p.Y});
      }
      // OrientClosedOutline sees the points before the fit, and its result becomes the path's
      // Closed flag.
      const bool closed = OrientClosedOutline(points);
      TFilteredPolyline contour{polyline->ID, polyline->Layer, fitter.Fit(points)};
      contour.Path.Closed = closed;
      Contours.push_back(std::move(contour));
    }
  }
}

void TFiltraInArchi::Emit(TQZCmp2D& document) {
  TLayer& layer = document.Layers.Item(document.CurrentLayer);
  const TPenRestorer restorer(layer);
  for (const TFilteredPolyline& contour : Contours) {
    // Width 3 is set again for each contour, and the restorer puts the pen back after the last
    // one.
    layer.Pen.Width = 3;
    // Pieces chain: each starts where the previous one ended, and the first starts at the path's
    // start.
    TPointXY from = contour.Path.Start;
    for (const TFitPiece& piece : contour.Path.Pieces) {
      std::unique_ptr<TObject2D> entity;
      TColor colour = ColorYellow;
      // Kind 0 is a yellow line; any other kind is a red arc. The arc's sign picks which end gives
      // the start angle, and a positive kind runs from the previous end to the new point.
      if (piece.Kind == 0) {
        entity = std::make_unique<TLine2D>(-1, MakePoint2D(from.X, from.Y), MakePoint2D(piece.Point.X, piece.Point.Y));
        ++LineCount;
      } else {
        const double a = AngleAbout(piece.Centre, from);
        const double b = AngleAbout(piece.Centre, piece.Point);
        entity = std::make_unique<TArco2D>(-1, MakePoint2D(piece.Centre.X, piece.Centre.Y), MakePoint2D(from.X, from.Y),
                                           piece.Kind > 0 ? a : b, piece.Kind > 0 ? b : a);
        ++ArcCount;
        colour = ColorRed;
      }
      from = piece.Point;
      // A preview is drawn on the current layer in the piece's colour and kept with that colour
      // for redrawing. Otherwise the object goes onto the source polyline's layer, or through
      // AddObject.
      if (PreviewMode) {
        entity->Layer = document.CurrentLayer;
        layer.Pen.Color = colour;
        document.DrawObject(*entity);
        PreviewPieces.push_back({std::move(entity), colour});
      } else if (KeepSourceLayers) {
        document.AddObjectOnLayer(-1, contour.SourceLayer, std::move(entity));
      } else {
        document.AddObject(-1, std::move(entity));
      }
    }
  }
}

// Redraws the kept preview through the caller's draw function with the same pen width and colours
// Emit used; an empty list leaves the pen untouched.
void DrawFilterPreview(const std::vector<TFilterPreviewPiece>& pieces, TQZCmp2D& document,
                       const std::function<void(TObject2D&)>& draw) {
  if (pieces.empty()) return;
  TLayer& layer = document.Layers.Item(document.CurrentLayer);
  const TPenRestorer restorer(layer);
  layer.Pen.Width = 3;
  for (const TFilterPreviewPiece& piece : pieces) {
    piece.Entity->Layer = document.CurrentLayer;
    layer.Pen.Color = piece.Colour;
    draw(*piece.Entity);
  }
}

std::string TFiltraInArchi::ReportText(const TLanguage& language) const {
  // The counts go in arcs first, then lines.
  return FormatCounts(language.LangToolWin("strFilter1"), {ArcCount, LineCount});
}

TVectFilterOutcome VectFilter(const TVectFilterTexts& texts, bool previewMode, bool report, TContainer2D& preview,
                              TQZCmp2D& document, const TLanguage& language, const TFitRunner& fit) {
  TVectFilterOutcome outcome;
  TFiltraInArchi filter(previewMode);
  if (!filter.SetParameters(texts.Tolerance, texts.MinRadius, texts.MaxRadius)) {
    // Each refused field has its own language key; when that key has no text, an English message
    // with the refusal is used.
    const char* key = filter.RefusedField() == TArcFilterField::Tolerance   ? "strFilter2"
                      : filter.RefusedField() == TArcFilterField::MinRadius ? "strFilter3"
                                                                            : "strFilter4";
    outcome.Message = language.LangToolWin(key);
    if (outcome.Message.empty()) outcome.Message = "Arc filter: " + filter.Refusal() + ".";
    return outcome;
  }
  filter.SourceMatrix = preview.GetModelMatrix();
  if (fit) {
    TProgress progress;
    filter.Progress = &progress;
    // A false return from the runner is reported as cancelled, and nothing is emitted.
    if (!fit(progress, [&] { filter.Fit(preview.Objects, document); })) {
      outcome.Cancelled = true;
      return outcome;
    }
    // The progress object lives only in this block, so the pointer is cleared before the block
    // ends.
    filter.Progress = nullptr;
  } else {
    filter.Fit(preview.Objects, document);
  }
  filter.Emit(document);
  outcome.Ran = true;
  outcome.ArcCount = filter.ArcCount;
  outcome.LineCount = filter.LineCount;
  // The preview objects move into the outcome, which then owns them.
  outcome.Preview = std::move(filter.PreviewPieces);
  if (report) outcome.ReportLine = filter.ReportText(language);
  return outcome;
}

}  // namespace vorlan
