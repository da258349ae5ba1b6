// vorlan-cli chains: the chains the "all chains" command builds from a drawing (layer by layer, with the
// tolerances of the configuration), or the two point chains of the point-chain commands, as JSON.

#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "CliCommands.h"
#include "JsonStream.h"
#include "geometry/Chains.h"
#include "model/QZCmp2D.h"
#include "platform/AppConfig.h"
#include "platform/Folders.h"
#include "platform/ParallelFor.h"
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

// The chains, formatted on every core a batch at a time and written in order, each batch while the next
// is formatted. A batch holds chains of BatchVertices vertices in all (and BatchChains at most), so the
// text waiting in memory stays small; a chain bigger than that is written straight out, as it goes.
void WriteChains(TJsonStream& out, const TListaCatene& chains) {
  constexpr std::size_t BatchVertices = 1 << 16;
  constexpr std::size_t BatchChains = 1024;
  constexpr std::size_t RetainedBytes = std::size_t{64} << 20;
  // Each part on a cache line of its own: the threads write their parts' sizes all the time.
  struct alignas(64) TPart {
    TJsonStream Stream;
  };
  // Two sets of parts: one being written, one being formatted. They keep their memory for the batch
  // after next (growing it again costs more than the formatting), unless they hold more than a batch's
  // text needs.
  struct TBatch {
    std::vector<TPart> Parts;
    std::size_t Reserved = 0;
  };
  TBatch batches[2];
  int current = 0;
  // Where every chain goes: in the array, after the one before it.
  const TJsonStream place = out.Fork(false);
  std::future<void> writing;
  auto waitForWriting = [&] {
    if (writing.valid()) writing.get();
  };

  std::size_t next = 0;
  while (next < chains.Count()) {
    if (chains[next].Vertices.size() >= BatchVertices) {
      waitForWriting();
      WriteChain(out, chains[next++]);
      continue;
    }
    std::size_t end = next;
    std::size_t vertices = 0;
    while (end < chains.Count() && end - next < BatchChains && vertices + chains[end].Vertices.size() < BatchVertices) {
      vertices += chains[end++].Vertices.size();
    }
    TBatch& batch = batches[current];
    current ^= 1;
    if (batch.Reserved > RetainedBytes) batch.Parts.clear();
    while (batch.Parts.size() < end - next) batch.Parts.push_back({place.Fork(false)});
    for (std::size_t i = next; i < end; ++i) place.ForkInto(batch.Parts[i - next].Stream, i > 0);
    ParallelFor(end - next, [&](std::size_t i) { WriteChain(batch.Parts[i].Stream, chains[next + i]); });
    batch.Reserved = 0;
    for (const TPart& part : batch.Parts) batch.Reserved += part.Stream.Reserved();
    waitForWriting();
    writing = std::async(std::launch::async, [&out, &batch, count = end - next] {
      for (std::size_t i = 0; i < count; ++i) out.Join(batch.Parts[i].Stream);
    });
    next = end;
  }
  waitForWriting();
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
    WriteChains(out, context.WorkingChains);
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
