/*
 * Builds point patterns and puts them to use. MakePointGrid and MakeBoltCircle turn the panel's
 * raw numbers into a container of point and hole-circle entities. Finished rejects that container
 * if it holds any non-finite coordinate, and StartPattern hands it to the positioning task, which
 * explodes its members into separate entities. PointsAlongContour walks a contour segment by
 * segment to spread points at an equal spacing, PointsAlongEntities turns those points into point
 * and circle entities, and PointsAlongChains gathers them over every chain into one Create result
 * that CommitPointsAlong applies.
 */
#include "editing/PointPatterns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editing/ChainCommands.h"
#include "editing/EditEntity.h"
#include "editing/InfoEdit.h"
#include "geometry/ACurva.h"
#include "geometry/Angles.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "interaction/DrawTasks.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "platform/Language.h"
#include "platform/UserServices.h"

namespace vorlan {

namespace {

constexpr double DegreesToRadians = Pi / 180.0;
// Contours closer than this per coordinate at their ends are taken as closed.
constexpr double ClosedContourTol = 0.0001;

// A typed count as a whole number: truncated, below 1 none, above the limit the limit (with capped set).
int CountOf(double value, int limit, bool& capped) {
  // The negated comparison sends NaN, negatives and anything below 1 to 0; otherwise the value
  // truncates, e.g. 0.9 gives 0 and 2.9 gives 2.
  if (!(value >= 1)) return 0;  // NaN too
  // Compared before the cast so huge values never reach the int conversion; with limit 100000,
  // 100000.5 still truncates to 100000 uncapped, while 100001 returns the limit and sets capped.
  if (value >= double(limit) + 1) {
    capped = true;
    return limit;
  }
  return static_cast<int>(value);
}

// True when every control point of every primitive has finite world coordinates; members that are
// not TPrimitive2D are not checked.
bool AllFinite(TContainer2D& container) {
  auto it = container.Objects.GetIterator();
  for (TGraphicObject* item : it) {
    auto* primitive = dynamic_cast<TPrimitive2D*>(item);
    if (!primitive) continue;
    for (int i = 0; i < primitive->ControlPoints().Count(); ++i) {
      const TPoint2D p = primitive->WorldPoint(i);
      if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
    }
  }
  return true;
}

// The whole pattern is dropped with BadNumber when any point or the reference point is not finite,
// e.g. from an infinite spacing; otherwise the container is passed on, with CountCapped when a
// count was cut.
TPattern Finished(std::unique_ptr<TContainer2D> container, bool capped) {
  TPattern pattern;
  if (!AllFinite(*container) || !std::isfinite(container->ReferencePoint.X) ||
      !std::isfinite(container->ReferencePoint.Y)) {
    pattern.Message = PatternMessage::BadNumber;
    return pattern;
  }
  pattern.Container = std::move(container);
  if (capped) pattern.Message = PatternMessage::CountCapped;
  return pattern;
}

// The point at distance t from the start of a segment from a to the vertex v.
TPointXY PointOnSegment(const TPointXY& a, const TAVertice& v, double t, double length) {
  // Straight: linear interpolation by the fraction t/length; a zero-length segment yields its
  // start.
  if (v.Kind == VertexKind::Straight) {
    const double f = length > 0 ? t / length : 0;
    return {a.X + (v.Point.X - a.X) * f, a.Y + (v.Point.Y - a.Y) * f};
  }
  // Arc: the radius is the start's distance from the centre, and the angle advances by t/r
  // radians, counterclockwise for ArcCCW and clockwise otherwise; e.g. r 2 and t 3.14 turn about
  // 90 degrees.
  const double r = DistanceXY(a, v.Centre);
  const double start = std::atan2(a.Y - v.Centre.Y, a.X - v.Centre.X);
  const double angle = start + (v.Kind == VertexKind::ArcCCW ? 1 : -1) * t / r;
  return {v.Centre.X + r * std::cos(angle), v.Centre.Y + r * std::sin(angle)};
}

double SegmentLength(const TPointXY& a, const TAVertice& v) {
  if (v.Kind == VertexKind::Straight) return DistanceXY(a, v.Point);
  // As the contour's length counts it: a segment that ends where it starts is a full turn.
  return DistanceXY(a, v.Centre) * SweepByDirection(v.Kind == VertexKind::ArcCCW ? 1 : -1,
                                                    DirectionAngle2Pi(v.Centre, a),
                                                    DirectionAngle2Pi(v.Centre, v.Point));
}

void StartPattern(TQZPrg2D& program, TPattern pattern) {
  // Shown before the checks, so a capped count warns while the pattern still starts, and a bad
  // number warns while nothing starts.
  ShowPatternMessage(program, pattern.Message);
  // A count of none leaves nothing to place; the panel keeps its mode, so that a new count runs again.
  if (!pattern.Container || pattern.Container->Objects.Count() == 0) return;
  // Cancel whatever placement still runs, then place the new pattern; once placed its points become
  // entities of their own.
  program.SendUserEvent(UserCode::Cancel);
  program.StartOperation(TQZ2D_PositionObject::StaticClass(),
                         std::make_unique<TQZ2D_PositionObjectParam>(&TQZ2D_ExplodeContainer::StaticClass(),
                                                                     std::move(pattern.Container)));
}

// Every pattern row shares the Create kind and the Point toolbar button and caption; only the id,
// menu name, icon, hint, panel mode and start action differ.
TCommandRow PatternRow(CommandId id, const char* name, const char* icon, std::optional<PanelMode> mode,
                       std::string_view hint, std::function<void(TCommandContext&)> start) {
  TCommandRow row =
      MakeCommandRow(id, name, icon, TCommandKind::Create, "tbrCreate", "sbtPoint", "Point", std::move(start));
  row.HintKey = std::string(hint);
  row.Mode = mode;
  return row;
}

}  // namespace

TPattern MakePointGrid(double spacing, double rowSpacing, double perRow, double rows, double angleDegrees) {
  // Spacing, row spacing and angle are rounded to single precision before use, as are the row
  // offsets below.
  const double q = static_cast<float>(spacing);
  const double r = static_cast<float>(rowSpacing);
  float a = static_cast<float>(angleDegrees);
  // Angles of a turn or more are taken as their remainder, so that every angle finds its reference point.
  if (std::isfinite(a)) a = std::fmod(a, 360.0f);
  // Brings a negative remainder into 0..360, e.g. -90 becomes 270, so s falls into one of the
  // quadrant cases below.
  if (a < 0) a = 360 + a;
  const double s = a * DegreesToRadians;
  bool capped = false;
  const int nx = CountOf(perRow, MaxPatternPoints, capped);
  // The row limit is what the row length leaves of the budget, so nx times ny never exceeds
  // MaxPatternPoints: 300 per row allows at most 333 rows.
  const int ny = nx > 0 ? CountOf(rows, MaxPatternPoints / nx, capped) : 0;

  auto container = std::make_unique<TContainer2D>();
  container->ID = -1;
  const double u = (nx - 1) * q, v = (ny - 1) * r;
  const double sn = std::sin(s), cs = std::cos(s);
  // The grid's corners are the origin, (u·cos, u·sin), (−v·sin, v·cos) and their sum; each
  // quadrant of the angle picks the smallest x and y among them, so the reference point is the
  // lower-left corner of the extent. E.g. 90°, 3 points 10 apart, 2 rows 5 apart: u 20, v 5,
  // reference (−5, 0).
  if (s <= Pi / 2)
    container->SetReferencePoint(MakePoint2D(-v * sn, 0));
  else if (s <= Pi)
    container->SetReferencePoint(MakePoint2D(u * cs - v * sn, v * cs));
  else if (s <= 3 * Pi / 2)
    container->SetReferencePoint(MakePoint2D(u * cs, u * sn + v * cs));
  else
    container->SetReferencePoint(MakePoint2D(0, u * sn));
  for (int n = 0; n < ny; ++n) {
    // Row n is shifted n row spacings at right angles to the row direction (angle s + 90°), i.e.
    // to the left of it.
    const double ox = static_cast<float>(std::cos(s + Pi / 2) * n * r);
    const double oy = static_cast<float>(std::sin(s + Pi / 2) * n * r);
    for (int m = 0; m < nx; ++m)
      container->Objects.Add(std::make_unique<TPunto2D>(-1, MakePoint2D(cs * m * q + ox, sn * m * q + oy)));
  }
  container->UpdateExtent();
  return Finished(std::move(container), capped);
}

TPattern MakeBoltCircle(double radius, double firstDegrees, double stepDegrees, double count, double holeDiameter) {
  const double r = static_cast<float>(radius);
  const double d = static_cast<float>(holeDiameter);
  float step = static_cast<float>(stepDegrees);
  // A negative step is turned once into its positive equivalent, e.g. -30 becomes 330, which lands
  // on the same angles as stepping 30 clockwise.
  if (step < 0) step = 360 + step;
  bool capped = false;
  const int n = CountOf(count, MaxPatternPoints, capped);
  auto container = std::make_unique<TContainer2D>();
  container->ID = -1;
  // The angle accumulates in single precision, one step added per point.
  float t = static_cast<float>(static_cast<float>(firstDegrees) * DegreesToRadians);
  for (int i = 0; i < n; ++i) {
    const TPoint2D p = MakePoint2D(r * std::cos(t), r * std::sin(t));
    container->Objects.Add(std::make_unique<TPunto2D>(-1, p));
    // The hole circle is given by its centre and a point on it half the diameter to the right.
    if (d > 0) container->Objects.Add(std::make_unique<TCerchio2D>(-1, p, MakePoint2D(p.X + d / 2, p.Y)));
    t = static_cast<float>(t + step * DegreesToRadians);
  }
  container->UpdateExtent();
  // With points, the reference point is the lower-left corner of the sorted extent, hole circles
  // included; with none it is left unset.
  if (n > 0) {
    const TRect2D box = SortRect2D(container->Box());
    container->SetReferencePoint(MakePoint2D(box.Left(), box.Bottom()));
  }
  return Finished(std::move(container), capped);
}

TPointsAlong PointsAlongContour(const TACurva& contour, int count) {
  TPointsAlong along;
  // The length is filled in even when no points follow.
  along.Length = ContourLength(contour);
  // One point or fewer, or a contour without vertices, gives no points and no message.
  if (count <= 1 || contour.Vertices.empty()) return along;
  // A non-finite or near-zero length cannot be divided into spacings.
  if (!std::isfinite(along.Length) || along.Length <= SystemTol()) {
    along.Message = PatternMessage::ChainWithoutLength;
    return along;
  }
  if (count > MaxPatternPoints) {
    count = MaxPatternPoints;
    along.Message = PatternMessage::CountCapped;
  }
  // count points span count−1 gaps: a length of 30 with 4 points gives a spacing of 10.
  const double s = along.Length / (count - 1);
  along.Spacing = s;
  along.Points.push_back(contour.Vertices.front().Point);
  double q = 0;  // the length walked since the last point
  // Stops as soon as count points exist, so tolerance at the end cannot add an extra one.
  for (std::size_t i = 1; i < contour.Vertices.size() && int(along.Points.size()) < count; ++i) {
    const TAVertice& v = contour.Vertices[i];
    TPointXY from = contour.Vertices[i - 1].Point;
    double l = SegmentLength(from, v);
    // Places points in this segment while the length carried since the last point plus what is
    // left of the segment reaches the spacing, compared by AtLeastSys. Trace: segments of 15 and
    // 15, spacing 10: the first gives a point at 10 and carries 5; the second gives points 5 and
    // 15 into it, at 20 and 30.
    while (l > 0 && int(along.Points.size()) < count && AtLeastSys(s, q + l)) {
      // Clamped so a point that the tolerance lets through when the segment falls just short still
      // lies on the segment.
      const double t = std::clamp(s - q, 0.0, l);
      // The next point is measured from the one just placed: from becomes the new start and l what
      // remains of the segment.
      from = PointOnSegment(from, v, t, l);
      along.Points.push_back(from);
      l -= t;
      q = 0;
    }
    q += l;
  }
  const TAVertice& first = contour.Vertices.front();
  const TAVertice& last = contour.Vertices.back();
  // On a closed contour the last point repeats the first, so it is dropped: 4 points on a closed
  // loop of 30 end as 3 points 10 apart.
  if (along.Points.size() > 1 && SamePointXYTol(first.Point, last.Point, ClosedContourTol)) along.Points.pop_back();
  return along;
}

TEditResult PointsAlongEntities(const std::vector<TPointXY>& points, const TPointsAlongOptions& options,
                                std::uint8_t layer) {
  TEditResult result;
  result.Kind = UndoKind::Create;
  // Holes need a positive, finite radius; otherwise the hole option is ignored for every point.
  const bool holes = options.Holes && options.HoleRadius > 0 && std::isfinite(options.HoleRadius);
  for (const TPointXY& p : points) {
    // Non-finite points are skipped, not reported.
    if (!IsFinite(p)) continue;
    const TPoint2D at = MakePoint2D(p.X, p.Y);
    // For each point the hole circle comes before the point entity; the circle runs through the
    // point one radius to the right of its centre.
    if (holes)
      result.Added.push_back({std::make_unique<TCerchio2D>(-1, at, MakePoint2D(p.X + options.HoleRadius, p.Y)), layer});
    if (options.Points) result.Added.push_back({std::make_unique<TPunto2D>(-1, at), layer});
  }
  return result;
}

void PreviewPointsAlong(TQZViewport2D& view, TEditResult& preview) {
  TQZCmp2D* drawing = view.CADCmp2D();
  if (!drawing) return;
  TLayer& layer = drawing->Layers.Item(drawing->CurrentLayer);
  const TPen pen = layer.Pen;
  // The current layer's pen is swapped for a red copy while drawing and restored afterwards, also
  // when drawing throws.
  TPen red = pen;
  red.Color = RGBColor(255, 0, 0);
  layer.Pen = red;
  try {
    for (TNewObject& added : preview.Added) {
      // Each object is given its target layer before it is drawn.
      added.Object->Layer = added.Layer;
      view.DrawObjectNow(*added.Object, false);
    }
  } catch (...) {
    layer.Pen = pen;
    throw;
  }
  layer.Pen = pen;
}

void ShowPatternMessage(TQZPrg2D& program, std::optional<LangKey> message) {
  // No message, or no user services to show it, shows nothing.
  if (!message || !program.Services) return;
  std::string text = program.LangString(*message);
  if (message == PatternMessage::CountCapped) text = FormatCounts(text, {std::uint32_t(MaxPatternPoints)});
  program.Services->MessageBox(text, program.LangString(LangKey::WarningCaption), TMessageIcon::Warning,
                               TMessageButtons::Ok);
}

TPointsAlongChains PointsAlongChains(const TListaCatene& chains, const TPointsAlongOptions& options,
                                     std::uint8_t layer) {
  TPointsAlongChains all;
  all.Result.Kind = UndoKind::Create;
  for (const auto& chain : chains) {
    const TPointsAlong along = PointsAlongContour(*chain, options.Count);
    // Overwritten by each chain, so the last chain's length and spacing remain.
    all.Length = along.Length;
    all.Spacing = along.Spacing;
    // Only the first message any chain gave is kept.
    if (!all.Message) all.Message = along.Message;
    TEditResult made = PointsAlongEntities(along.Points, options, layer);
    for (TNewObject& added : made.Added) all.Result.Added.push_back(std::move(added));
  }
  return all;
}

void StartPointsAlongPick(TQZPrg2D& program, TChainContext& chains, std::function<void(TCatena& chain)> onChain) {
  TChainCommandSetup setup;
  setup.Chains = &chains;
  setup.PointsAlong = true;
  setup.OnPointsAlong = std::move(onChain);
  StartChainPick(program, std::move(setup));
}

std::size_t CommitPointsAlong(TQZPrg2D& program, const TListaCatene& chains, const TPointsAlongOptions& options) {
  // Without a viewport or drawing nothing is made and 0 is returned.
  TQZCmp2D* drawing = program.Viewport2D() ? program.Viewport2D()->CADCmp2D() : nullptr;
  if (!drawing) return 0;
  TPointsAlongChains made = PointsAlongChains(chains, options, drawing->CurrentLayer);
  // The message is shown only when no entity came out at all; when some chains made entities,
  // another chain's message goes unshown.
  if (made.Result.Added.empty()) {
    ShowPatternMessage(program, made.Message);
    return 0;
  }
  return ApplyEditResult(*drawing, dynamic_cast<TUndoRedo*>(program.Undo), std::move(made.Result)).size();
}

void StartPointGridCommand(TQZPrg2D& program, TInfoEdit& panel) {
  // Panel parameters 5 to 9 are, in order, spacing, row spacing, points per row, rows and angle.
  StartPattern(program, MakePointGrid(panel.Parameter(5), panel.Parameter(6), panel.Parameter(7), panel.Parameter(8),
                                      panel.Parameter(9)));
}

void StartBoltCircleCommand(TQZPrg2D& program, TInfoEdit& panel) {
  // Panel parameters 10 to 14 are, in order, radius, first angle, step angle, count and hole
  // diameter.
  StartPattern(program, MakeBoltCircle(panel.Parameter(10), panel.Parameter(11), panel.Parameter(12),
                                       panel.Parameter(13), panel.Parameter(14)));
}

std::vector<TCommandRow> PatternCommandRows() {
  using C = TCommandContext;
  return {
      PatternRow(CommandId::PointGrid, "mnuPointGrid", "point-grid", PanelMode::PointGrid, MainHint::PointGrid,
                 [](C& c) { StartPointGridCommand(c.Program, c.Panel); }),
      PatternRow(CommandId::BoltCircle, "mnuBoltPoint", "bolt-circle", PanelMode::BoltCircle, MainHint::BoltCircle,
                 [](C& c) { StartBoltCircleCommand(c.Program, c.Panel); }),
      // Opening the page starts afresh: the chain is picked from the page.
      PatternRow(CommandId::PointsAlongChain, "mnuPtAlong", "points-along", std::nullopt, MainHint::PointsAlongChain,
                 [](C& c) {
                   // This row has no panel mode; its start hides the live info and the panel,
                   // empties the working chains, repaints the view, then lets the settings show
                   // the page.
                   c.Panel.SetLiveInfo(false);
                   c.Panel.SetPanelVisible(false);
                   if (c.Chains) {
                     ClearChains(*c.Chains);
                     if (c.Program.Viewport2D()) c.Program.Viewport2D()->Repaint();
                   }
                   if (c.PointsAlong && c.PointsAlong->OnShowPage) c.PointsAlong->OnShowPage();
                 }),
  };
}

}  // namespace vorlan
