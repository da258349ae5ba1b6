#pragma once
// The DXF importer: turns the HEADER, TABLES, BLOCKS and ENTITIES sections of an ASCII DXF file into
// drawing objects, straight into a document or into a free-standing container (the tracer's output
// that the vectorization previews). Layers come from the LAYER table, block definitions become source
// blocks and INSERTs block references. What could not be converted is counted by entity type.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/DXFRead.h"
#include "model/Container2D.h"
#include "model/Geometry2D.h"

namespace vorlan {

class TProgress;

class TContainer2D;
class TObject2D;
class TQZCmp2D;
class TSourceBlock2D;
class TStream;
class TUserServices;
class TVectFont;

// What an import made, by kind of object.
struct TDxfCounters {
  std::uint64_t PointCount = 0;
  std::uint64_t LineCount = 0;
  std::uint64_t ArcCount = 0;
  std::uint64_t CircleCount = 0;
  std::uint64_t PolylineCount = 0;
  std::uint64_t SplineCount = 0;
  std::uint64_t EllipseCount = 0;
  std::uint64_t BlockCount = 0;
};

class TDXF2DImport {
 public:
  using TMessageSink = TDXFRead::TMessageSink;

  // Opens the file (a file that cannot be opened sets ErrorFlag and tells the sink). The document
  // receives the layers, the blocks and, for ImportIntoDocument, the objects; it is not owned.
  TDXF2DImport(const std::string& fileName, TQZCmp2D* document, TMessageSink onMessage = {});
  TDXF2DImport(std::unique_ptr<TStream> stream, TQZCmp2D* document, TMessageSink onMessage = {});
  ~TDXF2DImport();
  TDXF2DImport(const TDXF2DImport&) = delete;
  TDXF2DImport& operator=(const TDXF2DImport&) = delete;

  // The vector font of TEXT entities; without one they are skipped.
  void SetTextFont(const TVectFont* font) { TextFont = font; }

  // Reads the whole file into the document. Returns true when the file was read to its end. On an
  // invalid or truncated file the sink is told, LastError holds the message and what was added before
  // the error stays in the document.
  bool ImportIntoDocument();
  // The file's entities (without INSERTs) in a new container, each scaled by BlockScale and moved by
  // the offset; block definitions still go to the document. None when the file is invalid or could not
  // be opened (the sink is told).
  std::unique_ptr<TContainer2D> ImportAsContainer();

  const TVectFont* TextFont = nullptr;
  double BlockScale = 1.0;
  bool ExtentsRead = false;
  // Set when the file could not be opened, when an entity could not be converted (see
  // SkippedEntities) or when the import ended on an error (see LastError).
  bool ErrorFlag = false;
  bool LayerColorsFromFile = true;
  // 0 when the header says $ANGDIR = 1. Arcs are still read counter-clockwise: DXF stores them so
  // whatever direction the drawing's angles are shown in.
  bool CounterClockwise = true;
  TPoint2D ExtMin{-1000, -1000, 1};
  TPoint2D ExtMax{1000, 1000, 1};
  // Set by the caller before importing: objects imported into the document are scaled, then moved.
  double OffsetX = 0;
  double OffsetY = 0;
  double ScaleX = 1;
  double ScaleY = 1;
  // Looked at between entities: once cancelled the import ends as failed (the window's Cancel).
  TProgress* Progress = nullptr;
  TDxfCounters Counters;
  // 10 before a file is read and when its header names no known version; 12, 13, 14, 2000, 2004,
  // 2007 or 2010 from $ACADVER.
  int DxfVersion = 10;
  // The $ACADVER text as the file gives it.
  std::string AcadVersion;
  // Entities that gave no object, by type (an unknown type, TEXT without a font, an INSERT of a block
  // that does not exist ...).
  std::map<std::string, std::uint64_t, std::less<>> SkippedEntities;
  // The message of the error that ended the last import; empty when it read the whole file.
  std::string LastError;

  // DXF layer names in LAYER-table order with their drawing layer, and block names in BLOCKS order.
  const std::vector<std::pair<std::string, std::uint8_t>>& LayerNames() const { return Layers; }
  const std::vector<std::string>& BlockNames() const { return Blocks; }
  const TDXFRead& Reader() const { return *ReaderValue; }
  bool OpenFailed() const { return ReaderValue->OpenFailed; }

 private:
  using TObjects = std::vector<std::unique_ptr<TObject2D>>;
  struct TVertex {
    double X = 0;
    double Y = 0;
    double Bulge = 0;
    std::int64_t Flags = 0;
  };

  void Init(TQZCmp2D* document);
  void BeginImport();
  // Records the error that ended an import and tells the sink, with what follows for the user.
  void Fail(const std::string& message, std::string_view consequence);
  void ReadHeader();
  void ReadTables();
  void ReadBlocks();
  void ReadEntitiesIntoDocument();
  // Converts the entity at the current group-0 pair into zero or more objects.
  void ConvertEntity(bool insertAllowed, TObjects& out);
  void ConvertRecord(bool insertAllowed, TObjects& out);
  void ReadLwPolyline(TObjects& out);
  // The pairs of an LWPOLYLINE up to the next entity: its vertices, whether it is closed and whether
  // it lies in a mirrored coordinate system (the layer is selected on the way).
  void ParseLwPolyline(std::vector<TVertex>& vertices, bool& closed, bool& mirror);
  // The VERTEX records of the POLYLINE whose record was just read, up to SEQEND: the points it draws
  // through and whether it is closed.
  void ParsePolyline(std::vector<TVertex>& vertices, bool& closed);
  // The entities section read by two threads: this one parses, a second one turns the polylines
  // parsed into objects and adds them to the document, in the file's order.
  void ReadEntitiesTwoThreads(const TMatrix2D& m, bool transform);
  void ReadSpline(TObjects& out);
  void ReadPolyline(TObjects& out);
  void ReadEllipse(TObjects& out);
  void ReadText(TObjects& out);
  void ReadInsert(TObjects& out);
  void Skip(std::string_view type);
  // Appends the polyline of Points (split where it exceeds the points a polyline holds).
  void EmitPolyline(TObjects& out);
  // The points of a polyline through the vertices (mirrored in the Y axis with mirror), its bulges as
  // arcs of points, given to emit(points, count) in pieces of at most the points a polyline holds, each
  // the next one's first: each piece makes one polyline object. points and arc are scratch.
  template <class TEmit>
  static void TracePolyline(const std::vector<TVertex>& vertices, bool closed, bool mirror,
                            std::vector<TPoint2D>& points, std::vector<TPointXY>& arc, const TEmit& emit);
  // The polyline objects of the vertices (mirrored with MirrorPoints).
  void AppendVertices(const std::vector<TVertex>& vertices, bool closed, TObjects& out);
  // Gives back the memory of scratch buffers that one very large entity grew.
  void TrimScratch();
  void SelectLayer(std::string_view rawName);
  void SelectLayerOf(const TDxfRecord& record);
  std::string Decode(std::string_view raw) const;
  TSourceBlock2D* FindBlock(const std::string& name);

  std::unique_ptr<TDXFRead> ReaderValue;
  TQZCmp2D* Document = nullptr;
  TMessageSink OnMessage;
  TDxfCodePage CodePage = TDxfCodePage::Ansi1252;
  std::string CodePageName;
  std::uint8_t CurrentLayer = 0;
  std::vector<std::pair<std::string, std::uint8_t>> Layers;
  std::unordered_map<std::string, std::uint8_t> LayerByName;  // upper-cased name
  std::vector<std::string> Blocks;
  std::unordered_map<std::string, TSourceBlock2D*> BlockByName;  // upper-cased DXF name
  TNestingDepthCache BlockDepths;
  // The last group-8 text looked up, so that runs of entities on one layer cost one comparison.
  std::string LastLayerText;
  bool LastLayerValid = false;
  bool LastLayerFound = false;
  std::uint8_t LastLayerIndex = 0;
  TDxfRecord Record;
  TDxfRecord VertexRecord;
  std::vector<TVertex> Vertices;
  std::vector<TPoint2D> Points;
  std::vector<TPointXY> ArcPoints;
  bool MirrorPoints = false;  // the polyline being read lies in a mirrored coordinate system
  // While a second thread adds objects, the document's current layer is its to set.
  bool LayerSetByConverter = false;
};

// A sink that shows each message in a warning box with the given caption.
TDXF2DImport::TMessageSink DxfMessageBoxSink(TUserServices& services, std::string caption);

// What reading a DXF drawing made, for reports.
struct TDxfImportSummary {
  TDxfCounters Counters;
  std::map<std::string, std::uint64_t, std::less<>> SkippedEntities;
  int DxfVersion = 10;
  std::string AcadVersion;
};

// Reading a DXF drawing failed; the summary says what was read before the error.
class EDxfImportFailed : public std::runtime_error {
 public:
  EDxfImportFailed(const std::string& message, TDxfImportSummary summary)
      : std::runtime_error(message), Summary(std::move(summary)) {}
  TDxfImportSummary Summary;
};

// Imports a DXF file into a fresh document (scale 1, offset 0, font 0 of the installed font registry
// for TEXT) and, when the whole file was read, makes it the drawing of the given document. Otherwise
// raises EDxfImportFailed and leaves the document as it was.
TDxfImportSummary ReadDxfDrawing(const std::string& fileName, TQZCmp2D& document, TProgress* progress = nullptr);

// The summary as lines of text: the version, the counters and every skipped entity type with its count.
std::string FormatDxfImportSummary(const TDxfImportSummary& summary);

}  // namespace vorlan
