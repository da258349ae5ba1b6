// vorlan-cli info and convert: what a drawing file holds, as JSON, and any readable drawing saved as a
// project, a DXF drawing or an HPGL plot through the real writers.

#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>

#include "CliCommands.h"
#include "CliConvert.h"
#include "files/DXF2DImport.h"
#include "files/DocumentFiles.h"
#include "machining/OpManager.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/Text2D.h"

namespace vorlan::cli {

namespace {

using TJson = nlohmann::ordered_json;

// The box goes through SortRect2D before its sides are listed, and the array is always in the
// order left, bottom, right, top.
TJson BoxJson(const TRect2D& box) {
  const TRect2D b = SortRect2D(box);
  return TJson::array({b.Left(), b.Bottom(), b.Right(), b.Top()});
}

TJson ColorJson(TColor c) {
  return TJson::array({RedOf(c), GreenOf(c), BlueOf(c)});
}

// Declared ahead because ObjectJson and MembersJson call each other for objects that hold other
// objects.
TJson ObjectJson(TGraphicObject& object);

// Each member goes through ObjectJson, so containers inside containers nest in the JSON to any
// depth.
TJson MembersJson(TGraphicObjList& list) {
  TJson members = TJson::array();
  auto it = list.GetIterator();
  for (TGraphicObject* member : it) members.push_back(ObjectJson(*member));
  return members;
}

// "class", "id" and "layer" are always written, and "visible" only when it is false. The casts
// below are independent, so one object can gain several keys: a text that is also a 2D object gets
// "extent" as well as "text".
TJson ObjectJson(TGraphicObject& object) {
  TJson json;
  json["class"] = object.ClassName();
  json["id"] = object.ID;
  json["layer"] = object.Layer;
  if (!object.Visible) json["visible"] = false;
  auto* object2d = dynamic_cast<TObject2D*>(&object);
  if (auto* primitive = dynamic_cast<TPrimitive2D*>(&object)) {
    TJson points = TJson::array();
    const TPointsSet2D& set = primitive->ControlPoints();
    for (std::uint32_t i = 0; i < set.Count(); ++i) {
      // Each control point is normalized before its X and Y are written as a two-number array.
      const TPoint2D p = NormalizePoint2D(set[i]);
      points.push_back(TJson::array({p.X, p.Y}));
    }
    json["points"] = std::move(points);
  }
  if (object2d) {
    json["extent"] = BoxJson(object2d->Box());
    const TMatrix2D m = object2d->GetModelMatrix();
    // An identity matrix is left out, so untransformed objects stay short; any other is flattened
    // row after row into one array of numbers.
    if (!SameMatrix2D(m, IdentityMatrix2D)) {
      TJson matrix = TJson::array();
      for (const auto& row : m.M)
        for (double v : row) matrix.push_back(v);
      json["matrix"] = std::move(matrix);
    }
  }
  if (auto* text = dynamic_cast<TText2D*>(&object)) json["text"] = text->Text;
  if (auto* text = dynamic_cast<TJustifiedVectText2D*>(&object)) json["text"] = text->Text;
  if (auto* block = dynamic_cast<TBlock2D*>(&object)) json["block"] = block->SourceName.Text();
  if (auto* container = dynamic_cast<TContainer2D*>(&object)) json["objects"] = MembersJson(container->Objects);
  return json;
}

// Any kind not listed here prints as "unknown" rather than failing the whole listing.
const char* OperationKindName(std::uint8_t kind) {
  switch (kind) {
    case OpKind::Contour:
      return "contour";
    case OpKind::Pocket:
      return "pocket";
    case OpKind::Drill:
      return "drill";
    case OpKind::FourAxis:
      return "four-axis";
    case OpKind::VCarve:
      return "vcarve";
    case OpKind::LaserCut:
      return "laser-cut";
    case OpKind::LaserFill:
      return "laser-fill";
    case OpKind::LaserImage:
      return "laser-image";
    default:
      return "unknown";  // kept from the file, never posted
  }
}

// One entry per operation, in the manager's order, switched-off ones included and marked by "off".
TJson OperationsJson(const TOpManager& ops) {
  TJson list = TJson::array();
  for (std::size_t i = 0; i < ops.Count(); ++i) {
    const TOpManagerField& op = ops.Operation(i);
    const TParametriOperazione& p = op.Params;
    TJson json;
    json["kind"] = OperationKindName(op.OpKind);
    json["off"] = op.Off;
    json["tool"] = {{"number", p.Tool.ToolNumber}, {"name", p.Tool.ToolName}, {"diameter", p.Tool.Diameter}};
    json["chains"] = op.Chains.Count();
    json["nc_curves"] = op.NcCurves.Count();
    json["passes"] = {
        {"count", p.PassCount}, {"depth", p.PassDepth}, {"remainder", p.HasRemainder ? p.RemainderDepth : 0.0}};
    list.push_back(std::move(json));
  }
  return list;
}

TJson DocumentJson(TQZCmp2D& doc, TFileKind kind, bool summary) {
  TJson json;
  json["format"] = FileKindName(kind);
  json["version"] = doc.LastReadVersion;
  // GetExtent fills the rectangle, which starts as all zeros before it is called.
  TRect2D extent = MakeRect2D(0, 0, 0, 0);
  doc.GetExtent(extent);
  json["extent"] = BoxJson(extent);

  // The std::map keeps the class names sorted, so "counts" is alphabetical whatever order the
  // objects come in.
  std::map<std::string, int> counts;
  std::vector<bool> used(TLayers::Count, false);
  {
    auto it = doc.ObjectsIterator();
    for (TGraphicObject* object : it) {
      ++counts[std::string(object->ClassName())];
      used[object->Layer] = true;
    }
  }
  json["counts"] = counts;

  // A default TLayers is the reference. A layer is printed only when an object lies on it or one
  // of the compared properties differs; Active, Streamable and Pattern count toward that, though
  // they are not printed.
  const TLayers defaults;
  TJson layers = TJson::array();
  for (int i = 0; i < TLayers::Count; ++i) {
    const TLayer& layer = doc.Layers.Item(i);
    const TLayer& plain = defaults.Item(i);
    const bool differs = layer.Name() != plain.Name() || layer.Visible != plain.Visible ||
                         layer.Pen.Color != plain.Pen.Color || layer.Pen.Width != plain.Pen.Width ||
                         layer.Active != plain.Active || layer.Streamable != plain.Streamable ||
                         layer.Pattern != plain.Pattern;
    if (!used[static_cast<std::size_t>(i)] && !differs) continue;
    TJson l;
    l["index"] = i;
    l["name"] = layer.Name();
    l["visible"] = layer.Visible;
    l["color"] = ColorJson(layer.Pen.Color);
    l["width"] = layer.Pen.Width;
    layers.push_back(std::move(l));
  }
  json["layers"] = std::move(layers);

  // With --summary the blocks and objects are left out, while format, version, extent, counts and
  // layers are still written.
  if (!summary) {
    TJson blocks = TJson::array();
    auto it = doc.SourceBlocksIterator();
    for (TGraphicObject* object : it) {
      // The static_cast takes every item SourceBlocksIterator yields to be a TSourceBlock2D.
      auto* block = static_cast<TSourceBlock2D*>(object);
      TJson b;
      b["name"] = block->Name.Text();
      if (block->IsLibraryBlock) b["library"] = true;
      b["objects"] = MembersJson(block->Objects);
      blocks.push_back(std::move(b));
    }
    json["blocks"] = std::move(blocks);
    TJson objects = TJson::array();
    auto objectsIt = doc.ObjectsIterator();
    for (TGraphicObject* object : objectsIt) objects.push_back(ObjectJson(*object));
    json["objects"] = std::move(objects);
  }
  return json;
}

}  // namespace

// Reads the file; on failure prints one line and returns false.
bool ReadDrawingOrReport(const std::string& fileName, TQZCmp2D& doc, TFileKind& kind) {
  // Messages the document gives while reading are printed with the file name in front.
  doc.OnMessage = [&](const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", fileName.c_str(), message.c_str());
  };
  try {
    // DXF files go through the importer so its summary can be printed; every other kind goes
    // through ReadDrawingFile, which also returns the kind.
    if (FileKindOfName(fileName) == TFileKind::Dxf) {
      // The importer's counters and the entity types it skipped go to stderr, also for a broken file.
      try {
        const TDxfImportSummary summary = ReadDxfDrawing(fileName, doc);
        std::fputs(FormatDxfImportSummary(summary).c_str(), stderr);
      } catch (const EDxfImportFailed& e) {
        std::fputs(FormatDxfImportSummary(e.Summary).c_str(), stderr);
        // Rethrown after the counters are printed, so the outer catch still prints the one failure
        // line and gives false.
        throw;
      }
      kind = TFileKind::Dxf;
      return true;
    }
    kind = ReadDrawingFile(fileName, doc);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan-cli: %s: %s\n", fileName.c_str(), e.what());
    return false;
  }
}

void AddDocumentCommands(CLI::App& app, TCommands& commands) {
  auto* info = app.add_subcommand("info", "Print what a drawing file holds, as JSON");
  // The option values live as long as the callbacks that read them.
  auto infoFile = std::make_shared<std::string>();
  auto summary = std::make_shared<bool>(false);
  info->add_option("FILE", *infoFile, "Project (.fwp), block library (.blk), DXF drawing (.dxf) or SVG drawing (.svg)")
      ->required();
  info->add_flag("--summary", *summary, "Leave out the objects and blocks (fast on big files)");
  info->callback([&commands, infoFile, summary] {
    commands.Action = [infoFile, summary] {
      // The fonts stay registered for the whole action, so texts read from the file can find them.
      TCliFonts fonts;
      TQZCmp2D doc;
      // info attaches an operation manager, so a project's machining section is read into ops and
      // listed; convert attaches none.
      TGestioneID chainIds;
      TOpManager ops(chainIds);
      doc.SetMachiningHook(&ops);
      TFileKind kind;
      if (!ReadDrawingOrReport(*infoFile, doc, kind)) return 1;
      TJson json = DocumentJson(doc, kind, *summary);
      json["operations"] = OperationsJson(ops);
      // The drawing was read; its machining section was not, and a save would leave it out.
      if (doc.MachiningUnread()) json["operationsUnread"] = true;
      std::puts(json.dump(2).c_str());
      return 0;
    };
  });

  auto* convert = app.add_subcommand(
      "convert", "Read a drawing file and save it as a project (.fwp), a DXF drawing (.dxf) or an HPGL plot (.hgl)");
  auto in = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  convert->add_option("IN", *in, "Any drawing file vorlan-cli info reads")->required();
  convert->add_option("OUT", *out, "The file to write; its extension chooses the format")->required();
  convert->callback([&commands, in, out] {
    commands.Action = [in, out] {
      // The extension chooses the writer; any other name is refused before anything is read.
      const std::optional<TConvertTarget> target = ConvertTargetOf(*out);
      if (!target) {
        std::fprintf(stderr, "vorlan-cli: convert writes .fwp, .dxf and .hgl files only, not \"%s\"\n", out->c_str());
        // Status 2 marks a wrong command line, kept apart from 1 for a file that cannot be read or
        // written.
        return 2;
      }
      TCliFonts fonts;
      TQZCmp2D doc;
      TFileKind kind;
      if (!ReadDrawingOrReport(*in, doc, kind)) return 1;
      return WriteConverted(*target, *out, doc);
    };
  });
}

}  // namespace vorlan::cli
