#pragma once
// Small fixtures of the NC tests: a definition from INI text and the operation of the writer's own
// example (tool 1 at 1000 rpm, feed 50, plunge 25, feed plane 2, one curve at Z -1 from (0,0) to (0,5)
// and a counter-clockwise arc to (5,10) about (5,5)).

#include <memory>
#include <string>
#include <vector>

#include "machining/OpManager.h"
#include "nc/LeggeGCode.h"
#include "nc/ScriveGCode.h"
#include "platform/IniFile.h"

namespace vorlan::test {

inline void LoadDefinition(TPostProcessor& post, const std::string& ini) {
  post.ReadDefinition(TIniFile::Parse(ini), "test.pst", 0.0001);
}
inline TPostProcessor Definition(const std::string& ini) {
  TPostProcessor post;
  LoadDefinition(post, ini);
  return post;
}
inline void LoadDefinition(TScriveGCode& writer, const std::string& ini) {
  writer.SetDefinition(Definition(ini));
}
inline void LoadDefinition(TLeggeGCode& reader, const std::string& ini) {
  reader.SetDefinition(Definition(ini));
}

inline std::unique_ptr<TCurvaNci> Curve(double z, std::vector<TAVertice> vertices) {
  auto curve = std::make_unique<TCurvaNci>();
  curve->Z = z;
  curve->Vertices = std::move(vertices);
  return curve;
}

inline std::unique_ptr<TOpManagerField> ExampleContour() {
  auto op = std::make_unique<TOpManagerField>(OpKind::Contour);
  TDatiUtensile& tool = op->Params.Tool;
  tool.ToolNumber = 1;
  tool.SpindleSpeed = 1000;
  tool.FeedRate = 50;
  tool.PlungeRate = 25;
  op->Params.ZRapid = 2;
  op->Params.DepthTotal = -1;
  op->NcCurves.Add(
      Curve(-1, {StraightVertex({0, 0}), StraightVertex({0, 5}), ArcVertex(VertexKind::ArcCCW, {5, 10}, {5, 5})}));
  return op;
}

// The lines the writer gives for one operation with the definition in ini.
inline std::vector<std::string> PostOneWith(const std::string& ini, const TOpManagerField& op) {
  TScriveGCode writer;
  LoadDefinition(writer, ini);
  writer.PostOne(op);
  return writer.Lines();
}

}  // namespace vorlan::test
