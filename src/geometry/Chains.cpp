#include "geometry/Chains.h"

#include <cmath>
#include <limits>
#include <utility>

#include "geometry/EntityGeometry.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

// ---------------------------------------------------------------------------------- entity geometry

// Control point index in world space; the common case of no transform reads the point as it is.
TPointXY WorldXY(const TPrimitive2D& entity, std::uint32_t index) {
  if (entity.HasTransform()) return EntityPointXY(entity, index);
  return ToPointXY(NormalizePoint2D(entity.ControlPoints().Data()[index]));
}

// A point of the entity's own space in world space.
TPointXY MapXY(const TPrimitive2D& entity, double x, double y) {
  const TPoint2D p{x, y, 1};
  if (!entity.HasTransform()) return {x, y};
  return ToPointXY(NormalizePoint2D(ApplyMatrix2D(p, entity.GetModelMatrix())));
}

// The arc as the chain runs it: counter-clockwise from StartPoint to EndPoint. A clockwise arc entity
// covers the counter-clockwise run from its end to its start.
TArcGeometry CcwArcGeometry(const TArco2D& arc) {
  TArcGeometry g = arc.GetArcGeometry();
  if (arc.Direction() == 0) {
    std::swap(g.StartPoint, g.EndPoint);
    std::swap(g.StartAngle, g.EndAngle);
  }
  return g;
}

bool IsOtherCurve(const TPrimitive2D& entity) {
  return entity.Is<TCurve2D>();
}

// Whether the object is drawn: visible itself and on a visible layer.
bool IsShown(const TGraphicObject& object, const TLayers& layers) {
  return object.Visible && layers.Item(object.Layer).Visible;
}

// ----------------------------------------------------------------------------------------- ordering

// The entries by the square cells their end points lie in. Each cell holds its entries in list order,
// in one flat array; the cells are found through an open-addressing table of their numbers.
class TCellIndex {
 public:
  struct TKey {
    std::int64_t X = 0;
    std::int64_t Y = 0;
    bool operator==(const TKey&) const = default;
  };
  // The entries of one cell: Items[Begin .. End), in list order. Begin moves past entries already used.
  struct TCell {
    TKey Key;
    std::uint32_t Begin = 0;
    std::uint32_t End = 0;
    bool Filled = false;
  };

  // keys[k] is the cell of item owners[k]; the items of a cell keep the order they come in.
  void Build(const std::vector<TKey>& keys, const std::vector<std::uint32_t>& owners) {
    std::size_t capacity = 16;
    while (capacity < keys.size() + keys.size() / 2 + 16) capacity *= 2;
    Mask = capacity - 1;
    Cells.assign(capacity, TCell());
    std::vector<std::uint32_t> slotOf(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const std::size_t slot = Insert(keys[k]);
      slotOf[k] = static_cast<std::uint32_t>(slot);
      ++Cells[slot].End;  // a count for now
    }
    std::uint32_t offset = 0;
    for (TCell& cell : Cells) {
      if (!cell.Filled) continue;
      const std::uint32_t count = cell.End;
      cell.Begin = cell.End = offset;
      offset += count;
    }
    Items.resize(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) Items[Cells[slotOf[k]].End++] = owners[k];
  }

  TCell* Find(const TKey& key) {
    if (Cells.empty()) return nullptr;
    for (std::size_t slot = Hash(key) & Mask;; slot = (slot + 1) & Mask) {
      TCell& cell = Cells[slot];
      if (!cell.Filled) return nullptr;
      if (cell.Key == key) return &cell;
    }
  }

  std::vector<std::uint32_t> Items;

 private:
  static std::size_t Hash(const TKey& k) {
    std::uint64_t h = static_cast<std::uint64_t>(k.X) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(k.Y) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(h ^ (h >> 31));
  }

  std::size_t Insert(const TKey& key) {
    for (std::size_t slot = Hash(key) & Mask;; slot = (slot + 1) & Mask) {
      TCell& cell = Cells[slot];
      if (!cell.Filled) {
        cell.Filled = true;
        cell.Key = key;
        return slot;
      }
      if (cell.Key == key) return slot;
    }
  }

  std::vector<TCell> Cells;
  std::size_t Mask = 0;
};

// Finds, for a path's end point, the unused entry earliest in the list with an end point within the
// chain tolerance, and grows paths with it. A search reads only the cells its tolerance window touches.
// Points too far out for a cell number go to a list that every search reads.
class TChainOrderer {
 public:
  static constexpr std::size_t None = std::numeric_limits<std::size_t>::max();

  explicit TChainOrderer(TListEntXCatena& entries)
      : Entries(entries), Used(entries.size(), 0), UnusedCount(entries.size()), Tol(ChainTol()) {
    // A tolerance that is not a number matches nothing; one of 0 only equal points.
    Matching = Tol >= 0;
    // Cells several tolerances wide: a search window then mostly lies in one cell.
    Cell = Tol > 0 ? 8 * Tol : 1e-9;
    if (!Matching) return;
    std::vector<TCellIndex::TKey> keys;
    std::vector<std::uint32_t> owners;
    keys.reserve(entries.size() * 2);
    owners.reserve(entries.size() * 2);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      TCellIndex::TKey start, end;
      const bool startInCell = CellOf(entries[i].StartPoint, start);
      const bool endInCell = CellOf(entries[i].EndPoint, end);
      const auto owner = static_cast<std::uint32_t>(i);
      if (startInCell) {
        keys.push_back(start);
        owners.push_back(owner);
      }
      if (endInCell && !(startInCell && end == start)) {
        keys.push_back(end);
        owners.push_back(owner);
      }
      if (!startInCell || !endInCell) Far.push_back(owner);
    }
    Index.Build(keys, owners);
  }

  std::size_t FirstUnused(std::size_t from) const {
    while (from < Used.size() && Used[from]) ++from;
    return from;
  }

  // The path that starts with entries[first] (unused): the entry indices in path order. Entries joined
  // by their end point are reversed; entry first is reversed when the path could only grow from its start.
  void Path(std::size_t first, std::vector<std::size_t>& path) {
    path.clear();
    path.push_back(first);
    MarkUsed(first);
    std::size_t current = first;
    bool flipped = false;
    while (UnusedCount > 0) {
      const TPointXY end = Entries[current].EndPoint;
      const std::size_t next = FindNext(end);
      if (next != None) {
        TEntXCatena& e = Entries[next];
        if (!SamePointXYTol(e.StartPoint, end, Tol)) {
          std::swap(e.StartPoint, e.EndPoint);
          e.Reversed = true;
        }
        MarkUsed(next);
        path.push_back(next);
        current = next;
        continue;
      }
      if (path.size() > 1) return;
      // Nothing joins the end of the first entry: try once from its other end.
      TEntXCatena& e = Entries[first];
      std::swap(e.StartPoint, e.EndPoint);
      e.Reversed = !e.Reversed;
      if (flipped) return;
      flipped = true;
    }
  }

 private:
  // Cell numbers are kept where a rounding error of the division stays far below a cell.
  static constexpr double CellLimit = 1e12;

  bool CellOf(const TPointXY& p, TCellIndex::TKey& key) const {
    const double x = p.X / Cell;
    const double y = p.Y / Cell;
    if (!(std::fabs(x) < CellLimit) || !(std::fabs(y) < CellLimit)) return false;
    key = {static_cast<std::int64_t>(std::floor(x)), static_cast<std::int64_t>(std::floor(y))};
    return true;
  }

  void MarkUsed(std::size_t i) {
    Used[i] = 1;
    --UnusedCount;
  }

  void Consider(std::uint32_t j, const TPointXY& p, std::size_t& best) const {
    if (j >= best) return;
    const TEntXCatena& e = Entries[j];
    if (SamePointXYTol(e.StartPoint, p, Tol) || SamePointXYTol(e.EndPoint, p, Tol)) best = j;
  }

  std::size_t FindNext(const TPointXY& p) {
    // A point that is not finite is within no tolerance of anything.
    if (!Matching || !std::isfinite(p.X) || !std::isfinite(p.Y)) return None;
    std::size_t best = None;
    const double x = p.X / Cell;
    const double y = p.Y / Cell;
    if (std::fabs(x) < CellLimit && std::fabs(y) < CellLimit) {
      // The cells the tolerance window touches, widened by far more than a rounding error.
      const double reach = Tol / Cell + 1e-9 + 1e-12 * std::max(std::fabs(x), std::fabs(y));
      const auto x0 = static_cast<std::int64_t>(std::floor(x - reach));
      const auto x1 = static_cast<std::int64_t>(std::floor(x + reach));
      const auto y0 = static_cast<std::int64_t>(std::floor(y - reach));
      const auto y1 = static_cast<std::int64_t>(std::floor(y + reach));
      for (std::int64_t cx = x0; cx <= x1; ++cx) {
        for (std::int64_t cy = y0; cy <= y1; ++cy) {
          TCellIndex::TCell* cell = Index.Find({cx, cy});
          if (!cell) continue;
          // Entries already placed at the front of the cell are passed for good; the rest are in list
          // order, so the first one that joins is the cell's best.
          while (cell->Begin < cell->End && Used[Index.Items[cell->Begin]]) ++cell->Begin;
          for (std::uint32_t k = cell->Begin; k < cell->End; ++k) {
            const std::uint32_t j = Index.Items[k];
            if (j >= best) break;
            if (!Used[j]) Consider(j, p, best);
          }
        }
      }
    } else {
      // A point beyond the cells: read every entry (such drawings are not made on purpose).
      for (std::size_t j = 0; j < Entries.size() && j < best; ++j)
        if (!Used[j]) Consider(static_cast<std::uint32_t>(j), p, best);
    }
    for (const std::uint32_t j : Far)
      if (!Used[j]) Consider(j, p, best);
    return best;
  }

  TListEntXCatena& Entries;
  std::vector<std::uint8_t> Used;
  std::size_t UnusedCount;
  double Tol;
  double Cell = 0;
  bool Matching = false;
  TCellIndex Index;
  std::vector<std::uint32_t> Far;
};

// ------------------------------------------------------------------------------------ same paths

bool SameVertices(const TACurva& a, const TACurva& b, double tol) {
  for (std::size_t i = 0; i < a.Vertices.size(); ++i) {
    const TAVertice& u = a.Vertices[i];
    const TAVertice& v = b.Vertices[i];
    if (!SamePointXYTol(u.Point, v.Point, tol)) return false;
    // The first vertex only says where the path starts.
    if (i == 0) continue;
    if (u.Kind != v.Kind) return false;
    if (u.Kind != VertexKind::Straight && !SamePointXYTol(u.Centre, v.Centre, tol)) return false;
  }
  return true;
}

// Whether b, started at one of its vertices that lies on a's start, is a's path.
bool SameFromAnyStart(const TACurva& a, const TACurva& b, double tol) {
  if (!a.Closed) return SameVertices(a, b, tol);
  const std::size_t n = b.Vertices.size();
  for (std::size_t k = 0; k + 1 < n; ++k) {
    if (!SamePointXYTol(b.Vertices[k].Point, a.Vertices[0].Point, tol)) continue;
    if (k == 0) {
      if (SameVertices(a, b, tol)) return true;
      continue;
    }
    TACurva rotated;
    CopyContour(rotated, b);
    rotated.Closed = true;
    RotateContourStart(rotated, static_cast<int>(k));
    if (SameVertices(a, rotated, tol)) return true;
  }
  return false;
}

// The box of a chain's vertices, grown by twice a tolerance (once for the tolerance, once for rounding):
// every vertex of the same path lies in it, from whichever start and in whichever direction.
struct TVertexBox {
  double XMin = 1e300, YMin = 1e300, XMax = -1e300, YMax = -1e300;

  TVertexBox(const TACurva& chain, double tol) {
    for (const TAVertice& v : chain.Vertices) {
      XMin = std::min(XMin, v.Point.X);
      XMax = std::max(XMax, v.Point.X);
      YMin = std::min(YMin, v.Point.Y);
      YMax = std::max(YMax, v.Point.Y);
    }
    XMin -= 2 * tol;
    YMin -= 2 * tol;
    XMax += 2 * tol;
    YMax += 2 * tol;
  }
  bool Holds(const TPointXY& p) const { return p.X >= XMin && p.X <= XMax && p.Y >= YMin && p.Y <= YMax; }
};

// Whether a present chain could be the new one's path at all, from a few of its vertices: a traced
// drawing has thousands of chains, and comparing each new one with all of them in full is quadratic.
bool MayBeSamePath(const TACurva& present, const TACurva& chain, const TVertexBox& box) {
  const std::size_t n = present.Vertices.size();
  if (present.Closed != chain.Closed || n != chain.Vertices.size() || n == 0) return false;
  for (const std::size_t i : {std::size_t{0}, n / 4, n / 2, 3 * n / 4, n - 1})
    if (!box.Holds(present.Vertices[i].Point)) return false;
  return true;
}

// Adds the chain unless the working chains hold its path already; gives the chain that holds it.
TCatena& AddUnlessPresent(TChainSet& context, std::unique_ptr<TCatena> chain, bool numbered) {
  const double tol = ChainTol();
  const TVertexBox box(*chain, tol);
  for (const auto& present : context.WorkingChains)
    if (MayBeSamePath(*present, *chain, box) && SameChainPath(*present, *chain, tol)) return *present;
  if (numbered) chain->ID = context.ChainIDCounter.Next();
  return context.WorkingChains.Add(std::move(chain));
}

// ----------------------------------------------------------------------------------------- vertices

void AppendEntityVertices(TCatena& chain, const TEntXCatena& entry, std::vector<TPointXY>& scratch) {
  TPrimitive2D& e = *entry.Entity;
  const bool reversed = entry.Reversed;
  if (e.Is<TLine2D>()) {
    AddVertex(chain, StraightVertex(WorldXY(e, reversed ? 0 : 1)));
  } else if (e.Is<TFrame2D>()) {
    const TPoint2D p0 = NormalizePoint2D(e.ControlPoints()[0]);
    const TPoint2D p1 = NormalizePoint2D(e.ControlPoints()[1]);
    AddVertex(chain, StraightVertex(MapXY(e, p1.X, p0.Y)));
    AddVertex(chain, StraightVertex(MapXY(e, p1.X, p1.Y)));
    AddVertex(chain, StraightVertex(MapXY(e, p0.X, p1.Y)));
    AddVertex(chain, StraightVertex(MapXY(e, p0.X, p0.Y)));
  } else if (auto* arc = dynamic_cast<TArco2D*>(&e)) {
    const TArcGeometry g = CcwArcGeometry(*arc);
    const std::int32_t kind = reversed ? VertexKind::ArcCW : VertexKind::ArcCCW;
    const TPointXY& target = reversed ? g.StartPoint : g.EndPoint;
    if (EqualSys(TwoPi, g.Sweep)) {
      // A full turn goes as two half arcs: one arc vertex cannot tell a full turn from none.
      const TPointXY opposite = SubXY(ScaleXY(g.Centre, 2), target);
      AddVertex(chain, ArcVertex(kind, opposite, g.Centre));
    }
    AddVertex(chain, ArcVertex(kind, target, g.Centre));
  } else if (auto* circle = dynamic_cast<TCerchio2D*>(&e)) {
    const TCircleGeometry c = circle->GetCircle();
    const TPoint2D centre = NormalizePoint2D(c.Centre);
    const TPointXY mappedCentre = MapXY(e, centre.X, centre.Y);
    AddVertex(chain, ArcVertex(VertexKind::ArcCCW, MapXY(e, centre.X - c.Radius, centre.Y), mappedCentre));
    AddVertex(chain, ArcVertex(VertexKind::ArcCCW, MapXY(e, centre.X + c.Radius, centre.Y), mappedCentre));
  } else if (IsOtherCurve(e) || e.Is<TPolyline2D>()) {
    WorldOutline(e, scratch);
    const std::size_t n = scratch.size();
    if (n < 2) return;
    if (!reversed) {
      for (std::size_t i = 1; i < n; ++i) AddVertex(chain, StraightVertex(scratch[i]));
    } else {
      for (std::size_t i = n - 1; i-- > 0;) AddVertex(chain, StraightVertex(scratch[i]));
    }
  }
}

// Whether an arc entity makes a full turn: its two angles are one direction.
bool IsFullTurn(const TArco2D& arc) {
  return std::fabs(std::remainder(arc.EndAngle() - arc.StartAngle(), TwoPi)) <= SystemTol();
}

bool PassesDiameterFilter(const TPrimitive2D& entity, const TDiameterFilter& filter) {
  if (!filter.On) return true;
  if (entity.ControlPoints().Count() < 2) return false;
  const double diameter = 2 * DistanceXY(EntityPointXY(entity, 0), EntityPointXY(entity, 1));
  return EqualTol(filter.Tolerance, filter.Diameter, diameter);
}

std::vector<TObject2D*> DrawingObjects(TQZCmp2D& drawing) {
  std::vector<TObject2D*> objects;
  objects.reserve(static_cast<std::size_t>(drawing.ObjectsCount()));
  auto it = drawing.ObjectsIterator();
  for (TGraphicObject* item : it) objects.push_back(static_cast<TObject2D*>(item));
  return objects;
}

}  // namespace

bool SameChainPath(const TACurva& a, const TACurva& b, double tol) {
  if (a.Closed != b.Closed || a.Vertices.size() != b.Vertices.size() || a.Vertices.empty()) return false;
  if (SameFromAnyStart(a, b, tol)) return true;
  TACurva reversed;
  CopyContour(reversed, b);
  ReverseContour(reversed);
  return SameFromAnyStart(a, reversed, tol);
}

void WorldOutline(TPrimitive2D& entity, std::vector<TPointXY>& points) {
  points.clear();
  const bool mapped = entity.HasTransform();
  const TMatrix2D m = mapped ? entity.GetModelMatrix() : IdentityMatrix2D;
  auto add = [&](const TPointsSet2D& set, std::uint32_t count) {
    points.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const TPoint2D& p = set.Data()[i];
      points.push_back(mapped ? ToPointXY(NormalizePoint2D(ApplyMatrix2D(p, m))) : ToPointXY(NormalizePoint2D(p)));
    }
  };
  if (entity.Is<TPolyline2D>()) {
    add(entity.ControlPoints(), entity.ControlPoints().Count());
  } else if (auto* outline = dynamic_cast<TOutline2D*>(&entity)) {
    TProfileUse use(*outline);
    // A curve whose profile was never made has no points to give.
    if (auto* curve = dynamic_cast<TCurve2D*>(outline); curve && !curve->HasProfile()) return;
    add(outline->ProfilePoints(), outline->ProfilePointsCount());
  }
}

// ------------------------------------------------------------------------------------- chain lists

void CopyChains(TListaCatene& dest, const TListaCatene& src) {
  if (&dest == &src) return;
  dest.Clear();
  for (const auto& chain : src) {
    auto copy = std::make_unique<TCatena>();
    CopyContour(*copy, *chain);
    copy->Layer = chain->Layer;
    dest.Add(std::move(copy));
  }
  dest.ReverseDirection = src.ReverseDirection;
}

TCatena* ChainByID(TListaCatene& chains, std::int32_t id) {
  for (auto& chain : chains)
    if (chain->ID == id) return chain.get();
  return nullptr;
}

// ---------------------------------------------------------------------------------------- building

TEntXCatena EntityEndpoints(TObject2D& entity) {
  TEntXCatena entry;
  auto* e = dynamic_cast<TPrimitive2D*>(&entity);
  if (!e) return entry;
  const std::uint32_t count = e->ControlPoints().Count();
  if (e->Is<TLine2D>()) {
    if (count < 2) return entry;
    entry.StartPoint = WorldXY(*e, 0);
    entry.EndPoint = WorldXY(*e, 1);
  } else if (e->Is<TFrame2D>()) {
    if (count < 2) return entry;
    entry.StartPoint = entry.EndPoint = EntityPointXY(*e, 0);
  } else if (auto* arc = dynamic_cast<TArco2D*>(e)) {
    if (count < 2) return entry;
    const TArcGeometry g = CcwArcGeometry(*arc);
    entry.StartPoint = g.StartPoint;
    entry.EndPoint = g.EndPoint;
  } else if (auto* circle = dynamic_cast<TCerchio2D*>(e)) {
    if (count < 2) return entry;
    const TCircleGeometry c = circle->GetCircle();
    const TPoint2D centre = NormalizePoint2D(c.Centre);
    entry.StartPoint = entry.EndPoint = MapXY(*e, centre.X + c.Radius, centre.Y);
  } else if (e->Is<TPolyline2D>()) {
    if (count < 1) return entry;
    entry.StartPoint = WorldXY(*e, 0);
    entry.EndPoint = WorldXY(*e, count - 1);
  } else if (IsOtherCurve(*e)) {
    std::vector<TPointXY> points;
    WorldOutline(*e, points);
    if (points.empty()) return entry;
    entry.StartPoint = points.front();
    entry.EndPoint = points.back();
  } else {
    return entry;
  }
  entry.EntityID = e->ID;
  entry.Entity = e;
  return entry;
}

int OrderChainEntries(TListEntXCatena& list) {
  if (list.size() < 2) return 1;
  TChainOrderer orderer(list);
  std::vector<std::size_t> path;
  orderer.Path(0, path);
  // The path first, then the entries left over in the order they had.
  std::vector<bool> inPath(list.size(), false);
  for (const std::size_t i : path) inPath[i] = true;
  TListEntXCatena ordered;
  ordered.reserve(list.size());
  for (const std::size_t i : path) ordered.push_back(list[i]);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!inPath[i]) ordered.push_back(list[i]);
  list = std::move(ordered);
  return static_cast<int>(path.size());
}

TCatena& BuildChain(TChainSet& context, std::span<const TEntXCatena> entries) {
  auto chain = std::make_unique<TCatena>();
  std::vector<TPointXY> scratch;
  if (!entries.empty()) {
    AddVertex(*chain, StraightVertex(entries.front().StartPoint));
    for (const TEntXCatena& entry : entries)
      if (entry.Entity) AppendEntityVertices(*chain, entry, scratch);
    chain->Layer = entries.front().Entity ? entries.front().Entity->Layer : -1;
  }
  if (!chain->Vertices.empty())
    chain->Closed = SamePointXYTol(chain->Vertices.front().Point, chain->Vertices.back().Point, ChainTol());
  // Closed chains are kept counter-clockwise.
  if (chain->Closed && ContourSignedArea(*chain) > 0) ReverseContour(*chain);
  chain->Reversed = false;
  return AddUnlessPresent(context, std::move(chain), true);
}

int SplitIntoChains(TChainSet& context, TListEntXCatena list) {
  TChainOrderer orderer(list);
  std::vector<std::size_t> path;
  TListEntXCatena entries;
  int built = 0;
  for (std::size_t first = orderer.FirstUnused(0); first < list.size(); first = orderer.FirstUnused(first)) {
    orderer.Path(first, path);
    entries.clear();
    for (const std::size_t i : path) entries.push_back(list[i]);
    const std::size_t before = context.WorkingChains.Count();
    BuildChain(context, entries);
    if (context.WorkingChains.Count() > before) ++built;
  }
  return built;
}

// ---------------------------------------------------------------------------------- chain commands

TCatena* ChainFromPick(TChainSet& context, TQZCmp2D& drawing, TObject2D& picked) {
  TEntXCatena first = EntityEndpoints(picked);
  if (!first.Entity) return nullptr;
  TListEntXCatena list{first};
  {
    auto it = drawing.ObjectsIterator();
    for (TGraphicObject* item : it) {
      if (item == &picked || !IsShown(*item, drawing.Layers)) continue;
      if (item->Is<TPunto2D>() || item->Is<TBitmap2D>() || item->Is<TContainer2D>() || item->Is<TBlock2D>()) continue;
      TEntXCatena entry = EntityEndpoints(*static_cast<TObject2D*>(item));
      if (entry.Entity) list.push_back(entry);
    }
  }
  const int n = OrderChainEntries(list);
  return &BuildChain(context, std::span<const TEntXCatena>(list.data(), static_cast<std::size_t>(n)));
}

int ChainsFromEntities(TChainSet& context, const std::vector<TObject2D*>& entities) {
  TListEntXCatena list;
  list.reserve(entities.size());
  for (TObject2D* object : entities) {
    if (!object) continue;
    TEntXCatena entry = EntityEndpoints(*object);
    if (entry.Entity) list.push_back(entry);
  }
  return SplitIntoChains(context, std::move(list));
}

int AllChains(TChainSet& context, TQZCmp2D& drawing) {
  std::vector<TListEntXCatena> layers(TLayers::Count);
  {
    auto it = drawing.ObjectsIterator();
    for (TGraphicObject* item : it) {
      if (!IsShown(*item, drawing.Layers)) continue;
      TEntXCatena entry = EntityEndpoints(*static_cast<TObject2D*>(item));
      if (entry.Entity) layers[item->Layer].push_back(entry);
    }
  }
  int built = 0;
  for (TListEntXCatena& entries : layers)
    if (!entries.empty()) built += SplitIntoChains(context, std::move(entries));
  return built;
}

std::vector<TPointXY> ChainableEndPoints(TQZCmp2D& drawing) {
  std::vector<TPointXY> points;
  auto it = drawing.ObjectsIterator();
  for (TGraphicObject* item : it) {
    if (!IsShown(*item, drawing.Layers)) continue;
    const TEntXCatena entry = EntityEndpoints(*static_cast<TObject2D*>(item));
    if (!entry.Entity) continue;
    points.push_back(entry.StartPoint);
    points.push_back(entry.EndPoint);
  }
  return points;
}

double PointChainDiameter(const TAVertice& vertex) {
  return vertex.Tag > 0 ? vertex.Tag * 1e-4 : 0;
}

void SetPointChainDiameter(TAVertice& vertex, double diameter) {
  const double units = std::round(diameter * 1e4);
  vertex.Tag =
      units > 0 && units <= double(std::numeric_limits<std::int32_t>::max()) ? static_cast<std::int32_t>(units) : 0;
}

std::unique_ptr<TCatena> BuildPointChain(const std::vector<TObject2D*>& entities, const TLayers& layers, int mode,
                                         const TDiameterFilter& filter) {
  auto chain = std::make_unique<TCatena>();
  for (TObject2D* object : entities) {
    if (!object || !IsShown(*object, layers)) continue;
    auto* e = dynamic_cast<TPrimitive2D*>(object);
    if (!e || e->ControlPoints().Count() < 1) continue;
    bool accepted = false;
    if (e->Is<TPunto2D>()) {
      accepted = (mode & PointChainMode::Points) != 0;
    } else if (auto* arc = dynamic_cast<TArco2D*>(e)) {
      accepted = (mode & PointChainMode::Arcs) != 0 && IsFullTurn(*arc) && PassesDiameterFilter(*e, filter);
    } else if (e->Is<TCerchio2D>()) {
      accepted = (mode & PointChainMode::Circles) != 0 && PassesDiameterFilter(*e, filter);
    }
    if (!accepted) continue;
    TAVertice vertex = StraightVertex(EntityPointXY(*e, 0));
    if (!e->Is<TPunto2D>() && e->ControlPoints().Count() >= 2)
      SetPointChainDiameter(vertex, 2 * DistanceXY(EntityPointXY(*e, 0), EntityPointXY(*e, 1)));
    AddVertex(*chain, vertex);
  }
  chain->ID = 0;
  chain->Closed = false;
  return chain;
}

TCatena* AllPointsChain(TChainSet& context, TQZCmp2D& drawing, int mode, const TDiameterFilter& filter) {
  RestoreChains(context);
  auto chain = BuildPointChain(DrawingObjects(drawing), drawing.Layers, mode, filter);
  if (chain->Vertices.empty()) return nullptr;
  return &AddUnlessPresent(context, std::move(chain), false);
}

TCatena& SelectedPointsChain(TChainSet& context, const TLayers& layers, const std::vector<TObject2D*>& entities,
                             int mode, const TDiameterFilter& filter) {
  RestoreChains(context);
  return AddUnlessPresent(context, BuildPointChain(entities, layers, mode, filter), false);
}

void ClearChains(TChainSet& context) {
  context.WorkingChains.Clear();
}

void DeleteLastChain(TChainSet& context) {
  context.WorkingChains.DeleteLast();
}

// ---------------------------------------------------------------------------------- drilling order

TPointXY DrillOrderCorner(int button) {
  switch (button) {
    case 1:
      return {-10000, 10000};
    case 2:
      return {-10000, -10000};
    case 3:
      return {10000, 10000};
    default:
      return {10000, -10000};
  }
}

void OrderDrillPoints(TChainSet& context, const TPointXY& corner, bool on) {
  TListaCatene& working = context.WorkingChains;
  if (working.Empty()) return;
  if (!on) {
    RestoreChains(context);
    return;
  }
  if (!context.SavedChains) {
    context.SavedChains = std::make_unique<TListaCatene>();
    CopyChains(*context.SavedChains, working);
  }
  std::vector<TAVertice> points;
  for (const auto& chain : working) points.insert(points.end(), chain->Vertices.begin(), chain->Vertices.end());
  working.Clear();
  // Nearest neighbour from the corner; distances as single floats, a later point wins a tie.
  TPointXY ref = corner;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::size_t best = i;
    float bestDistance = static_cast<float>(DistanceXY(ref, points[i].Point));
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      const float d = static_cast<float>(DistanceXY(ref, points[j].Point));
      if (d <= bestDistance) {
        bestDistance = d;
        best = j;
      }
    }
    std::swap(points[i], points[best]);
    ref = points[i].Point;
  }
  auto chain = std::make_unique<TCatena>();
  chain->Vertices = std::move(points);
  chain->ID = 0;
  chain->Closed = false;
  // The user chose this order: drilling keeps it.
  chain->Aux = ChainAux::FixedStart;
  working.Add(std::move(chain));
}

void RestoreChains(TChainSet& context) {
  if (!context.SavedChains) return;
  CopyChains(context.WorkingChains, *context.SavedChains);
  context.SavedChains.reset();
}

// ---------------------------------------------------------------------------------- queries, edits

TChainNearest NearestPointOnChains(const TListaCatene& chains, const TPointXY& q) {
  TChainNearest result;
  TContourNearest best;
  for (const auto& chain : chains) {
    if (NearestPointOnContour(*chain, q, best)) result.ChainID = chain->ID;
  }
  result.Distance = best.Distance;
  result.Point = best.Point;
  result.VertexIndex = best.VertexIndex;
  return result;
}

void ReadChainList(TStream& stream, const std::string& version, TListaCatene& chains, TGestioneID& ids) {
  chains.Clear();
  auto invalid = [&chains] {
    chains.Clear();
    throw ECADFileNotValid("LoadFromStream: Invalid stream.");
  };
  std::int32_t countLessOne = 0;
  try {
    countLessOne = stream.ReadI32();
  } catch (const EStreamError&) {
    invalid();
  }
  const std::uint64_t count = countLessOne < 0 ? 0 : std::uint64_t(countLessOne) + 1;
  // Each contour takes at least its count and closed flag.
  if (count > stream.Remaining() / 5) invalid();
  try {
    for (std::uint64_t i = 0; i < count; ++i) {
      auto chain = std::make_unique<TCatena>();
      ReadContour(stream, version, *chain);
      chains.Add(std::move(chain));
    }
  } catch (const ECADFileNotValid&) {
    invalid();
  }
  for (const auto& chain : chains) ids.MoveBeyond(chain->ID);
}

void WriteChainList(TStream& stream, const TListaCatene& chains) {
  stream.WriteI32(static_cast<std::int32_t>(chains.Count()) - 1);
  for (const auto& chain : chains) WriteContour(stream, *chain);
}

}  // namespace vorlan
