// The reference reader for bench_dxf_import: Debian's dxflib loads the same DXF file into plain records
// (no drawing objects) and reports the time, MB/s, entities/s and its peak memory in the same form.
// Built and run by scripts/bench-dxf only.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

namespace {

struct TPointRecord {
  double X, Y;
};
struct TLineRecord {
  std::string Layer;
  double X1, Y1, X2, Y2;
};
struct TArcRecord {
  std::string Layer;
  double Cx, Cy, R, A1, A2;
};
struct TCircleRecord {
  std::string Layer;
  double Cx, Cy, R;
};
struct TVertexRecord {
  double X, Y, Bulge;
};
struct TPolylineRecord {
  std::string Layer;
  bool Closed;
  std::vector<TVertexRecord> Vertices;
};
struct TInsertRecord {
  std::string Layer, Block;
  double X, Y, Sx, Sy, Angle;
};
struct TBlockRecord {
  std::string Name;
  double X, Y;
};

// The add* overrides are called by dxflib as it reads, and each appends one plain record; points
// and vertices keep no layer, the other entities take it from Layer().
class TRecords : public DL_CreationAdapter {
 public:
  void addLayer(const DL_LayerData& d) override { Layers.push_back(d.name); }
  void addBlock(const DL_BlockData& d) override { Blocks.push_back({d.name, d.bpx, d.bpy}); }
  void addPoint(const DL_PointData& d) override { Points.push_back({d.x, d.y}); }
  void addLine(const DL_LineData& d) override { Lines.push_back({Layer(), d.x1, d.y1, d.x2, d.y2}); }
  void addArc(const DL_ArcData& d) override { Arcs.push_back({Layer(), d.cx, d.cy, d.radius, d.angle1, d.angle2}); }
  void addCircle(const DL_CircleData& d) override { Circles.push_back({Layer(), d.cx, d.cy, d.radius}); }
  // Bit 1 of the polyline flags is read as Closed; the vertex list starts empty and is filled by
  // addVertex.
  void addPolyline(const DL_PolylineData& d) override { Polylines.push_back({Layer(), (d.flags & 1) != 0, {}}); }
  void addVertex(const DL_VertexData& d) override {
    // Vertices go to the most recent polyline; a vertex that comes before any polyline is dropped.
    if (!Polylines.empty()) Polylines.back().Vertices.push_back({d.x, d.y, d.bulge});
  }
  void addInsert(const DL_InsertData& d) override {
    Inserts.push_back({Layer(), d.name, d.ipx, d.ipy, d.sx, d.sy, d.angle});
  }

  // Counts entity records only: layers and blocks are left out, and a polyline with 4 vertices
  // counts as 1.
  std::size_t Entities() const {
    return Points.size() + Lines.size() + Arcs.size() + Circles.size() + Polylines.size() + Inserts.size();
  }

  std::vector<std::string> Layers;
  std::vector<TBlockRecord> Blocks;
  std::vector<TPointRecord> Points;
  std::vector<TLineRecord> Lines;
  std::vector<TArcRecord> Arcs;
  std::vector<TCircleRecord> Circles;
  std::vector<TPolylineRecord> Polylines;
  std::vector<TInsertRecord> Inserts;

 private:
  // Reads the layer from the attributes dxflib holds for the entity being reported.
  std::string Layer() { return getAttributes().getLayer(); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: dxflib-peer FILE.dxf [RUNS]\n");
    return 2;
  }
  // A RUNS of 0, a negative one or one that is not a number gives 0 or less from atoi, so max
  // raises it to 1.
  const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 3;
  const double megabytes = static_cast<double>(std::filesystem::file_size(argv[1])) / (1 << 20);
  double best = 1e300;
  std::size_t entities = 0;
  for (int run = 0; run < runs; ++run) {
    // Each run gets fresh records and a fresh reader, so no run starts with the records of the one
    // before; only the read itself is timed.
    auto records = std::make_unique<TRecords>();
    DL_Dxf dxf;
    const auto start = std::chrono::steady_clock::now();
    if (!dxf.in(argv[1], records.get())) {
      std::fprintf(stderr, "dxflib-peer: cannot read %s\n", argv[1]);
      return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds);
    // Every run reads the same file, so the last run's count stands for all of them.
    entities = records->Entities();
  }
  rusage usage{};
  // ru_maxrss is the peak for the whole process over all runs; divided by 1024 it gives MB when it
  // is in kilobytes, as on Linux.
  getrusage(RUSAGE_SELF, &usage);
  std::printf("dxflib %.3f s  %.1f MB/s  %.0f entities/s  %zu entities  peak %.0f MB\n", best, megabytes / best,
              static_cast<double>(entities) / best, entities, static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
