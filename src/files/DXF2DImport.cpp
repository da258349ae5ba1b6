#include "files/DXF2DImport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "files/DxfColors.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/VectFont.h"
#include "platform/ParallelFor.h"
#include "platform/Progress.h"
#include "platform/Stream.h"
#include "platform/Tolerances.h"
#include "platform/UserServices.h"
#include "platform/VectorState.h"

namespace vorlan {

namespace {

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// An extrusion direction of (0, 0, -1): the entity's own coordinate system is the world's mirrored in
// the Y axis (x -> -x), as CAD programs write mirrored arcs, circles and polylines.
bool IsMirrorExtrusion(double nx, double ny, double nz) {
  return nz < 0 && std::abs(nx) < 1.0 / 64 && std::abs(ny) < 1.0 / 64;
}

bool MirroredBy(const TDxfRecord& record) {
  return IsMirrorExtrusion(record.Float(210, 0), record.Float(220, 0), record.Float(230, 1));
}

// A count from a file, kept inside the int range of the model's fields.
std::int32_t ClampToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Keeps the tree of the document from redrawing on every object, and lets it catch up on every way out.
class TTreeUpdateScope {
 public:
  explicit TTreeUpdateScope(TQZCmp2D* document) : Tree(document ? document->TreeGeoSink() : nullptr) {
    if (Tree) Tree->BeginUpdate();
  }
  ~TTreeUpdateScope() {
    if (Tree) Tree->EndUpdate();
  }
  TTreeUpdateScope(const TTreeUpdateScope&) = delete;
  TTreeUpdateScope& operator=(const TTreeUpdateScope&) = delete;

 private:
  TGeometryTree* Tree;
};

constexpr std::string_view KeptNote = "What was read before it stays in the drawing.";

}  // namespace

TDXF2DImport::TDXF2DImport(const std::string& fileName, TQZCmp2D* document, TMessageSink onMessage)
    : OnMessage(std::move(onMessage)) {
  ReaderValue = std::make_unique<TDXFRead>(fileName, OnMessage);
  Init(document);
}

TDXF2DImport::TDXF2DImport(std::unique_ptr<TStream> stream, TQZCmp2D* document, TMessageSink onMessage)
    : OnMessage(std::move(onMessage)) {
  ReaderValue = std::make_unique<TDXFRead>(std::move(stream), OnMessage);
  Init(document);
}

TDXF2DImport::~TDXF2DImport() = default;

void TDXF2DImport::Init(TQZCmp2D* document) {
  if (ReaderValue->OpenFailed) {
    ErrorFlag = true;
    return;
  }
  ErrorFlag = false;
  ExtentsRead = false;
  Document = document;
  LayerColorsFromFile = true;
  BlockScale = 1.0;
}

void TDXF2DImport::Fail(const std::string& message, std::string_view consequence) {
  ErrorFlag = true;
  LastError = message;
  if (OnMessage) OnMessage(consequence.empty() ? message : message + " " + std::string(consequence));
}

void TDXF2DImport::BeginImport() {
  ErrorFlag = false;
  LastError.clear();
  Counters = TDxfCounters();
  SkippedEntities.clear();
  DxfVersion = 10;
  AcadVersion.clear();
  CodePage = TDxfCodePage::Ansi1252;
  CodePageName.clear();
  ExtentsRead = false;
  ExtMin = {-1000, -1000, 1};
  ExtMax = {1000, 1000, 1};
  CounterClockwise = true;
  Layers.clear();
  LayerByName.clear();
  Blocks.clear();
  BlockByName.clear();
  BlockDepths.clear();
  LastLayerValid = false;
  MirrorPoints = false;
  CurrentLayer = Document ? Document->CurrentLayer : 0;
  ReaderValue->Reset();
}

std::string TDXF2DImport::Decode(std::string_view raw) const {
  return DecodeDxfText(raw, CodePage);
}

// ---------------------------------------------------------------------------------------------------
// The two imports.

bool TDXF2DImport::ImportIntoDocument() {
  if (!Document || ReaderValue->OpenFailed) return false;
  // Callers in the window come straight from Qt, which may leave the vector registers dirty.
  ClearUpperVectorState();
  TTreeUpdateScope treeUpdates(Document);
  try {
    BeginImport();
    TDXFRead& reader = *ReaderValue;
    while (reader.CurrentSection != DxfNoSection) {
      switch (reader.CurrentSection) {
        case DxfHeader:
          ReadHeader();
          break;
        case DxfTables:
          ReadTables();
          break;
        case DxfBlocks:
          ReadBlocks();
          break;
        case DxfEntities:
          ReadEntitiesIntoDocument();
          break;
        default:
          break;
      }
      reader.NextSection();
    }
    if (reader.SectionsEntered() == 0) throw EDxfError("Invalid DXF file. The file holds no DXF section.");
    return true;
  } catch (const EDxfError& e) {
    Fail(e.what(), KeptNote);
  } catch (const std::exception& e) {
    Fail(fmt::format("Invalid DXF file. Line {}: {}", ReaderValue->LineNumber(), e.what()), KeptNote);
  }
  return false;
}

std::unique_ptr<TContainer2D> TDXF2DImport::ImportAsContainer() {
  if (ReaderValue->OpenFailed) return nullptr;
  ClearUpperVectorState();
  try {
    BeginImport();
    TDXFRead& reader = *ReaderValue;
    while (reader.CurrentSection != DxfNoSection) {
      if (reader.CurrentSection == DxfHeader) ReadHeader();
      if (reader.CurrentSection == DxfBlocks && Document) ReadBlocks();
      reader.NextSection();
    }
    if (reader.SectionsEntered() == 0) throw EDxfError("Invalid DXF file. The file holds no DXF section.");
    auto container = std::make_unique<TContainer2D>();
    reader.Reset();
    const TMatrix2D m = ComposeMatrix2D(ScalingMatrix2D(BlockScale, BlockScale), TranslationMatrix2D(OffsetX, OffsetY));
    const bool transform = !SameMatrix2D(m, IdentityMatrix2D);
    std::int32_t index = 0;
    TObjects objects;
    while (reader.CurrentSection != DxfNoSection) {
      if (reader.CurrentSection == DxfEntities) {
        while (!reader.At("ENDSEC")) {
          objects.clear();
          ConvertEntity(false, objects);
          for (auto& object : objects) {
            if (transform) object->Transform(m);
            object->UpdateExtent();
            object->ID = index++;
            container->Objects.Add(std::move(object));
          }
        }
      }
      reader.NextSection();
    }
    container->UpdateExtent();
    return container;
  } catch (const EDxfError& e) {
    Fail(e.what(), {});
  } catch (const std::exception& e) {
    Fail(fmt::format("Invalid DXF file. Line {}: {}", ReaderValue->LineNumber(), e.what()), {});
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Sections.

void TDXF2DImport::ReadHeader() {
  TDXFRead& reader = *ReaderValue;
  while (reader.ReadRecord(9, Record) != 0) {
    const std::string_view name = TrimDxf(Record.Text(9));
    if (name == "$ANGDIR") {
      CounterClockwise = Record.Integer(70) != 1;
    } else if (name == "$ACADVER") {
      AcadVersion = std::string(TrimDxf(Record.Text(1)));
      struct TVersion {
        std::string_view Tag;
        int Version;
      };
      static constexpr TVersion Versions[] = {{"AC1009", 12},   {"AC1012", 13},   {"AC1014", 14},  {"AC1015", 2000},
                                              {"AC1018", 2004}, {"AC1021", 2007}, {"AC1024", 2010}};
      for (const TVersion& v : Versions)
        if (AcadVersion == v.Tag) DxfVersion = v.Version;
    } else if (name == "$DWGCODEPAGE") {
      CodePageName = std::string(TrimDxf(Record.Text(3)));
    } else if (name == "$EXTMIN") {
      ExtMin = MakePoint2D(Record.Float(10), Record.Float(20));
      ExtentsRead = true;
    } else if (name == "$EXTMAX") {
      ExtMax = MakePoint2D(Record.Float(10), Record.Float(20));
      ExtentsRead = true;
    }
  }
  if (ExtentsRead) {
    const TRect2D sorted = SortRect2D({ExtMin, ExtMax});
    ExtMin = sorted.Corner1;
    ExtMax = sorted.Corner2;
  }
  // Strings are UTF-8 from AutoCAD 2007 on, in the drawing's code page before.
  if (reader.HasUtf8Mark() || DxfVersionIsUtf8(AcadVersion))
    CodePage = TDxfCodePage::Utf8;
  else
    CodePage = DxfCodePageOfName(CodePageName);
}

void TDXF2DImport::ReadTables() {
  TDXFRead& reader = *ReaderValue;
  while (!reader.At("ENDSEC")) {
    reader.ReadRecord(0, Record);
    if (Record.Text(0) != "LAYER") continue;
    const auto layer = static_cast<std::uint8_t>(Layers.size() % 256);
    std::string name = Decode(TrimDxf(Record.Text(2)));
    if (Document && LayerColorsFromFile) {
      TLayer& target = Document->Layers.Item(layer);
      TPen pen = target.Pen;
      pen.Color = DxfColor(Record.Integer(62, 7));
      target.SetPen(pen);
      TBrush brush = target.Brush;
      brush.Style = TBrushStyle::Clear;
      target.SetBrush(brush);
      target.SetName(name);
    }
    // A later entry of the same name does not take the name from the first.
    LayerByName.emplace(UpperAscii(name), layer);
    Layers.emplace_back(std::move(name), layer);
    LastLayerValid = false;
  }
}

void TDXF2DImport::ReadBlocks() {
  TDXFRead& reader = *ReaderValue;
  TObjects objects;
  while (!reader.At("ENDSEC")) {
    reader.ReadRecord(0, Record);
    SelectLayerOf(Record);
    if (Record.Text(0) != "BLOCK") continue;
    // Anonymous blocks and external references: their entities are read on as plain records.
    if ((Record.Integer(70) & (1 | 4)) != 0) continue;
    const double baseX = Record.Float(10);
    const double baseY = Record.Float(20);
    std::string name = Decode(TrimDxf(Record.Text(2)));
    if (name.empty()) name = fmt::format("BLOCK{}", Document->SourceBlocksCount());
    auto block = std::make_unique<TSourceBlock2D>();
    const bool moved = baseX != 0 || baseY != 0;
    const TMatrix2D toBase = TranslationMatrix2D(-baseX, -baseY);
    while (!reader.At("ENDBLK") && !reader.At("ENDSEC")) {
      objects.clear();
      ConvertEntity(true, objects);
      for (auto& object : objects) {
        if (moved) object->Transform(toBase);
        object->UpdateExtent();
        block->Objects.Add(std::move(object));
      }
    }
    if (block->Objects.Count() == 0) continue;
    // Each INSERT places an earlier block, so a file can nest blocks as deep as it has blocks; drawing
    // and picking go down that far.
    if (NestingDepth(*block, BlockDepths) > MaxNestingDepth)
      throw EDxfError(fmt::format("Invalid DXF file. Line {}: the block \"{}\" nests blocks more than {} levels deep.",
                                  reader.LineNumber(), name, MaxNestingDepth));
    block->UpdateExtent();
    block->Name = TBlockName(MakeUniqueBlockName(name, Document->SourceBlockNames()));
    TSourceBlock2D* added = Document->AddSourceBlock(-1, std::move(block));
    BlockByName.emplace(UpperAscii(name), added);
    Blocks.push_back(std::move(name));
  }
}

void TDXF2DImport::ReadEntitiesIntoDocument() {
  TDXFRead& reader = *ReaderValue;
  const TMatrix2D m = ComposeMatrix2D(ScalingMatrix2D(ScaleX, ScaleY), TranslationMatrix2D(OffsetX, OffsetY));
  const bool transform = !SameMatrix2D(m, IdentityMatrix2D);
  // Nothing is looked up by ID while the entities come in.
  Document->DeferObjectIndex();
  // Two threads only into a document that adding an object changes alone: one with a tree, a view to
  // draw on or a watcher of added objects belongs to the window's thread.
  const bool quiet = !Document->TreeGeoSink() && !Document->DrawOnAdd && !Document->OnAddObject;
  if (quiet && ParallelThreads() > 1) {
    ReadEntitiesTwoThreads(m, transform);
    return;
  }
  TObjects objects;
  std::uint32_t sinceCheck = 0;
  const std::uint64_t total = Progress ? reader.BytesTotal() : 0;
  while (!reader.At("ENDSEC")) {
    if (Progress && ++sinceCheck == 1024) {
      sinceCheck = 0;
      Progress->Check();
      // The entities are most of a big file: the bytes read so far are how far the reading is.
      if (total > 0) Progress->Report(reader.BytesRead(), total);
    }
    objects.clear();
    ConvertEntity(true, objects);
    for (auto& object : objects) {
      if (transform) object->Transform(m);
      Document->AddObject(-1, std::move(object));  // updates the extent
    }
  }
}

namespace {

// Batches of parsed polylines handed from the parsing thread to the converting one. At most one batch
// waits while another is converted, so the parsed text held in memory stays small.
template <class TJob>
class TJobPipe {
 public:
  explicit TJobPipe(std::function<void(std::vector<TJob>&)> convert) : Convert(std::move(convert)) {
    Worker = std::thread([this] { Run(); });
  }
  ~TJobPipe() {
    {
      const std::lock_guard<std::mutex> hold(Lock);
      Stopping = true;
    }
    Changed.notify_all();
    Worker.join();
  }
  TJobPipe(const TJobPipe&) = delete;
  TJobPipe& operator=(const TJobPipe&) = delete;

  // Hands the batch over (it comes back empty), waiting while the batch before it still waits.
  void Push(std::vector<TJob>& batch) {
    std::unique_lock<std::mutex> hold(Lock);
    Changed.wait(hold, [&] { return !HasWaiting || Error; });
    if (Error) std::rethrow_exception(Error);
    Waiting.swap(batch);
    batch.clear();
    HasWaiting = true;
    Changed.notify_all();
  }
  // Waits until everything handed over is converted; raises what the conversion raised.
  void Drain() {
    std::unique_lock<std::mutex> hold(Lock);
    Changed.wait(hold, [&] { return (!HasWaiting && !Busy) || Error; });
    if (Error) std::rethrow_exception(Error);
  }

 private:
  void Run() {
    std::vector<TJob> batch;
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(Lock);
        Busy = false;
        Changed.notify_all();
        Changed.wait(hold, [&] { return HasWaiting || Stopping; });
        if (!HasWaiting) return;
        batch.swap(Waiting);
        HasWaiting = false;
        Busy = true;
        Changed.notify_all();
      }
      try {
        Convert(batch);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(Lock);
        Error = std::current_exception();
      }
      batch.clear();
    }
  }

  std::function<void(std::vector<TJob>&)> Convert;
  std::mutex Lock;
  std::condition_variable Changed;
  std::vector<TJob> Waiting;
  bool HasWaiting = false;
  bool Busy = false;
  bool Stopping = false;
  std::exception_ptr Error;
  std::thread Worker;
};

}  // namespace

void TDXF2DImport::ReadEntitiesTwoThreads(const TMatrix2D& m, bool transform) {
  TDXFRead& reader = *ReaderValue;
  // One object to add, on its layer: a polyline's points, or an object this thread made.
  struct TItem {
    std::vector<TPoint2D> Points;
    std::unique_ptr<TObject2D> Object;
    std::uint8_t Layer = 0;
  };
  // The other thread makes the polylines' objects (their memory is most of a big drawing's) and adds
  // every object, in the file's order, on its layer. This one parses, traces the polylines' points
  // (bulges made into arcs) and converts every other entity; it reads the document's blocks (an INSERT
  // of a library block), which adding objects leaves alone.
  auto convert = [&](std::vector<TItem>& batch) {
    for (TItem& item : batch) {
      std::unique_ptr<TObject2D> object = std::move(item.Object);
      if (!object) object = std::make_unique<TPolyline2D>(-1, item.Points.data(), item.Points.size());
      Document->CurrentLayer = item.Layer;
      object->Layer = item.Layer;
      if (transform) object->Transform(m);
      Document->AddObject(-1, std::move(object));  // updates the extent
    }
  };
  // A batch of about this many points (an object of another entity counts as 64) goes over at once.
  constexpr std::size_t BatchPoints = std::size_t{1} << 14;
  constexpr std::size_t ObjectWeight = 64;
  std::vector<TItem> batch;
  std::size_t batchPoints = 0;
  std::vector<TVertex> vertices;
  std::vector<TPoint2D> points;
  std::vector<TPointXY> arc;
  TObjects objects;
  std::uint32_t sinceCheck = 0;
  const std::uint64_t total = Progress ? reader.BytesTotal() : 0;
  LayerSetByConverter = true;
  TJobPipe<TItem> pipe(convert);
  auto handOver = [&] {
    if (batch.empty()) return;
    pipe.Push(batch);
    batchPoints = 0;
  };
  auto add = [&](TItem item, std::size_t weight) {
    batch.push_back(std::move(item));
    batchPoints += weight;
    if (batchPoints >= BatchPoints) handOver();
  };
  try {
    while (!reader.At("ENDSEC")) {
      if (Progress && ++sinceCheck == 1024) {
        sinceCheck = 0;
        Progress->Check();
        if (total > 0) Progress->Report(reader.BytesRead(), total);
      }
      const bool light = reader.At("LWPOLYLINE");
      if (light || reader.At("POLYLINE")) {
        bool closed = false;
        bool mirror = false;
        if (light) {
          ParseLwPolyline(vertices, closed, mirror);
        } else {
          reader.ReadRecord(0, Record);
          SelectLayerOf(Record);
          ParsePolyline(vertices, closed);
        }
        // Group 90 (the vertex count) is not trusted: the vertices are those the entity holds.
        if (vertices.empty()) {
          Skip(light ? "LWPOLYLINE" : "POLYLINE");
          continue;
        }
        ++Counters.PolylineCount;
        TracePolyline(vertices, closed, mirror, points, arc, [&](const TPoint2D* p, std::size_t n) {
          add({std::vector<TPoint2D>(p, p + n), nullptr, CurrentLayer}, n);
        });
        if (vertices.capacity() > (std::size_t{1} << 16)) std::vector<TVertex>().swap(vertices);
        if (points.capacity() > (std::size_t{1} << 17)) std::vector<TPoint2D>().swap(points);
        continue;
      }
      objects.clear();
      ConvertEntity(true, objects);
      for (auto& object : objects) add({{}, std::move(object), CurrentLayer}, ObjectWeight);
    }
    handOver();
    pipe.Drain();
  } catch (...) {
    // What was read before the error goes into the document, as one thread leaves it.
    try {
      handOver();
      pipe.Drain();
    } catch (...) {
      // The conversion's own error: the one that ended the reading is told.
    }
    LayerSetByConverter = false;
    Document->CurrentLayer = CurrentLayer;
    throw;
  }
  LayerSetByConverter = false;
  Document->CurrentLayer = CurrentLayer;
}

// ---------------------------------------------------------------------------------------------------
// Layers and blocks by name.

void TDXF2DImport::SelectLayer(std::string_view rawName) {
  if (!LastLayerValid || rawName != LastLayerText) {
    LastLayerText.assign(rawName);
    LastLayerValid = true;
    const auto it = LayerByName.find(UpperAscii(Decode(TrimDxf(rawName))));
    LastLayerFound = it != LayerByName.end();
    if (LastLayerFound) LastLayerIndex = it->second;
  }
  // An unknown name leaves the entity on the layer of the entity before it.
  if (!LastLayerFound) return;
  CurrentLayer = LastLayerIndex;
  if (Document && !LayerSetByConverter) Document->CurrentLayer = CurrentLayer;
}

void TDXF2DImport::SelectLayerOf(const TDxfRecord& record) {
  if (record.Has(8)) SelectLayer(record.Text(8));
}

TSourceBlock2D* TDXF2DImport::FindBlock(const std::string& name) {
  const auto it = BlockByName.find(UpperAscii(name));
  if (it != BlockByName.end()) return it->second;
  if (!Document) return nullptr;
  try {
    return Document->FindSourceBlock(name);  // blocks the document had before (the library's)
  } catch (const std::exception&) {
    return nullptr;
  }
}

void TDXF2DImport::Skip(std::string_view type) {
  ErrorFlag = true;
  const auto it = SkippedEntities.find(type);
  if (it != SkippedEntities.end())
    ++it->second;
  else
    SkippedEntities.emplace(std::string(type), 1);
}

// ---------------------------------------------------------------------------------------------------
// Entities.

void TDXF2DImport::ConvertEntity(bool insertAllowed, TObjects& out) {
  TDXFRead& reader = *ReaderValue;
  const std::size_t first = out.size();
  if (reader.At("LWPOLYLINE")) {
    ReadLwPolyline(out);
  } else if (reader.At("SPLINE")) {
    ReadSpline(out);
  } else {
    reader.ReadRecord(0, Record);
    SelectLayerOf(Record);
    ConvertRecord(insertAllowed, out);
  }
  for (std::size_t i = first; i < out.size(); ++i) out[i]->Layer = CurrentLayer;
}

void TDXF2DImport::ConvertRecord(bool insertAllowed, TObjects& out) {
  const std::string_view type = Record.Text(0);
  auto point = [this](int codeX) { return MakePoint2D(Record.Float(codeX), Record.Float(codeX + 10)); };
  if (type == "LINE") {
    out.push_back(std::make_unique<TLine2D>(-1, point(10), point(11)));
    ++Counters.LineCount;
  } else if (type == "POINT") {
    out.push_back(std::make_unique<TPunto2D>(-1, point(10)));
    ++Counters.PointCount;
  } else if (type == "CIRCLE" || type == "ARC") {
    TPoint2D c = point(10);
    const double r = Record.Float(40);
    double start = DegToRad(Record.Float(50));
    double end = DegToRad(Record.Float(51));
    if (MirroredBy(Record)) {
      // Mirrored in the Y axis: the centre moves and the counter-clockwise arc runs from the mirror
      // image of its end to that of its start.
      c.X = -c.X;
      const double mirroredStart = Pi - end;
      end = Pi - start;
      start = mirroredStart;
    }
    const TPoint2D onCircle = MakePoint2D(c.X + r, c.Y);
    if (type == "CIRCLE") {
      out.push_back(std::make_unique<TCerchio2D>(-1, c, onCircle));
      ++Counters.CircleCount;
    } else {
      // DXF arcs run counter-clockwise from 50 to 51 whatever $ANGDIR says ($ANGDIR only changes how
      // angles are shown to the user).
      out.push_back(std::make_unique<TArco2D>(-1, c, onCircle, start, end));
      ++Counters.ArcCount;
    }
  } else if (type == "SOLID" || type == "TRACE") {
    // The corners come in the order 1, 2, 4, 3 around the outline; taken as written they cross.
    Points.clear();
    Points.push_back(point(10));
    Points.push_back(point(11));
    const bool fourth =
        Record.Has(13) && (Record.Float(13) != Record.Float(12) || Record.Float(23) != Record.Float(22));
    if (fourth) Points.push_back(point(13));
    Points.push_back(point(12));
    if (type == "SOLID") Points.push_back(point(10));
    EmitPolyline(out);
    ++Counters.PolylineCount;
  } else if (type == "ELLIPSE") {
    ReadEllipse(out);
  } else if (type == "POLYLINE") {
    ReadPolyline(out);
  } else if (type == "TEXT") {
    ReadText(out);
  } else if (type == "INSERT" && insertAllowed) {
    ReadInsert(out);
  } else {
    Skip(type.empty() ? std::string_view("(no type)") : type);
  }
}

void TDXF2DImport::EmitPolyline(TObjects& out) {
  // A polyline holds at most MaxPoints points; longer ones continue in the next from the shared point.
  constexpr std::size_t Max = TPointsSet2D::MaxPoints;
  if (Points.size() <= Max) {
    out.push_back(std::make_unique<TPolyline2D>(-1, Points.data(), Points.size()));
    return;
  }
  for (std::size_t first = 0; first + 1 < Points.size(); first += Max - 1) {
    const std::size_t last = std::min(first + Max, Points.size());
    out.push_back(std::make_unique<TPolyline2D>(-1, Points.data() + first, last - first));
  }
}

template <class TEmit>
void TDXF2DImport::TracePolyline(const std::vector<TVertex>& vertices, bool closed, bool mirror,
                                 std::vector<TPoint2D>& points, std::vector<TPointXY>& arc, const TEmit& emit) {
  points.clear();
  auto add = [&](double x, double y) {
    if (points.size() == TPointsSet2D::MaxPoints) {
      // A full piece goes out at once and the next one starts at its last point, so points stays small
      // however long the entity is.
      emit(points.data(), points.size());
      const TPoint2D shared = points.back();
      points.clear();
      points.push_back(shared);
    }
    points.push_back({mirror ? -x : x, y, 1});
  };
  auto segment = [&](const TVertex& from, const TVertex& to, double bulge) {
    if (std::abs(bulge) > SystemTol()) {
      arc.clear();
      BulgeArcPoints(MakePoint2D(from.X, from.Y), MakePoint2D(to.X, to.Y), bulge, arc);
      for (const TPointXY& p : arc) add(p.X, p.Y);
    } else {
      add(to.X, to.Y);
    }
  };
  add(vertices[0].X, vertices[0].Y);
  for (std::size_t i = 1; i < vertices.size(); ++i) segment(vertices[i - 1], vertices[i], vertices[i - 1].Bulge);
  if (closed) segment(vertices.back(), vertices.front(), vertices.back().Bulge);
  emit(points.data(), points.size());
}

void TDXF2DImport::AppendVertices(const std::vector<TVertex>& vertices, bool closed, TObjects& out) {
  TracePolyline(vertices, closed, MirrorPoints, Points, ArcPoints, [&out](const TPoint2D* points, std::size_t n) {
    out.push_back(std::make_unique<TPolyline2D>(-1, points, n));
  });
}

void TDXF2DImport::TrimScratch() {
  // Beyond this many points the buffers are given back after the entity that grew them.
  constexpr std::size_t Kept = 1u << 16;
  if (Vertices.capacity() > Kept) std::vector<TVertex>().swap(Vertices);
  if (Points.capacity() > 2 * Kept) std::vector<TPoint2D>().swap(Points);
}

void TDXF2DImport::ParseLwPolyline(std::vector<TVertex>& vertices, bool& closed, bool& mirror) {
  TDXFRead& reader = *ReaderValue;
  vertices.clear();
  std::int64_t flags = 0;
  double nx = 0, ny = 0, nz = 1;
  // Pair by pair up to the next entity. A bulge (42) belongs to the vertex before it, wherever it comes
  // after that vertex's X: the widths 40 and 41 often stand between.
  for (;;) {
    reader.ReadPairInSection();
    const TDxfValue& v = reader.GroupValue;
    switch (reader.GroupCode) {
      case 0:
        goto done;
      case 8:
        SelectLayer(v.Text);
        break;
      case 70:
        flags = v.AsInteger();
        break;
      case 10:
        vertices.push_back({v.Float, 0, 0, 0});
        break;
      case 20:
        if (!vertices.empty()) vertices.back().Y = v.Float;
        break;
      case 42:
        if (!vertices.empty()) vertices.back().Bulge = v.Float;
        break;
      case 210:
        nx = v.Float;
        break;
      case 220:
        ny = v.Float;
        break;
      case 230:
        nz = v.Float;
        break;
      default:
        break;
    }
  }
done:
  closed = (flags & 1) != 0;
  mirror = IsMirrorExtrusion(nx, ny, nz);
}

void TDXF2DImport::ReadLwPolyline(TObjects& out) {
  bool closed = false;
  bool mirror = false;
  ParseLwPolyline(Vertices, closed, mirror);
  // Group 90 (the vertex count) is not trusted: the vertices are those the entity holds.
  if (Vertices.empty()) {
    Skip("LWPOLYLINE");
    return;
  }
  MirrorPoints = mirror;
  AppendVertices(Vertices, closed, out);
  MirrorPoints = false;
  TrimScratch();
  ++Counters.PolylineCount;
}

void TDXF2DImport::ReadSpline(TObjects& out) {
  TDXFRead& reader = *ReaderValue;
  std::vector<TV3D> control;
  std::vector<double> knots;
  std::vector<double> weights;
  TV3D startTangent, endTangent, normal{0, 0, 1};
  std::int64_t flags = 0;
  std::int64_t degree = 3;
  std::int64_t knotCount = 0;
  std::int64_t declaredCount = -1;
  for (;;) {
    reader.ReadPairInSection();
    const TDxfValue& v = reader.GroupValue;
    const int code = reader.GroupCode;
    if (code == 0) break;
    switch (code) {
      case 8:
        SelectLayer(v.Text);
        break;
      case 10:
        control.push_back({v.Float, 0, 0});
        break;
      case 20:
        if (!control.empty()) control.back().Y = v.Float;
        break;
      case 30:
        if (!control.empty()) control.back().Z = v.Float;
        break;
      case 12:
        startTangent.X = v.Float;
        break;
      case 22:
        startTangent.Y = v.Float;
        break;
      case 32:
        startTangent.Z = v.Float;
        break;
      case 13:
        endTangent.X = v.Float;
        break;
      case 23:
        endTangent.Y = v.Float;
        break;
      case 33:
        endTangent.Z = v.Float;
        break;
      case 40:
        knots.push_back(v.Float);
        break;
      case 41:
        weights.push_back(v.Float);
        break;
      case 70:
        flags = v.AsInteger();
        break;
      case 71:
        degree = v.AsInteger();
        break;
      case 72:
        knotCount = v.AsInteger();
        break;
      case 73:
        declaredCount = v.AsInteger();
        break;
      case 210:
        normal.X = v.Float;
        break;
      case 220:
        normal.Y = v.Float;
        break;
      case 230:
        normal.Z = v.Float;
        break;
      default:
        break;
    }
  }
  // Group 73 may claim more control points than the entity holds: only those it holds are used.
  std::size_t count = control.size();
  if (declaredCount >= 0) count = std::min<std::size_t>(count, static_cast<std::size_t>(declaredCount));
  count = std::min<std::size_t>(count, TPointsSet2D::MaxPoints - 1);
  if (count == 0) {
    Skip("SPLINE");
    return;
  }
  auto spline = std::make_unique<TQZBSpline2D>();
  spline->Closed = (flags & 1) != 0;
  spline->Periodic = (flags & 2) != 0;
  spline->Rational = (flags & 4) != 0;
  spline->Planar = (flags & 8) != 0;
  spline->Linear = (flags & 16) != 0;
  spline->Degree = ClampToInt32(degree);
  spline->KnotCount = ClampToInt32(knotCount);
  spline->VectorCount = static_cast<std::int32_t>(count);
  for (double k : knots) spline->Knots.Add(k);
  for (double w : weights) spline->Weights.Add(w);
  if (weights.empty())
    for (std::size_t i = 0; i < count; ++i) spline->Weights.Add(1.0);
  spline->StartTangent = startTangent;
  spline->EndTangent = endTangent;
  spline->Normal = normal;
  Points.clear();
  for (std::size_t i = 0; i < count; ++i) {
    spline->ControlVectors.Add(control[i].X, control[i].Y, control[i].Z);
    Points.push_back({control[i].X, control[i].Y, 1});
  }
  // The knots and the degree are in place before the points: the profile is computed once.
  spline->ControlPoints().AddPoints(Points);
  out.push_back(std::move(spline));
  ++Counters.SplineCount;
}

void TDXF2DImport::ReadEllipse(TObjects& out) {
  const TPoint2D c = MakePoint2D(Record.Float(10), Record.Float(20));
  // The end of the major axis is given relative to the centre, and 40 is the ratio of the minor axis
  // to the major one, in every version of the format.
  const double ax = Record.Float(11);
  const double ay = Record.Float(21);
  const double a = std::hypot(ax, ay);
  const double b = a * Record.Float(40, 1);
  const double rotation = std::atan2(ay, ax);
  const double start = Record.Float(41, 0);
  const double end = Record.Float(42, TwoPi);
  auto ellipse =
      std::make_unique<TEllipseOpen2D>(-1, MakePoint2D(c.X - a, c.Y - b), MakePoint2D(c.X + a, c.Y + b), start, end);
  ++Counters.EllipseCount;
  if (rotation == 0) {
    out.push_back(std::move(ellipse));
    return;
  }
  const TMatrix2D rotate = ComposeMatrix2D(ComposeMatrix2D(TranslationMatrix2D(-c.X, -c.Y), RotationMatrix2D(rotation)),
                                           TranslationMatrix2D(c.X, c.Y));
  Points.clear();
  {
    TProfileUse use(*ellipse);
    const TPointsSet2D& profile = ellipse->ProfilePoints();
    for (std::uint32_t i = 0; i < profile.Count(); ++i)
      Points.push_back(ApplyMatrix2D(NormalizePoint2D(profile.Data()[i]), rotate));
  }
  EmitPolyline(out);
}

void TDXF2DImport::ParsePolyline(std::vector<TVertex>& vertices, bool& closed) {
  TDXFRead& reader = *ReaderValue;
  const std::int64_t flags = Record.Integer(70);
  closed = (flags & 1) != 0;
  const bool splineFit = (flags & 4) != 0;
  vertices.clear();
  bool hasSplineVertices = false;
  while (reader.At("VERTEX")) {
    reader.ReadRecord(0, VertexRecord);
    TVertex v{VertexRecord.Float(10), VertexRecord.Float(20), VertexRecord.Float(42), VertexRecord.Integer(70)};
    hasSplineVertices = hasSplineVertices || (v.Flags & 8) != 0;
    vertices.push_back(v);
  }
  if (!reader.At("SEQEND"))
    throw EDxfError(fmt::format("Invalid DXF file. Line {}: a POLYLINE is not closed by SEQEND.", reader.LineNumber()));
  reader.ReadRecord(0, VertexRecord);
  // A spline-fit polyline draws through its spline-fit vertices (flag 8), straight from one to the
  // next; one without them keeps its frame. A curve-fit polyline keeps all its vertices, the fitted
  // ones (flag 1) among them, with their bulges.
  if (splineFit && hasSplineVertices) {
    std::erase_if(vertices, [](const TVertex& v) { return (v.Flags & 8) == 0; });
    for (TVertex& v : vertices) v.Bulge = 0;
  }
}

void TDXF2DImport::ReadPolyline(TObjects& out) {
  bool closed = false;
  ParsePolyline(Vertices, closed);
  if (Vertices.empty()) {
    Skip("POLYLINE");
    return;
  }
  AppendVertices(Vertices, closed, out);
  TrimScratch();
  ++Counters.PolylineCount;
}

void TDXF2DImport::ReadText(TObjects& out) {
  if (!TextFont) {
    Skip("TEXT");
    return;
  }
  const double x = Record.Float(10);
  const double y = Record.Float(20);
  const double height = Record.Float(40);
  const std::string text = ExpandDxfControlCodes(Decode(Record.Text(1)));
  auto object = std::make_unique<TJustifiedVectText2D>(
      -1, text, height, TRect2D{MakePoint2D(x, y), MakePoint2D(x, y + height)}, TextFont, InstalledFontRegistry());
  const std::int64_t h = Record.Integer(72);
  const std::int64_t v = Record.Integer(73);
  if (h == 1) object->HJustification = 2;
  if (h == 2) object->HJustification = 1;
  if (v == 1) object->VJustification = 1;
  if (v == 2) object->VJustification = 2;
  if (h > 0 || v > 0) object->ControlPoints().SetPoint(1, MakePoint2D(Record.Float(11), Record.Float(21)));
  if (Record.Has(50)) {
    const TMatrix2D m =
        ComposeMatrix2D(ComposeMatrix2D(TranslationMatrix2D(-x, -y), RotationMatrix2D(DegToRad(Record.Float(50)))),
                        TranslationMatrix2D(x, y));
    object->Transform(m);
  }
  object->UpdateAndNotify();
  out.push_back(std::move(object));
}

void TDXF2DImport::ReadInsert(TObjects& out) {
  const std::string name = Decode(TrimDxf(Record.Text(2)));
  TSourceBlock2D* source = FindBlock(name);
  if (!source) {
    Skip("INSERT");
    return;
  }
  TMatrix2D s = IdentityMatrix2D;
  if (Record.Has(41)) s.M[0][0] = Record.Float(41);
  if (Record.Has(42)) s.M[1][1] = Record.Float(42);
  const TMatrix2D r = Record.Has(50) ? RotationMatrix2D(DegToRad(Record.Float(50))) : IdentityMatrix2D;
  const TMatrix2D t = TranslationMatrix2D(Record.Float(10), Record.Float(20));
  auto block = std::make_unique<TBlock2D>(-1, source);
  block->SetModelMatrix(ComposeMatrix2D(ComposeMatrix2D(s, r), t));
  block->UpdateExtent();
  out.push_back(std::move(block));
  ++Counters.BlockCount;
}

// ---------------------------------------------------------------------------------------------------

TDXF2DImport::TMessageSink DxfMessageBoxSink(TUserServices& services, std::string caption) {
  return [&services, caption = std::move(caption)](const std::string& text) {
    services.MessageBox(text, caption, TMessageIcon::Warning, TMessageButtons::Ok);
  };
}

TDxfImportSummary ReadDxfDrawing(const std::string& fileName, TQZCmp2D& document, TProgress* progress) {
  std::vector<std::string> messages;
  auto collect = [&messages](const std::string& text) { messages.push_back(text); };
  TQZCmp2D fresh;
  TDXF2DImport importer(fileName, &fresh, collect);
  auto joined = [&messages] {
    std::string text;
    for (const std::string& m : messages) {
      if (!text.empty()) text += '\n';
      text += TrimDxf(m);
    }
    return text;
  };

  if (importer.OpenFailed()) throw EDxfImportFailed(joined(), {});
  const TVectFontRegistry* fonts = InstalledFontRegistry();
  importer.SetTextFont(fonts ? fonts->FontAt(0) : nullptr);
  importer.ScaleX = importer.ScaleY = 1;
  importer.OffsetX = importer.OffsetY = 0;
  importer.Progress = progress;
  const bool complete = importer.ImportIntoDocument();
  TDxfImportSummary summary{importer.Counters, importer.SkippedEntities, importer.DxfVersion, importer.AcadVersion};
  if (!complete) throw EDxfImportFailed(importer.LastError, std::move(summary));
  // The drawing replaces the document's in one step, exactly as loading it from a drawing stream
  // would, without copying the points.
  document.TakeDrawingFrom(fresh);
  return summary;
}

std::string FormatDxfImportSummary(const TDxfImportSummary& summary) {
  const TDxfCounters& c = summary.Counters;
  std::string text = fmt::format("DXF version {}{}\n", summary.DxfVersion,
                                 summary.AcadVersion.empty() ? "" : " (" + summary.AcadVersion + ")");
  text += fmt::format("points {}, lines {}, arcs {}, circles {}, polylines {}, splines {}, ellipses {}, blocks {}\n",
                      c.PointCount, c.LineCount, c.ArcCount, c.CircleCount, c.PolylineCount, c.SplineCount,
                      c.EllipseCount, c.BlockCount);
  for (const auto& [type, count] : summary.SkippedEntities) text += fmt::format("skipped {} {}\n", type, count);
  return text;
}

}  // namespace vorlan
