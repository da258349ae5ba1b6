// vorlan-cli chains: the chains the "all chains" command builds from a drawing (layer by layer, with the
// tolerances of the configuration), or the two point chains of the point-chain commands, as JSON.

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "CliCommands.h"
#include "JsonStream.h"
#include "geometry/Chains.h"
#include "model/QZCmp2D.h"
#include "platform/AppConfig.h"
#include "platform/Folders.h"
#include "platform/Tolerances.h"

namespace vorlan::cli {

namespace {

// One chain, vertex by vertex: a traced scan has millions of them, so nothing is gathered first.
void WriteChain(TJsonStream& out, const TCatena& chain) {
  out.BeginObject();
  out.Key("id");
  out.Int(chain.ID);
  out.Key("layer");
  if (chain.Layer >= 0) {
    out.Int(chain.Layer);
  } else {
    out.Null();
  }
  out.Key("closed");
  out.Bool(chain.Closed);
  out.Key("orientation");
  out.String(!chain.Closed ? "open" : (ContourSignedArea(chain) > 0 ? "cw" : "ccw"));
  out.Key("length");
  out.Double(ContourLength(chain));
  out.Key("vertices");
  out.BeginArray();
  for (const TAVertice& v : chain.Vertices) {
    out.BeginObject();
    out.Key("kind");
    out.Int(v.Kind);
    out.Key("x");
    out.Double(v.Point.X);
    out.Key("y");
    out.Double(v.Point.Y);
    out.Key("cx");
    out.Double(v.Centre.X);
    out.Key("cy");
    out.Double(v.Centre.Y);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

int RunChains(const std::string& fileName, bool points) {
  // The tolerances the program would chain with; a configuration that cannot be read leaves the defaults.
  std::optional<TAppConfig> config;
  try {
    config.emplace(ConfigFileName(UserFolder()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan-cli: the configuration cannot be read (%s); using the default tolerances\n", e.what());
  }
  std::optional<TToleranceScope> tolerances;
  if (config) tolerances.emplace(config->ToleranceRefs());

  TCliFonts fonts;
  TQZCmp2D doc;
  TFileKind kind;
  if (!ReadDrawingOrReport(fileName, doc, kind)) return 1;

  TChainSet context;
  TJsonStream out(stdout);
  out.BeginObject();
  out.Key("chains");
  out.BeginArray();
  if (points) {
    // Both chains are printed, empty or not, so that each keeps its place.
    std::vector<TObject2D*> objects;
    {
      auto it = doc.ObjectsIterator();
      for (TGraphicObject* item : it) objects.push_back(static_cast<TObject2D*>(item));
    }
    WriteChain(out, *BuildPointChain(objects, doc.Layers, PointChainMode::Points, {}));
    WriteChain(out, *BuildPointChain(objects, doc.Layers, PointChainMode::ArcsAndCircles, {}));
  } else {
    AllChains(context, doc);
    for (const auto& chain : context.WorkingChains) WriteChain(out, *chain);
  }
  out.EndArray();
  out.EndObject();
  if (!out.Finish()) {
    std::fprintf(stderr, "vorlan-cli: chains: the output cannot be written\n");
    return 1;
  }
  return 0;
}

}  // namespace

void AddChainsCommand(CLI::App& app, TCommands& commands) {
  auto* command = app.add_subcommand(
      "chains",
      "Print the chains of every visible entity, built layer by layer as the all-chains command does, as JSON");
  auto file = std::make_shared<std::string>();
  auto points = std::make_shared<bool>(false);
  command->add_option("FILE", *file, "Any drawing vorlan-cli info reads")->required();
  command->add_flag("--points", *points,
                    "Print the two point chains instead: the point entities, then the full circles and full-turn "
                    "arcs (no diameter filter)");
  command->callback(
      [&commands, file, points] { commands.Action = [file, points] { return RunChains(*file, *points); }; });
}

}  // namespace vorlan::cli
