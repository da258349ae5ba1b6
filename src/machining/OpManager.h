#pragma once
// Machining operations and the operation manager. An operation is one job on the machine: its kind, its
// parameters (with its own tool), the chains of drawing geometry it works on and the NC curves of its
// toolpath. The manager keeps the operations in machining order for the whole run, saves them in the
// project file behind the drawing (it is the document's machining hook) and tells the machining tree
// about every operation that comes and goes.
//
// The operation list in the project file (little-endian):
//   int32   number of operations - 1 (-1: none; any negative value reads as none)
//   per operation:
//     the parameter record
//     the chain list (int32 count - 1, then the contours)
//     int32 number of NC curves - 1, then the NC-curve records
//     int32 the kind (1 to 5)
//     a V-carve (kind 5, streams "QZ-003" and later): its settings block, see TVCarveSettings

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Chains.h"
#include "machining/CurvaNci.h"
#include "machining/ParametriOperazione.h"
#include "model/BmpImage.h"
#include "model/GraphicObject.h"
#include "model/QZCmp2D.h"

namespace vorlan {

namespace OpKind {
constexpr std::uint8_t None = 0;
constexpr std::uint8_t Contour = 1;
constexpr std::uint8_t Pocket = 2;
constexpr std::uint8_t Drill = 3;
constexpr std::uint8_t FourAxis = 4;
constexpr std::uint8_t VCarve = 5;
constexpr std::uint8_t LaserCut = 6;    // the beam along the chains, or offset by half the kerf
constexpr std::uint8_t LaserFill = 7;   // closed chains filled by scan lines
constexpr std::uint8_t LaserImage = 8;  // a picture of the drawing engraved line by line
}  // namespace OpKind

inline bool IsLaserKind(std::uint8_t kind) {
  return kind >= OpKind::LaserCut && kind <= OpKind::LaserImage;
}

// The oldest project version tag that may hold a V-carve operation; a project holding one is written
// with it, so that older readers refuse it instead of taking its settings block for the next operation.
constexpr const char* VCarveVersion = "QZ-003";

// What a V-carve keeps beside the parameter record (whose tool is the V-bit, whose DepthTotal is the
// deepest the V goes and whose step-over and pocket type the floor pocket uses). The block after the
// operation's kind, little-endian:
//   int32    L, the bytes that follow (at least 12)
//   float64  PruneTolerance (0: the default, DefaultPruneTolerance)
//   int32    1: a clear tool record follows; 0: none (the floor is left)
//   157+N    the clear tool (with flag 1)
//   ...      the rest of the L bytes: kept as read and written back
// A block cut short or whose length does not hold its fields is an invalid stream.
struct TVCarveSettings {
  double PruneTolerance = 0;
  bool HasClearTool = false;
  TDatiUtensile ClearTool;  // a flat tool that clears the floor where the V reaches its deepest
  std::string Kept;         // bytes of a later version's block
};
constexpr double DefaultPruneTolerance = 0.02;
inline double PruneToleranceOf(const TVCarveSettings& v) {
  return std::isfinite(v.PruneTolerance) && v.PruneTolerance > 0 ? v.PruneTolerance : DefaultPruneTolerance;
}

// A project holding a laser operation, or NC curves that carry the beam's power along their path, is
// written with LaserVersion (machining/CurvaNci.h).

// How an image engraving turns grey into burns.
namespace LaserDither {
constexpr std::int32_t Greyscale = 0;  // the power follows the grey between minimum and full power
constexpr std::int32_t Threshold = 1;
constexpr std::int32_t FloydSteinberg = 2;
constexpr std::int32_t Jarvis = 3;
constexpr std::int32_t Stucki = 4;
constexpr std::int32_t Ordered = 5;
constexpr std::int32_t Count = 6;
}  // namespace LaserDither
// The names of the dither modes, by number (the command line's --dither words).
inline constexpr const char* LaserDitherNames[] = {"greyscale", "threshold", "floyd-steinberg",
                                                   "jarvis",    "stucki",    "ordered"};

// What a laser operation keeps beside the parameter record. The beam is the record's tool: its feed
// rate is the head's speed while the beam burns, its coolant switch the air assist, its number the tool
// number of the program. Power is in percent of the definition's full power (its PowerMax).
//
// The block after the operation's kind, little-endian:
//   int32    L, the bytes that follow (at least 100)
//   float64  Power (percent, 0 to 100)
//   float64  MinPower (percent, 0 to Power; the white of a greyscale picture)
//   int32    Passes (at least 1)
//   int32    flags: bit 0 a focus height follows in FocusZ; bit 1 the picture is placed by its box
//            (ImageBox) rather than by its entity
//   float64  FocusZ
//   float64  Interval (the distance between scan lines; 0 for an image: its own resolution)
//   float64  Angle (degrees; the scan lines' direction)
//   float64  Kerf (the beam's width; a cut is offset by half of it)
//   float64  Overscan (how far the head runs on past each scan line with the beam off)
//   int32    Dither (LaserDither)
//   int32    ImageId (the picture entity's ID; 0 none)
//   4 x 8    ImageBox: left, bottom, right, top
//   ...      the rest of the L bytes: kept as read and written back
// A block cut short or whose length does not hold its fields is an invalid stream.
struct TLaserSettings {
  double Power = 100;
  double MinPower = 0;
  std::int32_t Passes = 1;
  bool HasFocusZ = false;
  double FocusZ = 0;
  double Interval = 0.1;
  double Angle = 0;
  double Kerf = 0;
  double Overscan = 0;
  std::int32_t Dither = LaserDither::Greyscale;
  bool ByBox = false;
  std::int32_t ImageId = 0;
  double ImageBox[4] = {0, 0, 0, 0};
  std::int32_t FlagsAsRead = 0;  // flag bits this version has no meaning for, written back
  std::string Kept;              // bytes of a later version's block
};
constexpr double DefaultLaserInterval = 0.1;
// What the laser operation of the kind cannot use, as a message (power above 100 % or below 0, a
// minimum above the power, fewer than one pass, an interval of 0 or less for a fill, a negative kerf or
// overscan, a speed of 0 or less); empty when the values are fine.
std::string LaserSettingsProblem(std::uint8_t kind, const TLaserSettings& settings, double speed);

// Finds the picture of an image engraving in the drawing: the picture entity of ImageId (with 0, the
// first picture of the drawing, whose ID it takes) and, unless the operation is placed by its box, the
// entity's box as ImageBox; the picture goes into op.Picture. The answer is a message when there is no
// such picture or it has no size, otherwise empty.
class TOpManagerField;
std::string PlaceLaserPicture(TOpManagerField& op, TQZCmp2D& doc);

class TOpManagerField {
 public:
  // A new operation: empty lists, parameters at zero except one depth pass, not accepted, on.
  explicit TOpManagerField(std::uint8_t kind = OpKind::None) : OpKind(kind) {}
  TOpManagerField(const TOpManagerField&) = delete;
  TOpManagerField& operator=(const TOpManagerField&) = delete;

  TParametriOperazione Params;
  TListaCatene Chains;  // for a drilling operation its vertices are the holes
  TListaCurveNci NcCurves;
  std::uint8_t OpKind = OpKind::None;
  // The kind as the file held it when it is none of the kinds above (OpKind is None then); written back.
  std::int32_t KindAsRead = 0;
  TVCarveSettings VCarve;  // used by a V-carve only
  TLaserSettings Laser;    // used by the laser kinds only
  // An image engraving's picture, placed by PlaceLaserPicture before posting; not stored (the project
  // keeps the entity's ID and the box).
  std::shared_ptr<const TBmpImage> Picture;
  // Set when the operation is opened for editing; an operation under construction that never joined
  // the manager is discarded when the tool window hides.
  bool Accepted = false;
  TTreeNodeHandle TreeNode = nullptr;  // its node in the machining tree
  bool Off = false;                    // skipped by posting; saved as bit 0 of Params.Reserved1
  // The depth-pass calculator's two lines for the pass labels of the contour and pocket pages.
  std::string PassInfo1;
  std::string PassInfo2;
};

// The machining tree of the main window; the shell implements it.
class TOperationTree {
 public:
  virtual ~TOperationTree() = default;
  // Adds the operation's node (and sets its TreeNode); nothing while the tree has no root.
  virtual void AddOperationNode(TOpManagerField& op) = 0;
  // Removes the operation's node, if it has one.
  virtual void DeleteOperationNode(TOpManagerField& op) = 0;
};

class TOpManager : public TMachiningStreamHook {
 public:
  // Chains read from a project take their IDs into account in chainIds, so new chains never repeat one.
  explicit TOpManager(TGestioneID& chainIds) : ChainIds(chainIds) {}
  TOpManager(const TOpManager&) = delete;
  TOpManager& operator=(const TOpManager&) = delete;
  ~TOpManager() override;

  std::size_t Count() const { return Operations.size(); }
  bool Empty() const { return Operations.empty(); }
  TOpManagerField& Operation(std::size_t index) { return *Operations[index]; }
  const TOpManagerField& Operation(std::size_t index) const { return *Operations[index]; }
  // The operation's place in the list, or -1.
  int IndexOf(const TOpManagerField* op) const;

  // Appends the operation and gives it a tree node.
  TOpManagerField& AddOperation(std::unique_ptr<TOpManagerField> op);
  // Puts the operation at index (at the end when index is past it); the tree shows the new order.
  TOpManagerField& InsertOperation(std::size_t index, std::unique_ptr<TOpManagerField> op);
  // Removes and frees the operation at index (its tree node goes too); clears CurrentOperation when it
  // was that one. An index outside the list does nothing.
  void DeleteOperation(std::size_t index);
  // Removes every operation, last to first, and clears CurrentOperation.
  void DeleteAllOperations();
  // The neighbour in the list, or none when op is not in the list or has no neighbour on that side.
  TOpManagerField* NextOperation(const TOpManagerField* op);
  TOpManagerField* PreviousOperation(const TOpManagerField* op);

  // The operation being edited or posted alone; none at start.
  TOpManagerField* CurrentOperation = nullptr;

  void SetTree(TOperationTree* tree) { Tree = tree; }

  // The operation list of a project file. Loading appends the stream's operations to those present,
  // all or none: a damaged list (data cut short, a count larger than what is left) raises ECADFileNotValid
  // "LoadFromStream: Invalid stream." and adds nothing.
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream, const std::string& version) override;
  // LaserVersion when the list holds a laser operation or a curve carrying power, else VCarveVersion
  // when it holds a V-carve, else HeightsVersion when an NC curve carries heights
  // along its path, otherwise none.
  std::string VersionNeeded() const override;

  // Opens a project in place of the present one: load (which reads the project through the document)
  // runs with the present operations set aside. When it succeeds they are freed, so the manager holds
  // the project's operations only; when it throws they come back as they were, with their tree nodes
  // and the current operation, and the exception goes on.
  void ReplaceOperations(const std::function<void()>& load);

 private:
  TGestioneID& ChainIds;
  TOperationTree* Tree = nullptr;
  std::vector<std::unique_ptr<TOpManagerField>> Operations;
};

// Whether the kind is one this version calculates and posts.
inline bool KnownOpKind(std::int32_t kind) {
  return kind >= OpKind::Contour && kind <= OpKind::LaserImage;
}

// Dest takes everything of src an operation saves, and its Accepted flag and pass lines; dest keeps its
// tree node. The tabs' markers (drawing objects of the pages that show src) stay with src.
void AssignOperation(TOpManagerField& dest, const TOpManagerField& src);
std::unique_ptr<TOpManagerField> CopyOperation(const TOpManagerField& src);

// Reads one operation as the list holds it; raises ECADFileNotValid on damaged data.
std::unique_ptr<TOpManagerField> ReadOperation(TStream& stream, const std::string& version, TGestioneID& chainIds);
void WriteOperation(TStream& stream, const TOpManagerField& op);

}  // namespace vorlan
