// The drawing stream of a document: the body of project files and of the block library.

#include <algorithm>

#include <fmt/format.h>

#include "model/ClassRegistry.h"
#include "model/Polyline2D.h"
#include "model/Punto2D.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"
#include "platform/VectorState.h"

namespace vorlan {

namespace {

constexpr std::uint8_t BlocksMarker = 2;
constexpr std::uint8_t ObjectsMarker = 3;
constexpr std::uint8_t MachiningMarker = 4;
// The smallest stored object: class index, ID, layer, flags and the transform.
constexpr std::uint64_t MinStoredObjectSize = 2 + 4 + 1 + 1 + 72;

std::int16_t ClassIndexOf(const TGraphicObject& object) {
  return static_cast<std::int16_t>(TesrakFindClassIndex(ModelClasses(), object.ClassName()));
}

// Objects carry no length: after a class this program does not know, nothing can be trusted.
std::unique_ptr<TGraphicObject> CreateStoredObject(std::int16_t index) {
  if (!ModelClasses().IsRegistered(index))
    throw ECADFileNotValid(
        fmt::format("Object class not found. Object not load (class {}): the file is damaged or newer", index));
  return ModelClasses().CreateObject(index);
}

// Moves the objects from position `first` on that the predicate selects to the end of another list.
template <typename Predicate>
void MoveWhere(TGraphicObjList& from, TGraphicObjList& to, std::int32_t first, Predicate selected) {
  auto it = from.GetExclusiveIterator();
  TGraphicObject* object = it.First();
  for (std::int32_t i = 0; i < first && object; ++i) object = it.Next();
  while (object) {
    if (!selected(*object)) {
      object = it.Next();
      continue;
    }
    // Taking the last object makes the previous one current, which was looked at already.
    const bool last = object == from.LastObject();
    to.Add(it.RemoveCurrent());
    if (last) break;
    object = it.CurrentObject();
  }
}

bool IsSavedBlock(const TGraphicObject& object) {
  const auto& block = static_cast<const TSourceBlock2D&>(object);
  return block.ToBeSaved && !block.IsLibraryBlock;
}

// Block references add the depth of the blocks they place, which is known only once they are resolved.
void CheckNestingDepth(const TObject2D& object, TNestingDepthCache& depths) {
  if (NestingDepth(object, depths) > MaxNestingDepth)
    throw ECADFileNotValid(fmt::format(
        "TQZCmp.MergeFromStream: Containers and blocks are nested more than {} levels deep.", MaxNestingDepth));
}

// A block section entry read from a stream must be a block.
std::unique_ptr<TSourceBlock2D> AsSourceBlock(std::unique_ptr<TGraphicObject> object) {
  std::unique_ptr<TSourceBlock2D> block(dynamic_cast<TSourceBlock2D*>(object.get()));
  if (!block) throw ECADFileNotValid("TQZCmp.MergeFromStream: A block section entry is no block.");
  object.release();
  return block;
}

// The share of the progress that one of count objects read stands for.
std::uint8_t ProgressShare(std::int32_t count) {
  return count > 0 ? static_cast<std::uint8_t>(100 / count) : 0;
}

// Objects whose stream form is exactly their state: the common fields, the transform and the points.
// Everything else they hold follows from those. They can go from one document to another as they are.
bool MovesAsItIs(const TGraphicObject& object) {
  const TGraphicObjectClass& c = object.Class();
  return &c == &TPolyline2D::StaticClass() || &c == &TPolygon2D::StaticClass() || &c == &TLine2D::StaticClass() ||
         &c == &TPunto2D::StaticClass();
}

// A fresh object of the same class made from the object's stream form, as reading a drawing makes it.
// The scratch stream is reused from one object to the next.
std::unique_ptr<TGraphicObject> CopyThroughStream(TGraphicObject& object, const std::string& version,
                                                  TMemoryStream& scratch) {
  const std::int16_t index = ClassIndexOf(object);
  scratch.Clear();
  object.SaveToStream(scratch);
  scratch.Seek(0);
  std::unique_ptr<TGraphicObject> copy = CreateStoredObject(index);
  copy->LoadFromStream(scratch, version);
  return copy;
}

std::string ReadVersionTag(TStream& stream) {
  char tag[6];
  stream.Read(tag, sizeof tag);
  return std::string(tag, sizeof tag);
}

}  // namespace

// What a failed read must undo: the layers, the counters and everything appended after this point.
struct TQZCmp2D::TRollback {
  TLayers Layers;
  std::int32_t NextObjectId;
  std::int32_t NextBlockId;
  std::uint8_t CurrentLayer;
  std::string LastReadVersion;
  std::int32_t ObjectCount;
  std::int32_t BlockCount;

  explicit TRollback(TQZCmp2D& doc)
      : Layers(doc.Layers),
        NextObjectId(doc.NextObjectId),
        NextBlockId(doc.NextBlockId),
        CurrentLayer(doc.CurrentLayer),
        LastReadVersion(doc.LastReadVersion),
        ObjectCount(doc.Objects.Count()),
        BlockCount(doc.SourceBlocks.Count()) {}

  void RestoreFields(TQZCmp2D& doc) const {
    doc.Layers = Layers;
    doc.NextObjectId = NextObjectId;
    doc.NextBlockId = NextBlockId;
    doc.CurrentLayer = CurrentLayer;
    doc.LastReadVersion = LastReadVersion;
    doc.IndexedGeneration = ~doc.Objects.Generation();
  }

  void Restore(TQZCmp2D& doc) noexcept {
    try {
      TGraphicObjList objects, blocks;
      const auto all = [](const TGraphicObject&) { return true; };
      MoveWhere(doc.Objects, objects, ObjectCount, all);
      MoveWhere(doc.SourceBlocks, blocks, BlockCount, all);
      FreeLists(objects, blocks);
    } catch (...) {
    }
    RestoreFields(doc);
  }
};

// -------------------------------------------------------------------------------------------- writing

std::string TQZCmp2D::SavedVersion() const {
  const std::string needed =
      PadVersionTag(MachiningHook ? MachiningHook->VersionNeeded() : KeptMachining.VersionNeeded());
  return needed > PadVersionTag(BaseVersion) ? needed : std::string(BaseVersion);
}

void TQZCmp2D::SaveToStream(TStream& stream) {
  // The long loops of reading and writing may be entered straight from the window's code.
  ClearUpperVectorState();
  const std::string version = SavedVersion();
  stream.Write(version.data(), 6);
  stream.WriteU16(1);
  for (int i = 0; i < TLayers::Count; ++i) {
    const TLayer& layer = Layers.Item(i);
    if (!layer.Modified) continue;
    stream.WriteU16(static_cast<std::uint16_t>(i));
    layer.SaveToStream(stream);
  }
  stream.WriteU16(256);
  stream.WriteU8(BlocksMarker);
  SaveBlocks(stream, false);
  stream.WriteU8(ObjectsMarker);
  SaveObjects(stream);
  stream.WriteU8(MachiningMarker);
  if (MachiningHook)
    MachiningHook->SaveToStream(stream);
  else
    KeptMachining.SaveToStream(stream);
}

void TQZCmp2D::SaveToFile(const std::string& fileName) {
  TAtomicFileStream file(fileName);
  SaveToStream(file);
  file.Commit();
}

void TQZCmp2D::SaveBlocks(TStream& stream, bool libraryBlocks) {
  const std::uint64_t countAt = stream.Position();
  stream.WriteI32(0);
  std::int32_t written = 0;
  {
    auto it = SourceBlocks.GetPrivilegedIterator();
    for (TGraphicObject* object : it) {
      auto* block = static_cast<TSourceBlock2D*>(object);
      if (!block->ToBeSaved || block->IsLibraryBlock != libraryBlocks) continue;
      stream.WriteI16(ClassIndexOf(*block));
      block->SaveToStream(stream);
      ++written;
    }
  }
  const std::uint64_t end = stream.Position();
  stream.Seek(countAt);
  stream.WriteI32(written);
  stream.Seek(end);
}

void TQZCmp2D::SaveObjects(TStream& stream) {
  const std::int32_t total = Objects.Count();
  stream.WriteI32(total);
  std::int32_t written = 0;
  std::int32_t left = total;
  {
    auto it = Objects.GetPrivilegedIterator();
    for (TGraphicObject* object : it) {
      const bool save = object->ToBeSaved && Layers.Item(object->Layer).Streamable;
      if (save) {
        stream.WriteI16(ClassIndexOf(*object));
        object->SaveToStream(stream);
        ++written;
      }
      if (OnSaveProgress)
        OnSaveProgress(static_cast<std::uint8_t>(100 - static_cast<std::uint8_t>((100 / total) * left)));
      --left;
    }
  }
  if (written < total) stream.WriteI16(-1);
}

void TQZCmp2D::SaveLibrary(TStream& stream) {
  stream.Write(BaseVersion, 6);
  stream.WriteU8(BlocksMarker);
  SaveBlocks(stream, true);
}

// -------------------------------------------------------------------------------------------- reading

void TQZCmp2D::AddReadBlock(std::unique_ptr<TSourceBlock2D> block, TNestingDepthCache& depths) {
  try {
    block->UpdateSourceReferences(SourceBlocks);
  } catch (const ECADListObjNotFound&) {
    Message("Source block not found. The block will not be loaded");
    return;
  }
  CheckNestingDepth(*block, depths);
  AddSourceBlock(-1, std::move(block));
}

void TQZCmp2D::AddReadObject(std::unique_ptr<TGraphicObject> object, TNestingDepthCache& depths) {
  auto* object2d = dynamic_cast<TObject2D*>(object.get());
  if (!object2d) {
    Message("Not 2D Object. Object discarded.");
    return;
  }
  try {
    if (auto* container = dynamic_cast<TContainer2D*>(object2d))
      container->UpdateSourceReferences(SourceBlocks);
    else if (auto* block = dynamic_cast<TBlock2D*>(object2d))
      block->UpdateReference(SourceBlocks);
  } catch (const ECADListObjNotFound&) {
    Message("Source block not found. The block will not be loaded");
    return;
  }
  CheckNestingDepth(*object2d, depths);
  CurrentLayer = object2d->Layer;
  object.release();
  AddObject(-1, std::unique_ptr<TObject2D>(object2d));
}

void TQZCmp2D::LoadBlocks(TStream& stream, const std::string& version) {
  const std::int32_t count = stream.ReadI32();
  if (count < 0 || std::uint64_t(count) * MinStoredObjectSize > stream.Remaining())
    throw ECADFileNotValid("TQZCmp.MergeFromStream: Invalid block count.");
  TNestingDepthCache depths;
  for (std::int32_t i = 0; i < count; ++i) {
    std::unique_ptr<TGraphicObject> object = CreateStoredObject(stream.ReadI16());
    object->LoadFromStream(stream, version);
    AddReadBlock(AsSourceBlock(std::move(object)), depths);
  }
}

void TQZCmp2D::LoadObjects(TStream& stream, const std::string& version) {
  std::int32_t count = stream.ReadI32();
  if (count < 0) throw ECADFileNotValid("TQZCmp.MergeFromStream: Invalid object count.");
  const std::uint8_t share = ProgressShare(count);
  TNestingDepthCache depths;
  while (count > 0) {
    const std::int16_t index = stream.ReadI16();
    if (index == -1) break;
    --count;
    std::unique_ptr<TGraphicObject> object = CreateStoredObject(index);
    object->LoadFromStream(stream, version);
    if (OnLoadProgress) OnLoadProgress(share);
    AddReadObject(std::move(object), depths);
  }
}

void TQZCmp2D::ReadHeaderAndMerge(TStream& stream) {
  const std::string version = ReadVersionTag(stream);
  LastReadVersion = version;
  if (version > Version) {
    bool resume = false;
    if (OnInvalidFileVersion) OnInvalidFileVersion(TStreamType::stDrawing, stream, resume);
    if (!resume) throw ECADFileNotValid("TQZCmp.MergeFromStream: Invalid stream version.");
  }
  if (stream.ReadU16() != 1) throw ECADFileNotValid("TLayers.LoadFromStream: No layers found");
  while (stream.Remaining() > 0) {
    const std::uint16_t index = stream.ReadU16();
    if (index == 256) break;
    if (index > 255) throw ECADFileNotValid("TLayers.LoadFromStream: Invalid layer index");
    TLayer& layer = Layers.Item(index);
    layer.LoadFromStream(stream, version);
  }
  if (stream.ReadU8() != BlocksMarker) throw ECADFileNotValid("TQZCmp.MergeFromStream: no blocks found");
  LoadBlocks(stream, version);
  if (stream.ReadU8() != ObjectsMarker) throw ECADFileNotValid("TQZCmp.MergeFromStream: no objects found");
  LoadObjects(stream, version);
}

void TQZCmp2D::MergeFromStream(TStream& stream) {
  ClearUpperVectorState();
  TRollback rollback(*this);
  TGeometryTree* tree = TreeGeo;
  TreeGeo = nullptr;  // the new objects get their nodes once the whole stream has been read
  try {
    ReadHeaderAndMerge(stream);
  } catch (...) {
    rollback.Restore(*this);
    TreeGeo = tree;
    throw;
  }
  TreeGeo = tree;
  if (TreeGeo) {
    TreeGeo->BeginUpdate();
    auto it = Objects.GetIterator();
    std::int32_t i = 0;
    for (TGraphicObject* object : it)
      if (i++ >= rollback.ObjectCount) AddTreeNode(*static_cast<TObject2D*>(object));
    TreeGeo->EndUpdate();
  }
}

void TQZCmp2D::ReplaceDrawing(const std::function<std::string()>& read) {
  ClearUpperVectorState();
  // The current drawing is set aside, not freed, until the new one has been read completely.
  const TRollback saved(*this);
  TGraphicObjList oldObjects, oldBlocks;
  Objects.MoveAllTo(oldObjects);
  MoveWhere(SourceBlocks, oldBlocks, 0, IsSavedBlock);
  // The blocks that stay (the library's, those not saved with the drawing) come first; whatever the
  // stream adds comes after them, whether it is saved with the drawing or not.
  const std::int32_t keptBlocks = SourceBlocks.Count();
  NextObjectId = 0;
  IndexedGeneration = ~Objects.Generation();
  TGeometryTree* tree = TreeGeo;
  TreeGeo = nullptr;
  std::string machining;
  try {
    machining = read();
  } catch (...) {
    // Put the old drawing back exactly as it was.
    TGraphicObjList loadedObjects, loadedBlocks;
    try {
      Objects.MoveAllTo(loadedObjects);
      MoveWhere(SourceBlocks, loadedBlocks, keptBlocks, [](const TGraphicObject&) { return true; });
    } catch (...) {
    }
    FreeLists(loadedObjects, loadedBlocks);
    oldObjects.MoveAllTo(Objects);
    oldBlocks.MoveAllTo(SourceBlocks);
    saved.RestoreFields(*this);
    TreeGeo = tree;
    throw;
  }
  KeptMachining.Clear();
  if (!MachiningHook && !machining.empty()) {
    TMemoryStream kept(std::move(machining));
    KeptMachining.LoadFromStream(kept, LastReadVersion);
  }
  TreeGeo = tree;
  ReleaseSetAside(oldObjects, oldBlocks);
  if (TreeGeo) {
    TreeGeo->BeginUpdate();
    TreeGeo->Clear();
    for (int i = 0; i < TLayers::Count; ++i) Layers.Item(i).TreeNode = nullptr;
    auto it = Objects.GetIterator();
    for (TGraphicObject* object : it) AddTreeNode(*static_cast<TObject2D*>(object));
    TreeGeo->EndUpdate();
  }
}

void TQZCmp2D::ReleaseSetAside(TGraphicObjList& objects, TGraphicObjList& blocks) noexcept {
  try {
    {
      TGraphicObjList gone;
      objects.MoveAllTo(gone);
    }
    // A block that stays may use one of the drawing's blocks (a file can hold both kinds); that one
    // stays as well, since freeing it would leave the other pointing at nothing.
    for (bool freed = true; freed;) {
      freed = false;
      auto it = blocks.GetExclusiveIterator();
      for (TGraphicObject* object = it.First(); object;) {
        if (object->CanBeFreed()) {
          const bool last = object == blocks.LastObject();
          it.DeleteCurrent();
          freed = true;
          if (last) break;
          object = it.CurrentObject();
        } else {
          object = it.Next();
        }
      }
    }
    blocks.MoveAllTo(SourceBlocks);
  } catch (...) {
    FreeLists(objects, blocks);
  }
}

void TQZCmp2D::LoadFromStream(TStream& stream) {
  std::string unread;
  ReplaceDrawing([&] {
    ReadHeaderAndMerge(stream);
    std::string machining;
    if (stream.Remaining() > 0 && stream.ReadU8() == MachiningMarker) {
      if (MachiningHook) {
        // A machining section that cannot be read must not cost the user the drawing before it: the
        // drawing opens, and the section's bytes stay here until the user decides to drop them.
        const std::uint64_t start = stream.Position();
        try {
          MachiningHook->LoadFromStream(stream, LastReadVersion);
        } catch (const ECADFileNotValid&) {
          stream.Seek(start);
          unread = stream.ReadBytes(static_cast<std::size_t>(stream.Remaining()));
          if (unread.empty()) unread.assign(1, '\0');
        } catch (const EStreamError&) {
          stream.Seek(start);
          unread = stream.ReadBytes(static_cast<std::size_t>(stream.Remaining()));
          if (unread.empty()) unread.assign(1, '\0');
        }
      } else {
        machining = stream.ReadBytes(static_cast<std::size_t>(stream.Remaining()));
      }
    }
    return machining;
  });
  UnreadMachining = std::move(unread);
}

void TQZCmp2D::TakeLayersBlocksAndObjects(TQZCmp2D& source) {
  // The same steps, in the same order, as writing the source (SaveToStream) and reading that stream
  // (ReadHeaderAndMerge), with one object at a time in between instead of the whole stream.
  const std::string version = source.SavedVersion();
  LastReadVersion = version;
  TMemoryStream scratch;
  for (int i = 0; i < TLayers::Count; ++i) {
    const TLayer& layer = source.Layers.Item(i);
    if (!layer.Modified) continue;
    scratch.Clear();
    layer.SaveToStream(scratch);
    scratch.Seek(0);
    Layers.Item(i).LoadFromStream(scratch, version);
  }
  {
    TNestingDepthCache depths;
    auto it = source.SourceBlocks.GetIterator();
    for (TGraphicObject* object : it) {
      auto* block = static_cast<TSourceBlock2D*>(object);
      if (!block->ToBeSaved || block->IsLibraryBlock) continue;
      AddReadBlock(AsSourceBlock(CopyThroughStream(*block, version, scratch)), depths);
    }
  }
  const std::uint8_t share = ProgressShare(source.Objects.Count());
  TNestingDepthCache depths;
  auto it = source.Objects.GetExclusiveIterator();
  TGraphicObject* object = it.First();
  while (object) {
    if (!object->ToBeSaved || !source.Layers.Item(object->Layer).Streamable) {
      object = it.Next();
      continue;
    }
    std::unique_ptr<TGraphicObject> taken;
    TGraphicObject* next = nullptr;
    if (MovesAsItIs(*object)) {
      // Taking the last object makes the previous one current, which was looked at already.
      const bool last = object == source.Objects.LastObject();
      taken.reset(it.RemoveCurrent());
      next = last ? nullptr : it.CurrentObject();
      // What writing and reading would do to it: the pending transform merged into the model matrix,
      // and the fields a stream does not hold at their defaults.
      static_cast<TObject2D&>(*taken).ApplyTransform();
      taken->TreeNode = nullptr;
      taken->Regular = true;
      taken->OwnerCAD = nullptr;
    } else {
      taken = CopyThroughStream(*object, version, scratch);
      next = it.Next();
    }
    if (OnLoadProgress) OnLoadProgress(share);
    AddReadObject(std::move(taken), depths);
    object = next;
  }
}

void TQZCmp2D::TakeDrawingFrom(TQZCmp2D& source) {
  if (&source == this) return;  // a drawing already is its own
  ReplaceDrawing([&] {
    TakeLayersBlocksAndObjects(source);
    // The machining section goes over as the bytes the source would write.
    TMemoryStream section;
    if (source.MachiningHook)
      source.MachiningHook->SaveToStream(section);
    else
      source.KeptMachining.SaveToStream(section);
    section.Seek(0);
    std::string machining;
    if (MachiningHook)
      MachiningHook->LoadFromStream(section, LastReadVersion);
    else
      machining = section.ReadBytes(static_cast<std::size_t>(section.Remaining()));
    return machining;
  });
  UnreadMachining.clear();
}

void TQZCmp2D::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileStream::TMode::Read);
  LoadFromStream(file);
  RepaintViewports();
}

void TQZCmp2D::LoadLibrary(TStream& stream) {
  ClearUpperVectorState();
  const std::string version = ReadVersionTag(stream);
  if (version != BaseVersion) {
    bool resume = false;
    if (OnInvalidFileVersion) OnInvalidFileVersion(TStreamType::stLibrary, stream, resume);
    if (!resume) throw ECADFileNotValid("TCADCmp.LoadLibrary: Invalid stream version.");
  }
  if (stream.ReadU8() != BlocksMarker) throw ECADFileNotValid("TCADCmp.LoadLibrary: no blocks found");
  TRollback rollback(*this);
  try {
    LoadBlocks(stream, version);
  } catch (...) {
    rollback.Restore(*this);
    throw;
  }
}

}  // namespace vorlan
