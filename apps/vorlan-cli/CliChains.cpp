// vorlan-cli chains: the chains the "all chains" command builds from a drawing (layer by layer, with the
// tolerances of the configuration), or the two point chains of the point-chain commands, as JSON.

#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "CliCommands.h"
#include "geometry/Chains.h"
#include "model/QZCmp2D.h"
#include "platform/AppConfig.h"
#include "platform/Folders.h"
#include "platform/Tolerances.h"

namespace vorlan::cli {

namespace {

using TJson = nlohmann::ordered_json;

TJson ChainJson(const TCatena& chain) {
  TJson json;
  json["id"] = chain.ID;
  json["layer"] = chain.Layer >= 0 ? TJson(chain.Layer) : TJson(nullptr);
  json["closed"] = chain.Closed;
  json["orientation"] = !chain.Closed ? "open" : (ContourSignedArea(chain) > 0 ? "cw" : "ccw");
  json["length"] = ContourLength(chain);
  TJson vertices = TJson::array();
  for (const TAVertice& v : chain.Vertices) {
    TJson vertex;
    vertex["kind"] = v.Kind;
    vertex["x"] = v.Point.X;
    vertex["y"] = v.Point.Y;
    vertex["cx"] = v.Centre.X;
    vertex["cy"] = v.Centre.Y;
    vertices.push_back(std::move(vertex));
  }
  json["vertices"] = std::move(vertices);
  return json;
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
  TJson list = TJson::array();
  if (points) {
    // Both chains are printed, empty or not, so that each keeps its place.
    std::vector<TObject2D*> objects;
    {
      auto it = doc.ObjectsIterator();
      for (TGraphicObject* item : it) objects.push_back(static_cast<TObject2D*>(item));
    }
    list.push_back(ChainJson(*BuildPointChain(objects, doc.Layers, PointChainMode::Points, {})));
    list.push_back(ChainJson(*BuildPointChain(objects, doc.Layers, PointChainMode::ArcsAndCircles, {})));
  } else {
    AllChains(context, doc);
    for (const auto& chain : context.WorkingChains) list.push_back(ChainJson(*chain));
  }
  TJson json;
  json["chains"] = std::move(list);
  std::puts(json.dump(2).c_str());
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
