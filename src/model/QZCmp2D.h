#pragma once
// The drawing document: it owns every object of the drawing and the block definitions, holds the 256
// layers, hands out IDs, tells attached views to redraw, mirrors its objects in a geometry tree, and
// writes and reads itself as a drawing stream (the body of a project file and of the block library).

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/Container2D.h"
#include "model/GraphicObjList.h"
#include "model/Layer.h"
#include "model/Object2D.h"

namespace vorlan {

class TStream;

enum class TStreamType { stDrawing = 0, stLibrary = 1 };

// A view that shows a document; the interaction layer implements it.
class TDocumentView {
 public:
  virtual ~TDocumentView() = default;
  virtual void RepaintDocument() = 0;  // redraw everything
  virtual void RefreshDocument() = 0;  // copy the off-screen image to the screen
  virtual void DrawObjectNow(TObject2D& object) = 0;
  virtual void DocumentGone() = 0;
};

// The geometry tree of the main window; the shell implements it. Captions are given as the language
// key of section frmMain and a text that follows it.
class TGeometryTree {
 public:
  virtual ~TGeometryTree() = default;
  virtual TTreeNodeHandle AddLayerNode(int layerIndex, const std::string& captionKey, const std::string& layerName) = 0;
  virtual TTreeNodeHandle AddObjectNode(TTreeNodeHandle layerNode, std::int32_t id, const std::string& captionKey,
                                        int image) = 0;
  virtual void DeleteNode(TTreeNodeHandle node) = 0;
  // Removes every node below the root (the document was cleared).
  virtual void Clear() = 0;
  // Many adds or deletes follow; the tree may defer its updates until EndUpdate.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
};

// The machining section of a project (after the objects); the operation manager implements it.
class TMachiningStreamHook {
 public:
  virtual ~TMachiningStreamHook() = default;
  virtual void SaveToStream(TStream& stream) = 0;
  virtual void LoadFromStream(TStream& stream, const std::string& version) = 0;
  // The version tag the section's layout needs when written now; an empty or older tag leaves the
  // project at TQZCmp2D::BaseVersion.
  virtual std::string VersionNeeded() const { return {}; }
};

// Keeps the machining section as it was read and writes it back unchanged, so that a project's
// operations survive a load and save even where no operation manager is installed. A drawing without
// one writes the empty list (-1).
class TKeptMachiningSection : public TMachiningStreamHook {
 public:
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream, const std::string& version) override;
  // The bytes are in the layout of the version they were read with.
  std::string VersionNeeded() const override { return Kept.empty() ? std::string() : KeptVersion; }
  const std::string& Bytes() const { return Kept; }
  void Clear() { Kept.clear(); }

 private:
  std::string Kept;
  std::string KeptVersion;
};

class TQZCmp2D {
 public:
  // The newest version tag this release reads and writes; streams inside the program use it.
  static constexpr const char* CurrentVersion = "QZ-004";
  // The tag of a project that needs no newer layout, and of block libraries, so that readers of
  // "QZ-001" keep reading them. A project is written with a newer tag only when its machining section
  // holds a newer layout (NC curves that carry heights: "QZ-002"; a V-carve operation: "QZ-003"; a laser
  // operation or NC curves that carry the beam's power: "QZ-004").
  static constexpr const char* BaseVersion = "QZ-001";

  TQZCmp2D();
  ~TQZCmp2D();
  TQZCmp2D(const TQZCmp2D&) = delete;
  TQZCmp2D& operator=(const TQZCmp2D&) = delete;

  // The newest drawing stream tag this document reads; a newer one is refused (see
  // OnInvalidFileVersion).
  std::string Version = CurrentVersion;
  // The tag SaveToStream writes: BaseVersion, or the newer tag the machining section needs.
  std::string SavedVersion() const;
  std::string LastReadVersion;
  TLayers Layers;
  std::uint8_t CurrentLayer = 0;
  bool DrawOnAdd = false;

  // Events.
  std::function<void(std::uint8_t readPercent)> OnLoadProgress;
  std::function<void(std::uint8_t savedPercent)> OnSaveProgress;
  std::function<void(TGraphicObject& object)> OnAddObject;
  std::function<void(TStreamType type, TStream& stream, bool& resume)> OnInvalidFileVersion;
  // Messages for the user (a skipped block, a circular block definition ...); the shell shows them.
  std::function<void(const std::string& message)> OnMessage;

  void SetTreeGeo(TGeometryTree* tree) { TreeGeo = tree; }
  TGeometryTree* TreeGeoSink() const { return TreeGeo; }
  void SetDefaultLayersColor(TColor color) { Layers.SetDefaultLayersColor(color); }
  TColor GetDefaultLayersColor() const { return Layers.GetDefaultLayersColor(); }
  // The section after the objects; none writes an empty list and skips what a file holds there.
  void SetMachiningHook(TMachiningStreamHook* hook) { MachiningHook = hook; }
  // Whether the last project read had a machining section its hook refused (damaged or cut short): the
  // drawing was read all the same, and the hook holds nothing of that section. Saving writes the hook's
  // list in its place, so the user is asked first; a successful read of another file, or Forget, clears it.
  bool MachiningUnread() const { return !UnreadMachining.empty(); }
  // A summary of which objects a save would write (by ID): it changes when one is added or removed, and
  // comes back when the drawing holds the same objects again (an undo). Markers and other objects that
  // are not saved do not count.
  std::uint64_t SavedObjectsSignature();
  void ForgetUnreadMachining() { UnreadMachining.clear(); }

  // Views.
  void AddViewport(TDocumentView* view);
  void RemoveViewport(TDocumentView* view);
  void RepaintViewports();
  void RefreshViewports();
  void DrawObject(TObject2D& object);

  // Objects. AddObject gives a negative ID the next free one and keeps a given one.
  TObject2D* AddObject(std::int32_t id, std::unique_ptr<TObject2D> object);
  // Stops keeping the index of objects by ID up to date while objects are added; the next lookup
  // builds it again. A big import adds its objects faster and without the index's memory meanwhile.
  void DeferObjectIndex();
  TObject2D* AddObjectOnLayer(std::int32_t id, std::uint8_t layer, std::unique_ptr<TObject2D> object);
  TContainer2D* AddAuxiliaryObject(std::unique_ptr<TContainer2D> container);
  TObject2D* GetObject(std::int32_t id);
  void DeleteObject(std::int32_t id);
  // Takes the object out of the document without freeing it (undo, moves between documents).
  std::unique_ptr<TObject2D> RemoveObject(std::int32_t id);
  // Puts the object in the place of the object with this ID, under the same ID and on the same layer,
  // and hands back the object it replaced (an entity that changes its class, a circle cut into an arc,
  // keeps its place in the drawing and in its stream). Raises ECADListObjNotFound for an unknown ID.
  std::unique_ptr<TObject2D> ReplaceObject(std::int32_t id, std::unique_ptr<TObject2D> object);
  // Puts objects back under their own IDs and layers, each in front of the first object with a larger
  // ID, so that a drawing whose objects run in ID order gets them back where they were (undo).
  void RestoreObjects(std::vector<std::unique_ptr<TObject2D>> objects);
  // Deletes the objects with these IDs as one batch (the geometry tree updates once); IDs with no
  // object are skipped. Gives the number deleted.
  std::int32_t DeleteObjects(const std::vector<std::int32_t>& ids);
  void DeleteAllObjects();
  std::int32_t ObjectsCount() const { return Objects.Count(); }
  std::int32_t SourceBlocksCount() const { return SourceBlocks.Count(); }
  TGraphicObjIterator ObjectsIterator() { return Objects.GetIterator(); }
  TGraphicObjIterator SourceBlocksIterator() { return SourceBlocks.GetIterator(); }
  TExclusiveGraphicObjIterator ObjectsExclusiveIterator() { return Objects.GetExclusiveIterator(); }
  TExclusiveGraphicObjIterator SourceBlocksExclusiveIterator() { return SourceBlocks.GetExclusiveIterator(); }
  TGraphicObjList& ObjectList() { return Objects; }
  // The objects in list order as a flat array, for walks that look ahead (a redraw fetches the objects
  // a few steps ahead while it draws). Rebuilt when the list has changed; valid until it changes.
  const std::vector<TObject2D*>& ObjectsInOrder();
  TGraphicObjList& SourceBlockList() { return SourceBlocks; }
  std::int32_t NextObjectID() const { return NextObjectId; }
  std::int32_t NextBlockID() const { return NextBlockId; }
  // The extent of the visible objects on visible layers; unchanged when there are no objects, the
  // inverted box (1e8, 1e8)-(-1e8, -1e8) when all of them are hidden.
  void GetExtent(TRect2D& box);
  // Re-creates the object's tree node under the node of its (new) layer.
  void UpdateTreeNode(TObject2D& object);

  // Source blocks.
  TSourceBlock2D* AddSourceBlock(std::int32_t id, std::unique_ptr<TSourceBlock2D> block);
  TSourceBlock2D* GetSourceBlock(std::int32_t id);
  TSourceBlock2D* FindSourceBlock(const std::string& name);
  void DeleteSourceBlock(std::int32_t id);
  void DeleteSourceBlockByName(const std::string& name);
  void FreeSourceBlocks();
  void DeleteSavedSourceBlocks();
  void DeleteLibraryBlocks();
  std::vector<std::string> SourceBlockNames();

  // The drawing stream.
  void SaveToStream(TStream& stream);
  // Writes a temporary file beside the target and renames it: a failed save keeps the old file.
  void SaveToFile(const std::string& fileName);
  // Replaces the drawing by the stream's; a stream that fails to load leaves the drawing as it was.
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& fileName);
  // Adds the stream's blocks and objects to the drawing; on failure nothing of the stream stays.
  void MergeFromStream(TStream& stream);
  // Replaces the drawing by the source document's, giving what saving the source as a drawing stream
  // and loading that stream would give (layers, blocks and their references, IDs in order, the
  // machining section, progress events and the geometry tree), without the copies: objects that are
  // nothing but their points move over as they are, the others go over one by one in their stream
  // form. The source is used up. On failure the drawing stays as it was.
  void TakeDrawingFrom(TQZCmp2D& source);
  void LoadLibrary(TStream& stream);
  void SaveLibrary(TStream& stream);

  void SaveBlocks(TStream& stream, bool libraryBlocks);
  void LoadBlocks(TStream& stream, const std::string& version);
  void SaveObjects(TStream& stream);
  void LoadObjects(TStream& stream, const std::string& version);

 private:
  struct TRollback;
  void ReadHeaderAndMerge(TStream& stream);
  // What LoadFromStream and TakeDrawingFrom share: the drawing is set aside, read adds the new
  // layers, blocks and objects and hands back the machining bytes to keep, and the old drawing comes
  // back whole when read fails.
  void ReplaceDrawing(const std::function<std::string()>& read);
  // The steps after one block or object has been read: references resolved against the source
  // blocks, depth checked, added with a new ID (or reported and skipped).
  void AddReadBlock(std::unique_ptr<TSourceBlock2D> block, TNestingDepthCache& depths);
  void AddReadObject(std::unique_ptr<TGraphicObject> object, TNestingDepthCache& depths);
  void TakeLayersBlocksAndObjects(TQZCmp2D& source);
  void Message(const std::string& text);
  void AddTreeNode(TObject2D& object);
  void RemoveTreeNode(TGraphicObject& object);
  void RebuildIndexIfStale();
  // Frees objects and blocks in an order that keeps block references valid.
  static void FreeLists(TGraphicObjList& objects, TGraphicObjList& blocks) noexcept;
  // Frees the drawing that a load replaced; its blocks that blocks of the document still use go back.
  void ReleaseSetAside(TGraphicObjList& objects, TGraphicObjList& blocks) noexcept;

  TGraphicObjList Objects;
  TGraphicObjList SourceBlocks;
  std::int32_t NextObjectId = 0;
  std::int32_t NextBlockId = 0;
  std::vector<TDocumentView*> Viewports;
  TGeometryTree* TreeGeo = nullptr;
  TMachiningStreamHook* MachiningHook = nullptr;
  TKeptMachiningSection KeptMachining;
  std::string UnreadMachining;  // the refused section's bytes (one zero byte for an empty one)
  std::uint64_t SignatureGeneration = ~std::uint64_t(0);
  std::uint64_t Signature = 0;

  // The list node of each object by ID, kept beside the list, so that lookups and removals by ID need
  // no search; rebuilt when the list changed behind the document's back. With duplicate IDs the index
  // holds the first object of an ID in list order, as a search finds it.
  std::unordered_map<std::int32_t, const TGraphicObjNode*> ObjectIndex;
  std::uint64_t IndexedGeneration = 0;
  bool IndexHasDuplicates = false;
  std::vector<TObject2D*> Ordered;
  std::uint64_t OrderedGeneration = ~std::uint64_t(0);
};

}  // namespace vorlan
