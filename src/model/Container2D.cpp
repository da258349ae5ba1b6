/*
 * Implements containers that own their members and draw them as one object, named source blocks,
 * and block references that place a source block through a pointer and a reference count. Reading
 * is recursive: LoadNested reads a member count, and ReadMember creates each member from the
 * registry by its stored index, passing containers one level deeper so that MaxNestingDepth bounds
 * the recursion. After reading, a block reference holds only a name, and it draws nothing and
 * picks as a miss until UpdateSourceReferences or UpdateReference links it to a source block.
 * Depth measures the nesting of linked trees and caches the depth of source blocks.
 */
#include "model/Container2D.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "model/ClassRegistry.h"
#include "model/TesrakException.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

namespace vorlan {

VORLAN_DEFINE_GRAPHIC_CLASS(TContainer2D, TObject2D)
VORLAN_DEFINE_GRAPHIC_CLASS(TSourceBlock2D, TContainer2D)
VORLAN_DEFINE_GRAPHIC_CLASS(TBlock2D, TObject2D)

TBlockName::TBlockName(std::string_view text) {
  // Text longer than 12 characters is cut: a 20-character name keeps its first 12 characters and
  // Length becomes 12.
  Length = static_cast<std::uint8_t>(std::min(text.size(), MaxLength));
  std::copy_n(text.data(), Length, Chars);
}

void TBlockName::Read(TStream& stream) {
  // The stored form is always 13 bytes, a length byte followed by 12 characters, whatever the
  // length.
  std::uint8_t bytes[1 + MaxLength];
  stream.Read(bytes, sizeof bytes);
  // A damaged length byte such as 200 is clamped to 12, so the copy never runs past Chars.
  Length = std::min<std::uint8_t>(bytes[0], MaxLength);
  // Clearing first keeps the characters past Length at zero, so Write pads with zeros again.
  std::fill(std::begin(Chars), std::end(Chars), '\0');
  std::copy_n(bytes + 1, Length, Chars);
}

void TBlockName::Write(TStream& stream) const {
  stream.WriteU8(Length);
  // Always writes 13 bytes, the same count that Read consumes.
  stream.Write(Chars, MaxLength);  // zero-padded beyond the length
}

std::string MakeUniqueBlockName(std::string_view wanted, const std::vector<std::string>& inUse) {
  auto taken = [&](const std::string& name) { return std::find(inUse.begin(), inUse.end(), name) != inUse.end(); };
  // The first candidate is the wanted name cut to 12 characters, used as it is when no name in use
  // matches it.
  std::string name(wanted.substr(0, TBlockName::MaxLength));
  if (!taken(name)) return name;
  for (int n = 1;; ++n) {
    const std::string tail = fmt::format("~{}", n);
    // The tail takes room from the prefix: for "VERYLONGNAME_X" with n=1, "~1" leaves 10
    // characters, giving "VERYLONGNA~1"; from n=10 the tail "~10" leaves 9.
    std::string candidate = std::string(wanted.substr(0, TBlockName::MaxLength - tail.size())) + tail;
    if (!taken(candidate)) return candidate;
  }
}

namespace {

// The smallest stored 2D object: class index, ID, layer, flags and the transform.
constexpr std::uint64_t MinStoredObjectSize = 2 + 4 + 1 + 1 + 72;

// A member read from a stream comes from the registry by its stored index; a container member is one
// level deeper than the container that holds it.
std::unique_ptr<TGraphicObject> ReadMember(TStream& stream, const std::string& version, int level) {
  // The index is signed, so a negative value from the file reaches IsRegistered, which refuses it.
  const std::int16_t index = stream.ReadI16();
  // An index outside the registry is as unknown as an empty slot in it.
  if (!ModelClasses().IsRegistered(index))
    throw ECADObjClassNotFound(
        fmt::format("TContainer2D.LoadFromStream: Member of unknown class {}: the file is damaged or newer.", index));
  std::unique_ptr<TGraphicObject> object = ModelClasses().CreateObject(index);
  // Containers are read through LoadNested with the deeper level so the depth limit is checked.
  // All other objects use plain LoadFromStream.
  if (auto* container = dynamic_cast<TContainer2D*>(object.get()))
    container->LoadNested(stream, version, level + 1);
  else
    object->LoadFromStream(stream, version);
  return object;
}

// `above` counts the containers already walked over. A block reference passes the same `above` to
// its source block, so placing a block adds no level beyond the block's own.
int Depth(const TObject2D& object, TNestingDepthCache& cache, int above) {
  if (const auto* block = dynamic_cast<const TBlock2D*>(&object))
    return block->SourceBlock() ? Depth(*block->SourceBlock(), cache, above) : 0;
  const auto* container = dynamic_cast<const TContainer2D*>(&object);
  if (!container) return 0;
  const auto* source = dynamic_cast<const TSourceBlock2D*>(container);
  if (source) {
    const auto known = cache.find(source);
    // A source block measured earlier answers from the cache without walking its members again.
    if (known != cache.end()) return known->second;
  }
  // Past the limit the answer is only "too deep"; such answers are not kept, so every kept depth is
  // exact.
  if (above >= MaxNestingDepth) return MaxNestingDepth + 1 - above;
  // A container counts 1 even when it has no members.
  int depth = 1;
  auto it = const_cast<TGraphicObjList&>(container->Objects).GetIterator();
  for (TGraphicObject* member : it) {
    depth = std::max(depth, 1 + Depth(static_cast<const TObject2D&>(*member), cache, above + 1));
    // Leaving as soon as the running depth passes the limit unwinds the walk. At above=256 the
    // answer is 1, so the caller at 255 gets depth 2, 255+2 exceeds 256, and each level above
    // returns in turn with a value over the limit.
    if (above + depth > MaxNestingDepth) return depth;
  }
  // Reached only when the walk finished within the limit, so every cached value is a complete
  // depth.
  if (source) cache.emplace(source, depth);
  return depth;
}

void WriteObject(TStream& stream, TGraphicObject& object) {
  // The written index is the lowest one registered under the object's class name. FindIndex throws
  // for a class that is not registered.
  stream.WriteI16(static_cast<std::int16_t>(TesrakFindClassIndex(ModelClasses(), object.ClassName())));
  object.SaveToStream(stream);
}

}  // namespace

TContainer2D::TContainer2D(std::int32_t id, std::vector<std::unique_ptr<TObject2D>> objects) {
  ID = id;
  // Null entries in the vector are skipped.
  for (auto& object : objects)
    if (object) Objects.Add(std::move(object));
  UpdateAndNotify();
}

void TContainer2D::UpdateExtent() {
  if (Objects.Count() == 0) {
    // An empty container gets a zero box.
    BoxValue = MakeRect2D(0, 0, 0, 0);
    return;
  }
  auto it = Objects.GetIterator();
  bool first = true;
  TRect2D box = MakeRect2D(0, 0, 0, 0);
  for (TGraphicObject* object : it) {
    const TRect2D& b = static_cast<TObject2D*>(object)->Box();
    // The first member's box is sorted before use, and each later box is merged into it by union.
    box = first ? SortRect2D(b) : RectUnion2D(box, b);
    first = false;
  }
  // The union is in member coordinates, so a transformed container takes the bounding box of that
  // union through its model matrix.
  BoxValue = HasTransform() ? BoundingBoxOfTransformed2D(box, GetModelMatrix()) : box;
}

void TContainer2D::Draw(const TMatrix2D& view, TCanvas& canvas, int drawMode, const TRect2D& clip) {
  // Pen and brush are captured once and set again before each member, so a pen or brush set while
  // drawing one member does not carry over to the next.
  const TPen pen = canvas.Pen();
  const TBrush brush = canvas.Brush();
  const TMatrix2D m = DrawingMatrix(view);
  auto it = Objects.GetIterator();
  for (TGraphicObject* object : it) {
    canvas.SetPen(pen);
    canvas.SetBrush(brush);
    static_cast<TObject2D*>(object)->Draw(m, canvas, drawMode, clip);
  }
}

int TContainer2D::PickTest(const TPoint2D& p, double aperture, double& distance) {
  int result = TObject2D::PickTest(p, aperture, distance);
  // Only a point inside the container's extent goes on to test the members. Every other base
  // result is returned as it is.
  if (result != PickInExtent) return result;
  // Members are stored in the container's object space, so a transformed container moves the point
  // there first.
  const TPoint2D q = HasTransform() ? ToObjectSpace(p) : p;
  // No member can win with a distance of 2·aperture or more. When no member is hit, the result
  // stays PickInExtent and the distance comes back as 2·aperture, for example 6 for an aperture of
  // 3.
  double best = 2 * aperture;
  auto it = Objects.GetIterator();
  for (TGraphicObject* object : it) {
    double d;
    const int hit = static_cast<TObject2D*>(object)->PickTest(q, aperture, d);
    // A member counts only for an inside or outline hit. The closest one wins and its ID replaces
    // the result.
    if (hit >= PickInside && d < best) {
      result = object->ID;
      best = d;
    }
  }
  distance = best;
  return result;
}

void TContainer2D::DrawControlPoints(const TMatrix2D& view, TCanvas& canvas, const TRect2D& clip, int pointSize) {
  // An empty container draws no control points.
  if (Objects.Count() > 0) TObject2D::DrawControlPoints(view, canvas, clip, pointSize);
}

void TContainer2D::Assign(const TGraphicObject& source) {
  // Assigning to itself would clear the members it is about to copy.
  if (&source == this) return;
  TObject2D::Assign(source);
  const auto* other = dynamic_cast<const TContainer2D*>(&source);
  if (!other) return;
  Objects.Clear();
  auto& sourceList = const_cast<TGraphicObjList&>(other->Objects);
  if (sourceList.HasExclusiveIterator())
    throw ECADListBlocked("TContainer2D.Assign: The list has an exclusive iterator.");
  auto it = sourceList.GetIterator();
  for (TGraphicObject* member : it) {
    // Each member is copied deeply: a new object of the same class, the same ID, then the member's
    // own Assign.
    std::unique_ptr<TGraphicObject> copy = member->Class().Create();
    copy->ID = member->ID;
    copy->Assign(*member);
    Objects.Add(std::move(copy));
  }
  UpdateAndNotify();
}

int NestingDepth(const TObject2D& object, TNestingDepthCache& cache) {
  return Depth(object, cache, 0);
}

void TContainer2D::LoadFromStream(TStream& stream, const std::string& version) {
  // A container that is not nested in another is read as level 1.
  LoadNested(stream, version, 1);
}

void TContainer2D::LoadNested(TStream& stream, const std::string& version, int level) {
  // Reading a member container is a call deeper; a file must not decide how deep that goes.
  if (level > MaxNestingDepth)
    throw ECADFileNotValid(fmt::format(
        "TContainer2D.LoadFromStream: Containers and blocks are nested more than {} levels deep.", MaxNestingDepth));
  // Stream order: the base object fields, an int32 member count, then each member as an int16
  // class index followed by its fields.
  TObject2D::LoadFromStream(stream, version);
  const std::int32_t count = stream.ReadI32();
  // Every member takes at least its class index and base fields: a count the stream cannot hold is a
  // corrupt file, not a reason to loop for ever.
  if (count < 0 || std::uint64_t(count) * MinStoredObjectSize > stream.Remaining())
    throw ECADFileNotValid("LoadFromStream: Invalid stream.");
  Objects.Clear();
  for (std::int32_t i = 0; i < count; ++i) {
    std::unique_ptr<TGraphicObject> object = ReadMember(stream, version, level);
    // Only 2D objects may be members. The class came from the file, so any other class means the
    // stream is damaged.
    if (!object->Is<TObject2D>()) throw ECADFileNotValid("LoadFromStream: Invalid stream.");
    // Each member is updated before it is added to the list.
    object->UpdateAndNotify();
    Objects.Add(std::move(object));
  }
}

void TContainer2D::SaveToStream(TStream& stream) {
  TObject2D::SaveToStream(stream);
  // Writes the same layout that LoadNested reads: the base fields, the count, then each member
  // prefixed with its class index.
  stream.WriteI32(Objects.Count());
  auto it = Objects.GetIterator();
  for (TGraphicObject* member : it) WriteObject(stream, *member);
}

void TContainer2D::ReleaseReferences() {
  auto it = Objects.GetIterator();
  // Passed down to every member, so block references at any depth drop their counts on the source
  // blocks.
  for (TGraphicObject* member : it) member->ReleaseReferences();
}

void TContainer2D::UpdateSourceReferences(TGraphicObjList& sourceBlocks) {
  {
    auto it = Objects.GetIterator();
    for (TGraphicObject* member : it) {
      // Containers recurse and block references are linked by name. An ECADListObjNotFound from a
      // missing source leaves out the members after it, while those linked before it stay linked.
      if (auto* container = dynamic_cast<TContainer2D*>(member))
        container->UpdateSourceReferences(sourceBlocks);
      else if (auto* block = dynamic_cast<TBlock2D*>(member))
        block->UpdateReference(sourceBlocks);
    }
  }
  // Runs after the iterator's scope has closed.
  UpdateAndNotify();
}

TSourceBlock2D::TSourceBlock2D(std::int32_t id, std::vector<std::unique_ptr<TObject2D>> objects, std::string_view name)
    : TContainer2D(id, std::move(objects)), Name(name) {}

void TSourceBlock2D::CheckCanBeFreed() const {
  // A source block that a block reference still counts must not be freed. CanBeFreed answers the
  // same question without throwing.
  if (References != 0)
    throw ECADSourceBlockIsReferenced("TSourceBlock2D.Destroy: This source block is referenced and cannot be deleted");
}

void TSourceBlock2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TContainer2D::Assign(source);
  // ToBeSaved is copied only from another source block. The members come from
  // TContainer2D::Assign.
  if (source.Is<TSourceBlock2D>()) ToBeSaved = source.ToBeSaved;
}

void TSourceBlock2D::LoadNested(TStream& stream, const std::string& version, int level) {
  TContainer2D::LoadNested(stream, version, level);
  // These fields follow the container fields in the stream: ToBeSaved, IsLibraryBlock, then the
  // 13-byte name.
  ToBeSaved = stream.ReadBool();
  IsLibraryBlock = stream.ReadBool();
  Name.Read(stream);
  // The count starts from zero because a reference counts itself only when it is linked to this
  // block.
  References = 0;
}

void TSourceBlock2D::SaveToStream(TStream& stream) {
  // Writes in the order that LoadNested reads.
  TContainer2D::SaveToStream(stream);
  stream.WriteBool(ToBeSaved);
  stream.WriteBool(IsLibraryBlock);
  Name.Write(stream);
}

TBlock2D::TBlock2D(std::int32_t id, TSourceBlock2D* source) {
  // A block reference cannot be built without a source block.
  if (!source) throw std::invalid_argument("TBlock2D.Create: Invalid parameter");
  ID = id;
  Source = source;
  SourceName = source->Name;
  BoxValue = source->Box();
  // The new reference counts itself on its source, and the destructor or ReleaseReferences takes
  // the count back.
  ++Source->References;
  UpdateAndNotify();
}

TBlock2D::~TBlock2D() {
  ReleaseReferences();
}

void TBlock2D::ReleaseReferences() {
  // The count never drops below zero. Clearing Source makes a second call do nothing.
  if (Source && Source->References > 0) --Source->References;
  Source = nullptr;
}

void TBlock2D::UpdateReference(TGraphicObjList& sourceBlocks) {
  auto it = sourceBlocks.GetIterator();
  for (TGraphicObject* object : it) {
    auto* block = dynamic_cast<TSourceBlock2D*>(object);
    // The first source block with an equal name wins, so duplicate names resolve to the earlier
    // block.
    if (block && block->Name == SourceName) {
      // The old link is dropped before the new one is taken. Relinking to the same block leaves
      // its count unchanged.
      ReleaseReferences();
      Source = block;
      ++Source->References;
      UpdateAndNotify();
      return;
    }
  }
  // When no block matches, the existing link and count stay as they were.
  throw ECADListObjNotFound("TBlock2D.UpdateReference: Source block not found");
}

void TBlock2D::UpdateExtent() {
  // An unlinked reference keeps whatever box it had.
  if (!Source) return;
  // The source block's extent is refreshed first, so the reference's box follows changes to the
  // definition.
  Source->UpdateExtent();
  BoxValue = HasTransform() ? BoundingBoxOfTransformed2D(Source->Box(), GetModelMatrix()) : Source->Box();
}

void TBlock2D::Draw(const TMatrix2D& view, TCanvas& canvas, int drawMode, const TRect2D& clip) {
  if (Source) Source->Draw(DrawingMatrix(view), canvas, drawMode, clip);
}

int TBlock2D::PickTest(const TPoint2D& p, double aperture, double& distance) {
  // The distance is preset so that the unlinked path, which returns early, still reports a large
  // distance.
  distance = 1e8;
  if (!Source) return PickMiss;
  const int result = TObject2D::PickTest(p, aperture, distance);
  if (result != PickInExtent) return result;
  // The origin point, taken through the model matrix, is a handle of its own. With aperture 2,
  // origin (10,10) and point (11,11) give d≈1.41 and an outline hit.
  const TPoint2D origin = NormalizePoint2D(HasTransform() ? ApplyMatrix2D(OriginPoint, GetModelMatrix()) : OriginPoint);
  const TPoint2D q = NormalizePoint2D(p);
  const double d = std::hypot(origin.X - q.X, origin.Y - q.Y);
  if (d <= aperture) {
    distance = d;
    return PickOnOutline;
  }
  // Otherwise the source block is tested with the point moved into the reference's object space.
  return Source->PickTest(HasTransform() ? ToObjectSpace(p) : p, aperture, distance);
}

void TBlock2D::DrawControlPoints(const TMatrix2D& view, TCanvas& canvas, const TRect2D& clip, int pointSize) {
  TObject2D::DrawControlPoints(view, canvas, clip, pointSize);
  const TScreenPoint s = PointToScreen(ApplyMatrix2D(OriginPoint, DrawingMatrix(view)));
  // The origin is marked by a square pointSize wide; with pointSize 7, half is 3 and the square
  // spans 6 pixels.
  const int half = pointSize / 2;
  canvas.Rectangle({s.X - half, s.Y - half, s.X + half, s.Y + half});
}

void TBlock2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TObject2D::Assign(source);
  const auto* other = dynamic_cast<const TBlock2D*>(&source);
  if (!other) return;
  // The old source loses this reference's count before the other's source gains one.
  ReleaseReferences();
  Source = other->Source;
  // A block whose definition is missing copies its name and stays unresolved.
  SourceName = Source ? Source->Name : other->SourceName;
  OriginPoint = other->OriginPoint;
  if (Source) ++Source->References;
  UpdateAndNotify();
}

void TBlock2D::LoadFromStream(TStream& stream, const std::string& version) {
  TObject2D::LoadFromStream(stream, version);
  SourceName.Read(stream);
  stream.Read(&OriginPoint, sizeof OriginPoint);
  // After loading, only the name is known. Any link the object had is dropped, and UpdateReference
  // must find the source block again.
  ReleaseReferences();
}

// Same order as LoadFromStream: base fields, the 13-byte name, then the raw bytes of OriginPoint.
void TBlock2D::SaveToStream(TStream& stream) {
  TObject2D::SaveToStream(stream);
  SourceName.Write(stream);
  stream.Write(&OriginPoint, sizeof OriginPoint);
}

}  // namespace vorlan
