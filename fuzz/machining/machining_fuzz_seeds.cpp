// Writes seed inputs for machining_fuzz into a folder: a tool library, single tool records and NC
// curves and operation lists in the stream versions (with curves that carry heights in "QZ-002", a V-carve in
// "QZ-003" and laser operations with curves that carry power in "QZ-004"), each behind the byte
// that chooses its reader.

#include <cstdio>
#include <fstream>
#include <string>

#include "machining/CurvaNci.h"
#include "machining/OpManager.h"
#include "machining/ToolLibrary.h"
#include "platform/Stream.h"

using namespace vorlan;

namespace {

void Seed(const std::string& folder, const char* name, char kind, const std::string& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary) << kind << bytes;
}

TCurvaNci Curve(std::int32_t cycle) {
  TCurvaNci c;
  AddVertex(c, StraightVertex({0, 0}));
  AddVertex(c, StraightVertex({0, 5}));
  AddVertex(c, ArcVertex(VertexKind::ArcCCW, {5, 10}, {5, 5}));
  AddVertex(c, ArcVertex(VertexKind::ArcCW, {10, 5}, {5, 5}));
  c.Z = -1;
  c.CycleCode = cycle;
  c.ID = 3;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: machining_fuzz_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  TToolList tools(3);
  tools[0].ToolName = "End mill 3";
  tools[1].ToolType = ToolType::Ball;
  tools[1].ToolName = std::string(50, 'b');
  tools[2].ToolType = ToolType::Conical;
  tools[2].Angle = 60;
  TMemoryStream library;
  WriteToolLibrary(library, tools);
  Seed(folder, "library", 0, library.Bytes());
  TMemoryStream record;
  WriteTool(record, tools[0]);
  WriteTool(record, tools[2]);
  Seed(folder, "records", 1, record.Bytes());
  TMemoryStream curves;
  WriteNcCurve(curves, Curve(0));
  WriteNcCurve(curves, Curve(82));
  WriteNcCurve(curves, TCurvaNci());
  Seed(folder, "curves", 2, curves.Bytes());
  // The old form: no Aux and ID after the closed flag.
  TMemoryStream old;
  old.WriteI32(1);
  old.WriteBool(true);
  for (double x : {0.0, 4.0}) {
    old.WriteI32(0);
    for (double v : {x, 1.0, 0.0, 0.0}) old.WriteF64(v);
    old.WriteI32(0);
    old.WriteI32(-1);
  }
  old.WriteF64(-2);
  old.WriteI32(81);
  Seed(folder, "old-curves", 3, old.Bytes());
  // Operation lists: a contour with its chain, NC curves and tabs, and a drilling operation.
  TGestioneID ids;
  TOpManager ops(ids);
  auto contour = std::make_unique<TOpManagerField>(OpKind::Contour);
  contour->Params.Tool = tools[0];
  contour->Params.CompSide = CompensationSide::Outside;
  contour->Params.LeadInType = 2;
  contour->Params.MakeTabs = true;
  contour->Params.Tabs.TabWidth = 3;
  contour->Params.Tabs.Tabs.resize(2);
  auto chain = std::make_unique<TCatena>();
  CopyContour(*chain, Curve(0));
  contour->Chains.Add(std::move(chain));
  auto path = std::make_unique<TCurvaNci>();
  CopyNcCurve(*path, Curve(0));
  contour->NcCurves.Add(std::move(path));
  ops.AddOperation(std::move(contour));
  auto drill = std::make_unique<TOpManagerField>(OpKind::Drill);
  drill->Params.DrillCycle = 1;
  auto holes = std::make_unique<TCurvaNci>();
  CopyNcCurve(*holes, Curve(82));
  drill->NcCurves.Add(std::move(holes));
  ops.AddOperation(std::move(drill));
  TMemoryStream list;
  ops.SaveToStream(list);
  Seed(folder, "operations", 4, list.Bytes());
  TMemoryStream none;
  TOpManager empty(ids);
  empty.SaveToStream(none);
  Seed(folder, "no-operations", 5, none.Bytes());
  // Curves that move in Z: a ramp and a helix, and the same among the operations.
  TCurvaNci ramp = Curve(0);
  ramp.VertexZ = {0, -0.5, -1, -1.5};
  TMemoryStream ramps;
  WriteNcCurve(ramps, ramp);
  WriteNcCurve(ramps, Curve(0));
  Seed(folder, "ramped-curves", 6, ramps.Bytes());
  ops.Operation(0).NcCurves[0].VertexZ = ramp.VertexZ;
  TMemoryStream rampedList;
  ops.SaveToStream(rampedList);
  Seed(folder, "ramped-operations", 7, rampedList.Bytes());
  // A V-carve with its end mill beside the others.
  auto vcarve = std::make_unique<TOpManagerField>(OpKind::VCarve);
  vcarve->Params.Tool = tools[2];
  vcarve->VCarve.PruneTolerance = 0.05;
  vcarve->VCarve.HasClearTool = true;
  vcarve->VCarve.ClearTool = tools[0];
  auto carved = std::make_unique<TCurvaNci>();
  CopyNcCurve(*carved, ramp);
  vcarve->NcCurves.Add(std::move(carved));
  ops.AddOperation(std::move(vcarve));
  TMemoryStream vcarveList;
  ops.SaveToStream(vcarveList);
  Seed(folder, "vcarve-operations", 8, vcarveList.Bytes());
  // Laser operations: a cut whose curve carries powers and a picture engraving.
  TCurvaNci burnt = Curve(0);
  burnt.VertexPower = {0, 80, 80, 0};
  TMemoryStream burntCurves;
  WriteNcCurve(burntCurves, burnt);
  WriteNcCurve(burntCurves, Curve(0));
  Seed(folder, "laser-curves", 9, burntCurves.Bytes());
  auto cut = std::make_unique<TOpManagerField>(OpKind::LaserCut);
  cut->Laser.Kerf = 0.2;
  cut->Laser.HasFocusZ = true;
  auto cutPath = std::make_unique<TCurvaNci>();
  CopyNcCurve(*cutPath, burnt);
  cut->NcCurves.Add(std::move(cutPath));
  ops.AddOperation(std::move(cut));
  auto image = std::make_unique<TOpManagerField>(OpKind::LaserImage);
  image->Laser.Dither = LaserDither::FloydSteinberg;
  image->Laser.ImageBox[2] = image->Laser.ImageBox[3] = 50;
  ops.AddOperation(std::move(image));
  TMemoryStream laserList;
  ops.SaveToStream(laserList);
  Seed(folder, "laser-operations", 10, laserList.Bytes());
  return 0;
}
