#pragma once
// Chains: contours collected from connected drawing entities, the input of every machining operation.
// The working chain list, the list kept while a drilling order is shown, and the chain ID counter live
// in a TChainSet; everything here works on one given to it. How the chain pages show and turn them is
// the editing layer's (editing/Chains.h).
//
// Entities meet when their end points lie within the chain tolerance of each other, compared per
// coordinate. A path grows only forwards from its first entity; where several entities could follow,
// the one earliest in the list wins, so the chains come out the same however the lookup is done.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "geometry/ACurva.h"
#include "model/Layer.h"
#include "model/Object2D.h"

namespace vorlan {

class TQZCmp2D;
class TPrimitive2D;
class TStream;

// Bits of a chain's Aux word (stored with the chain; chains built here start with none).
namespace ChainAux {
// The user placed the chain's start with the start scroll: machining starts the cut there instead of
// where the tool happens to be nearest. On the point chain of a drilling order: the holes are drilled in
// that order instead of nearest next.
constexpr std::uint16_t FixedStart = 1;
}  // namespace ChainAux

// A contour built from drawing entities.
class TCatena : public TACurva {
 public:
  // The layer of the entity it starts with, or -1 for a point chain (not stored).
  int Layer = -1;
};

class TListaCatene : public TCurveList<TCatena> {
 public:
  bool ReverseDirection = false;  // the chains are shown, and to be followed, from end to start
};

// Dest gets deep copies of Src's chains and its ReverseDirection.
void CopyChains(TListaCatene& dest, const TListaCatene& src);
// The first chain with this ID, or none.
TCatena* ChainByID(TListaCatene& chains, std::int32_t id);

// Hands out chain IDs 1, 2, 3 ... for the life of the program. Chains read from a stream keep their
// IDs; the counter then moves past them, so that no new chain repeats one.
class TGestioneID {
 public:
  std::int32_t Next() { return ++Value; }
  void MoveBeyond(std::int32_t id) { Value = std::max(Value, id); }
  std::int32_t Current() const { return Value; }

 private:
  std::int32_t Value = 0;
};

struct TChainSet {
  TListaCatene WorkingChains;
  // Present only while a drilling order is applied: the chains as they were before it.
  std::unique_ptr<TListaCatene> SavedChains;
  TGestioneID ChainIDCounter;
};

// An entity offered for chaining, with its end points in world space.
struct TEntXCatena {
  std::int32_t EntityID = -1;  // -1: the entity cannot be chained
  TPointXY StartPoint;
  TPointXY EndPoint;
  bool Reversed = false;
  TPrimitive2D* Entity = nullptr;  // not owned
};
using TListEntXCatena = std::vector<TEntXCatena>;

// Lines, frames, arcs, circles, polylines and other curves can be chained; anything else gets
// EntityID -1.
TEntXCatena EntityEndpoints(TObject2D& entity);

// The start and end points of every shown object that can be chained, two per object, in drawing order.
std::vector<TPointXY> ChainableEndPoints(TQZCmp2D& drawing);

// Reorders the list so that its first n entries form one connected path starting with entry 0, and
// returns n (1 for fewer than two entries). Entries joined by their end point are reversed (their end
// points swapped). When nothing joins the end of entry 0, the path is tried once from its start.
int OrderChainEntries(TListEntXCatena& list);

// Whether two chains run over the same path within tol: the same vertices in either direction, a closed
// one from any of its vertices.
bool SameChainPath(const TACurva& a, const TACurva& b, double tol);

// Builds a chain from connected, ordered entries: numbered, closed when it ends where it starts (then
// turned counter-clockwise), appended to the working chains. A chain whose path the working chains
// hold already is not added again (it would be cut twice): the one present is given back.
TCatena& BuildChain(TChainSet& context, std::span<const TEntXCatena> entries);

// Orders the list into paths, one after the other, and builds each into a chain; returns how many were
// added.
int SplitIntoChains(TChainSet& context, TListEntXCatena list);

// ----------------------------------------------------------------------------------- chain commands

// The chain that starts at the picked entity, among the visible chainable entities of the drawing on
// visible layers (points, images, groups and block references left out). Gives none, and builds
// nothing, when the picked entity cannot be chained.
TCatena* ChainFromPick(TChainSet& context, TQZCmp2D& drawing, TObject2D& picked);
// As many chains as the entities form; those that cannot be chained are left out. Returns how many.
int ChainsFromEntities(TChainSet& context, const std::vector<TObject2D*>& entities);
// Every visible chainable entity on a visible layer, layer by layer in ascending order, so that no chain
// joins entities of two layers. Returns how many.
int AllChains(TChainSet& context, TQZCmp2D& drawing);

// What a point chain takes: point entities, or full-turn arcs and circles (their centres).
namespace PointChainMode {
constexpr int Points = 2;
constexpr int Arcs = 8;
constexpr int Circles = 16;
constexpr int ArcsAndCircles = Arcs | Circles;
}  // namespace PointChainMode

// Arcs and circles are taken only when their diameter (in world space) is Diameter within Tolerance.
struct TDiameterFilter {
  bool On = false;
  double Diameter = 0;
  double Tolerance = 0.02;
};

// A point chain's vertex keeps the diameter of the circle or full-turn arc it stands for in its Tag, in
// ten-thousandths of the drawing unit: 0 for a point entity, and in chains of older versions, which
// kept centres only (and a Tag of 0), so they stay as they were stored. Diameters beyond what the Tag
// holds are kept as 0.
double PointChainDiameter(const TAVertice& vertex);
void SetPointChainDiameter(TAVertice& vertex, double diameter);

// One open chain with ID 0 whose straight vertices are the positions of the accepted entities, in the
// given order, with the diameters of the circles and arcs: visible entities on visible layers of the
// kinds of the mode.
std::unique_ptr<TCatena> BuildPointChain(const std::vector<TObject2D*>& entities, const TLayers& layers, int mode,
                                         const TDiameterFilter& filter);
// Every entity of the drawing: the drilling order is dropped first, and an empty chain is not kept; a
// chain of the same points as one present is not added again (the one present is given back).
// Returns the chain appended, or none.
TCatena* AllPointsChain(TChainSet& context, TQZCmp2D& drawing, int mode, const TDiameterFilter& filter);
// The selected entities: the drilling order is dropped first, and the chain is appended even when empty.
TCatena& SelectedPointsChain(TChainSet& context, const TLayers& layers, const std::vector<TObject2D*>& entities,
                             int mode, const TDiameterFilter& filter);

void ClearChains(TChainSet& context);
void DeleteLastChain(TChainSet& context);

// ------------------------------------------------------------------------------------ drilling order

// The corner the drilling order starts from for the four order buttons (1 to 4).
TPointXY DrillOrderCorner(int button);
// With on, puts every vertex of the working chains into one open chain (ID 0, marked
// ChainAux::FixedStart) in nearest-neighbour order from the corner, keeping the chains as they were in SavedChains (the
// first time); without, restores them. Nothing when there are no working chains.
void OrderDrillPoints(TChainSet& context, const TPointXY& corner, bool on);
// Brings back the chains from before the drilling order, if one is applied.
void RestoreChains(TChainSet& context);

// --------------------------------------------------------------------------------- queries and edits

struct TChainNearest {
  double Distance = 1e8;
  TPointXY Point;
  int VertexIndex = -1;
  std::int32_t ChainID = 0;
  bool Found() const { return VertexIndex >= 0; }
};
// The nearest point of all chains to q; a later chain wins only when strictly nearer.
TChainNearest NearestPointOnChains(const TListaCatene& chains, const TPointXY& q);

// The points of a polyline, or the approximating polyline of another curve, in world space (none for a
// curve whose profile was never made).
void WorldOutline(TPrimitive2D& entity, std::vector<TPointXY>& points);

// The chain list of an operation stream: count - 1 (int32), then the contours. Reading moves the ID
// counter past the IDs read; a damaged list raises ECADFileNotValid and leaves chains empty.
void ReadChainList(TStream& stream, const std::string& version, TListaCatene& chains, TGestioneID& ids);
void WriteChainList(TStream& stream, const TListaCatene& chains);

}  // namespace vorlan
