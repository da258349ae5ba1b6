/*
 * Reads, writes, copies and checks the machining operations of a project, and keeps the manager's
 * ordered list of them in step with an optional tree of nodes. An operation's record holds its
 * parameters, chains, computed curves and kind, then a length-prefixed V-carve or laser block
 * whose bytes past the known fields are kept in Kept and written back. Loading reads a whole list
 * aside before any operation joins the manager, and ReplaceOperations puts the previous list back
 * when a load throws. VersionNeeded picks the tag the saved list needs, looking at laser content
 * first, then V-carves, then curve heights.
 */
#include "machining/OpManager.h"

#include <algorithm>
#include <cmath>

#include "model/Bitmap2D.h"
#include "model/Layer.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

// Every read failure, whether a count that cannot fit or a stream error, ends in this one message.
[[noreturn]] void InvalidStream() {
  throw ECADFileNotValid("LoadFromStream: Invalid stream.");
}

// The fewest bytes an operation can take: a tool record with an empty name and the three counts. Used to
// refuse a count that cannot fit before anything is allocated.
constexpr std::uint64_t SmallestOperationBytes = ToolRecordFixedBytes + 3 * 4;

// Streams whose padded tag is before the V-carve tag have no V-carve block to read.
bool HoldsVCarveBlock(const std::string& version) {
  return PadVersionTag(version) >= PadVersionTag(VCarveVersion);
}

// The fixed part of the V-carve block after its length: the prune tolerance and the tool flag.
constexpr std::int32_t VCarveFixedBytes = 12;

// The length must cover at least the fixed 12 bytes and no more than the stream holds. What
// follows the known fields up to the block's end is kept raw, so fields this reader does not know
// are written back unchanged.
void ReadVCarveBlock(TStream& stream, TVCarveSettings& v) {
  const std::int32_t length = stream.ReadI32();
  if (length < VCarveFixedBytes || std::uint64_t(length) > stream.Remaining()) InvalidStream();
  const std::uint64_t end = stream.Position() + std::uint64_t(length);
  v.PruneTolerance = stream.ReadF64();
  const std::int32_t hasTool = stream.ReadI32();
  // Only 0 and 1 are accepted; any other value reads as a damaged stream.
  if (hasTool != 0 && hasTool != 1) InvalidStream();
  v.HasClearTool = hasTool == 1;
  if (v.HasClearTool) ReadTool(stream, v.ClearTool);
  // A clear tool may run past the declared length; that is refused here, before end minus position
  // could wrap below zero.
  if (stream.Position() > end) InvalidStream();
  v.Kept = stream.ReadBytes(static_cast<std::size_t>(end - stream.Position()));
}

// The block is built in memory first so that its length can be written ahead of it; Kept follows
// the known fields, where the reader finds it.
void WriteVCarveBlock(TStream& stream, const TVCarveSettings& v) {
  TMemoryStream block;
  block.WriteF64(v.PruneTolerance);
  block.WriteI32(v.HasClearTool ? 1 : 0);
  if (v.HasClearTool) WriteTool(block, v.ClearTool);
  block.Write(v.Kept.data(), v.Kept.size());
  const std::string& bytes = block.Bytes();
  stream.WriteI32(static_cast<std::int32_t>(bytes.size()));
  stream.Write(bytes.data(), bytes.size());
}

bool HoldsLaserBlock(const std::string& version) {
  return PadVersionTag(version) >= PadVersionTag(LaserVersion);
}

// The fixed part of the laser block after its length.
constexpr std::int32_t LaserFixedBytes = 8 + 8 + 4 + 4 + 8 + 8 + 8 + 8 + 8 + 4 + 4 + 4 * 8;
// LaserFixedBytes adds up what ReadLaserBlock reads: 16 for the two powers, 8 for passes and
// flags, 40 for five doubles, 8 for dither and image ID, 32 for the box, 104 in all.
constexpr std::int32_t LaserFocusBit = 1;
constexpr std::int32_t LaserByBoxBit = 2;

void ReadLaserBlock(TStream& stream, TLaserSettings& l) {
  const std::int32_t length = stream.ReadI32();
  if (length < LaserFixedBytes || std::uint64_t(length) > stream.Remaining()) InvalidStream();
  const std::uint64_t end = stream.Position() + std::uint64_t(length);
  l.Power = stream.ReadF64();
  l.MinPower = stream.ReadF64();
  l.Passes = stream.ReadI32();
  const std::int32_t flags = stream.ReadI32();
  l.HasFocusZ = (flags & LaserFocusBit) != 0;
  l.ByBox = (flags & LaserByBoxBit) != 0;
  // Unknown flag bits are kept apart and ORed back by the writer: flags 7 reads as focus and box
  // set with FlagsAsRead 4, and is written again as 7.
  l.FlagsAsRead = flags & ~(LaserFocusBit | LaserByBoxBit);
  l.FocusZ = stream.ReadF64();
  l.Interval = stream.ReadF64();
  l.Angle = stream.ReadF64();
  l.Kerf = stream.ReadF64();
  l.Overscan = stream.ReadF64();
  l.Dither = stream.ReadI32();
  l.ImageId = stream.ReadI32();
  for (double& side : l.ImageBox) side = stream.ReadF64();
  l.Kept = stream.ReadBytes(static_cast<std::size_t>(end - stream.Position()));
}

// Writes the fields in the reader's order; the flags word joins the kept bits with the two known
// ones.
void WriteLaserBlock(TStream& stream, const TLaserSettings& l) {
  TMemoryStream block;
  block.WriteF64(l.Power);
  block.WriteF64(l.MinPower);
  block.WriteI32(l.Passes);
  block.WriteI32(l.FlagsAsRead | (l.HasFocusZ ? LaserFocusBit : 0) | (l.ByBox ? LaserByBoxBit : 0));
  block.WriteF64(l.FocusZ);
  block.WriteF64(l.Interval);
  block.WriteF64(l.Angle);
  block.WriteF64(l.Kerf);
  block.WriteF64(l.Overscan);
  block.WriteI32(l.Dither);
  block.WriteI32(l.ImageId);
  for (const double side : l.ImageBox) block.WriteF64(side);
  block.Write(l.Kept.data(), l.Kept.size());
  const std::string& bytes = block.Bytes();
  stream.WriteI32(static_cast<std::int32_t>(bytes.size()));
  stream.Write(bytes.data(), bytes.size());
}

std::string PercentText(double value) {
  std::string text = FormatFloat(value);
  return text + " %";
}

}  // namespace

// Returns the first problem found, in this order, as a sentence for the user; an empty string
// means the settings can make an operation. Each test also refuses infinities and NaN through
// isfinite.
std::string LaserSettingsProblem(std::uint8_t kind, const TLaserSettings& l, double speed) {
  if (!std::isfinite(l.Power) || l.Power < 0 || l.Power > 100)
    return "The laser power must lie from 0 to 100 %, not " + PercentText(l.Power) + ".";
  if (!std::isfinite(l.MinPower) || l.MinPower < 0)
    return "The minimum laser power must lie from 0 to 100 %, not " + PercentText(l.MinPower) + ".";
  // MinPower above 100 is refused here, since by now Power is at most 100.
  if (l.MinPower > l.Power)
    return "The minimum laser power (" + PercentText(l.MinPower) + ") must not lie above the power (" +
           PercentText(l.Power) + ").";
  if (l.Passes < 1) return "A laser operation needs at least one pass, not " + std::to_string(l.Passes) + ".";
  if (!std::isfinite(speed) || speed <= 0) return "The laser's speed must lie above 0, not " + FormatFloat(speed) + ".";
  if (!std::isfinite(l.Kerf) || l.Kerf < 0) return "The kerf must not be negative: " + FormatFloat(l.Kerf) + ".";
  if (!std::isfinite(l.Overscan) || l.Overscan < 0)
    return "The overscan must not be negative: " + FormatFloat(l.Overscan) + ".";
  if (!std::isfinite(l.Angle)) return "The scan angle is not a number.";
  if (l.HasFocusZ && !std::isfinite(l.FocusZ)) return "The focus height is not a number.";
  // An image takes its own resolution with an interval of 0; a fill needs lines some distance apart.
  const bool ownResolution = kind == OpKind::LaserImage && l.Interval == 0;
  // An image with Interval -1 is still refused; only exactly 0 takes the picture's pixels.
  if (!ownResolution && (!std::isfinite(l.Interval) || l.Interval <= 0))
    return "The line interval must lie above 0, not " + FormatFloat(l.Interval) + ".";
  // Only images carry a dither index; it must lie below LaserDither::Count.
  if (kind == OpKind::LaserImage && (l.Dither < 0 || l.Dither >= LaserDither::Count))
    return "The dither mode " + std::to_string(l.Dither) + " is not one this version knows.";
  return {};
}

// Takes the first bitmap in the drawing when ImageId is 0, otherwise the one with that ID, and
// records its ID so the operation keeps to that bitmap afterwards. Returns a message for the user,
// or empty on success.
std::string PlaceLaserPicture(TOpManagerField& op, TQZCmp2D& doc) {
  TBitmap2D* picture = nullptr;
  {
    auto it = doc.ObjectsIterator();
    for (TGraphicObject* item : it) {
      auto* bitmap = dynamic_cast<TBitmap2D*>(item);
      if (bitmap && (op.Laser.ImageId == 0 || bitmap->ID == op.Laser.ImageId)) {
        picture = bitmap;
        break;
      }
    }
  }
  if (!picture)
    return op.Laser.ImageId == 0 ? "The drawing holds no picture to engrave."
                                 : "The picture " + std::to_string(op.Laser.ImageId) + " is not in the drawing.";
  op.Laser.ImageId = picture->ID;
  // With ByBox the box the user set is kept; otherwise it follows the bitmap's two corners.
  if (!op.Laser.ByBox) {
    const TPoint2D a = picture->WorldPoint(0);
    const TPoint2D b = picture->WorldPoint(1);
    // Sorted per axis whichever corner is which: corners (10, 50) and (30, 20) give the box 10,
    // 20, 30, 50.
    op.Laser.ImageBox[0] = std::min(a.X, b.X);
    op.Laser.ImageBox[1] = std::min(a.Y, b.Y);
    op.Laser.ImageBox[2] = std::max(a.X, b.X);
    op.Laser.ImageBox[3] = std::max(a.Y, b.Y);
  }
  const double* box = op.Laser.ImageBox;
  // The negated comparisons also refuse a NaN side, as every comparison with NaN is false.
  if (!(box[2] - box[0] > 0) || !(box[3] - box[1] > 0) || picture->Image().IsEmpty())
    return "The picture " + std::to_string(picture->ID) + " has no size to engrave.";
  // The operation holds its own copy of the image, shared by copies made with AssignOperation.
  op.Picture = std::make_shared<const TBmpImage>(picture->Image());
  return {};
}

// The record's parts are read in the order WriteOperation writes them; the kind read last decides
// whether a V-carve or laser block follows.
std::unique_ptr<TOpManagerField> ReadOperation(TStream& stream, const std::string& version, TGestioneID& chainIds) {
  auto op = std::make_unique<TOpManagerField>();
  try {
    ReadParams(stream, version, op->Params);
    // The off switch travels in the record's first reserved byte.
    op->Off = (op->Params.Reserved1 & OffBit) != 0;
    // The off bit is cleared from the parameters so it lives only in Off; WriteParams gets Off
    // separately and puts it back.
    op->Params.Reserved1 &= static_cast<std::uint8_t>(~OffBit);
    ReadChainList(stream, version, op->Chains, chainIds);
    const std::int32_t curvesLessOne = stream.ReadI32();
    // The count is stored less one: any negative value means no curves, 0 means one.
    const std::uint64_t curves = curvesLessOne < 0 ? 0 : std::uint64_t(curvesLessOne) + 1;
    // A curve takes at least its count, its closed flag, Z and the cycle code.
    if (curves > stream.Remaining() / 17) InvalidStream();
    for (std::uint64_t i = 0; i < curves; ++i) {
      auto curve = std::make_unique<TCurvaNci>();
      ReadNcCurve(stream, version, *curve);
      op->NcCurves.Add(std::move(curve));
    }
    const std::int32_t kind = stream.ReadI32();
    // A V-carve's settings come only with the tag that announces them; in an older stream the kind is
    // some other writer's and is kept as read.
    const bool laser = kind >= OpKind::LaserCut && kind <= OpKind::LaserImage;
    // An unknown kind, or a V-carve or laser kind in a stream too old for its block, goes to
    // KindAsRead; OpKind keeps its default, so no block is read for it.
    if (KnownOpKind(kind) && (kind != OpKind::VCarve || HoldsVCarveBlock(version)) &&
        (!laser || HoldsLaserBlock(version)))
      op->OpKind = static_cast<std::uint8_t>(kind);
    else
      op->KindAsRead = kind;
    if (op->OpKind == OpKind::VCarve) ReadVCarveBlock(stream, op->VCarve);
    if (IsLaserKind(op->OpKind)) ReadLaserBlock(stream, op->Laser);
  } catch (const EStreamError&) {
    InvalidStream();
  }
  return op;
}

// Chains and curves are copied one by one rather than shared with src.
void AssignOperation(TOpManagerField& dest, const TOpManagerField& src) {
  if (&dest == &src) return;
  dest.Params = src.Params;
  // The copy has no drawing objects of its own for its tabs yet, so each Marker is reset.
  for (TDatiTab& tab : dest.Params.Tabs.Tabs) tab.Marker = -1;
  CopyChains(dest.Chains, src.Chains);
  dest.NcCurves.Clear();
  for (const auto& curve : src.NcCurves) {
    auto copy = std::make_unique<TCurvaNci>();
    CopyNcCurve(*copy, *curve);
    dest.NcCurves.Add(std::move(copy));
  }
  dest.OpKind = src.OpKind;
  dest.KindAsRead = src.KindAsRead;
  dest.VCarve = src.VCarve;
  dest.Laser = src.Laser;
  dest.Picture = src.Picture;
  dest.Accepted = src.Accepted;
  dest.Off = src.Off;
  dest.PassInfo1 = src.PassInfo1;
  dest.PassInfo2 = src.PassInfo2;
}

std::unique_ptr<TOpManagerField> CopyOperation(const TOpManagerField& src) {
  // Made with src's kind, then filled by AssignOperation.
  auto copy = std::make_unique<TOpManagerField>(src.OpKind);
  AssignOperation(*copy, src);
  return copy;
}

void WriteOperation(TStream& stream, const TOpManagerField& op) {
  WriteParams(stream, op.Params, op.Off);
  WriteChainList(stream, op.Chains);
  // Stored less one, so an empty list writes -1, as ReadOperation expects.
  stream.WriteI32(static_cast<std::int32_t>(op.NcCurves.Count()) - 1);
  for (const auto& curve : op.NcCurves) WriteNcCurve(stream, *curve);
  // A kind that was not taken on reading goes back out as it was read.
  stream.WriteI32(op.OpKind == OpKind::None ? op.KindAsRead : op.OpKind);
  if (op.OpKind == OpKind::VCarve) WriteVCarveBlock(stream, op.VCarve);
  if (IsLaserKind(op.OpKind)) WriteLaserBlock(stream, op.Laser);
}

TOpManager::~TOpManager() = default;

// Linear search by address; -1 when op is not in the list, including null.
int TOpManager::IndexOf(const TOpManagerField* op) const {
  for (std::size_t i = 0; i < Operations.size(); ++i)
    if (Operations[i].get() == op) return static_cast<int>(i);
  return -1;
}

TOpManagerField& TOpManager::AddOperation(std::unique_ptr<TOpManagerField> op) {
  Operations.push_back(std::move(op));
  TOpManagerField& added = *Operations.back();
  if (Tree) Tree->AddOperationNode(added);
  return added;
}

TOpManagerField& TOpManager::InsertOperation(std::size_t index, std::unique_ptr<TOpManagerField> op) {
  // An index at or past the end appends.
  if (index >= Operations.size()) return AddOperation(std::move(op));
  // The reference is taken before op is moved from and left empty.
  TOpManagerField& inserted = *op;
  Operations.insert(Operations.begin() + static_cast<std::ptrdiff_t>(index), std::move(op));
  if (Tree) {
    // The tree adds at the end: the nodes from here on are made again in the list's order.
    for (std::size_t i = index + 1; i < Operations.size(); ++i) Tree->DeleteOperationNode(*Operations[i]);
    for (std::size_t i = index; i < Operations.size(); ++i) Tree->AddOperationNode(*Operations[i]);
  }
  return inserted;
}

void TOpManager::DeleteOperation(std::size_t index) {
  // An index out of range is ignored.
  if (index >= Operations.size()) return;
  // Moved out before erasing, so the operation still exists while its tree node is removed and
  // CurrentOperation is compared with it.
  std::unique_ptr<TOpManagerField> gone = std::move(Operations[index]);
  Operations.erase(Operations.begin() + static_cast<std::ptrdiff_t>(index));
  if (Tree) Tree->DeleteOperationNode(*gone);
  if (CurrentOperation == gone.get()) CurrentOperation = nullptr;
}

void TOpManager::DeleteAllOperations() {
  while (!Operations.empty()) DeleteOperation(Operations.size() - 1);
  CurrentOperation = nullptr;
}

TOpManagerField* TOpManager::NextOperation(const TOpManagerField* op) {
  const int index = IndexOf(op);
  // Null for the last operation and for one not in the list.
  if (index < 0 || std::size_t(index) + 1 >= Operations.size()) return nullptr;
  return Operations[std::size_t(index) + 1].get();
}

TOpManagerField* TOpManager::PreviousOperation(const TOpManagerField* op) {
  const int index = IndexOf(op);
  if (index <= 0) return nullptr;
  return Operations[std::size_t(index) - 1].get();
}

void TOpManager::SaveToStream(TStream& stream) {
  // Stored less one, like the curve count: -1 for no operations.
  stream.WriteI32(static_cast<std::int32_t>(Operations.size()) - 1);
  for (const auto& op : Operations) WriteOperation(stream, *op);
}

// A laser operation or any curve that writes power decides at once, whatever V-carves other
// operations hold. Empty when nothing needs a tag.
std::string TOpManager::VersionNeeded() const {
  for (const auto& op : Operations) {
    if (IsLaserKind(op->OpKind)) return LaserVersion;
    for (const auto& curve : op->NcCurves)
      if (WritesPower(*curve)) return LaserVersion;
  }
  for (const auto& op : Operations)
    if (op->OpKind == OpKind::VCarve) return VCarveVersion;
  for (const auto& op : Operations)
    for (const auto& curve : op->NcCurves)
      if (WritesHeights(*curve)) return HeightsVersion;
  return {};
}

void TOpManager::LoadFromStream(TStream& stream, const std::string& version) {
  std::vector<std::unique_ptr<TOpManagerField>> read;
  try {
    const std::int32_t countLessOne = stream.ReadI32();
    const std::uint64_t count = countLessOne < 0 ? 0 : std::uint64_t(countLessOne) + 1;
    // A count is refused when even that many operations of the smallest size would not fit in the
    // bytes left.
    if (count > stream.Remaining() / SmallestOperationBytes) InvalidStream();
    // All operations of the stream share the manager's ChainIds while their chains are read.
    for (std::uint64_t i = 0; i < count; ++i) read.push_back(ReadOperation(stream, version, ChainIds));
  } catch (const EStreamError&) {
    InvalidStream();
  }
  // Only a whole list joins the manager: a project that fails to open must not leave half of its
  // operations beside the drawing that stays.
  for (auto& op : read) AddOperation(std::move(op));
}

// The current list and its tree nodes are set aside and CurrentOperation cleared, so load runs on
// an empty manager. On success the old operations are destroyed on return and CurrentOperation
// stays null.
void TOpManager::ReplaceOperations(const std::function<void()>& load) {
  std::vector<std::unique_ptr<TOpManagerField>> aside;
  aside.swap(Operations);
  TOpManagerField* const current = CurrentOperation;
  CurrentOperation = nullptr;
  if (Tree)
    for (auto& op : aside) Tree->DeleteOperationNode(*op);
  try {
    load();
  } catch (...) {
    // Whatever the failed load added goes; the operations that were there come back.
    std::vector<std::unique_ptr<TOpManagerField>> added;
    added.swap(Operations);
    if (Tree)
      for (auto& op : added) Tree->DeleteOperationNode(*op);
    // The failed operations are destroyed before the old ones are added back with their nodes, in
    // their old order.
    added.clear();
    for (auto& op : aside) AddOperation(std::move(op));
    CurrentOperation = current;
    // The caller still sees the load's own exception.
    throw;
  }
}

}  // namespace vorlan
