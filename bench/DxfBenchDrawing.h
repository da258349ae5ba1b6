#pragma once
// The large DXF drawing the DXF benchmarks read: about 50 MB of lines, arcs, circles, polylines with and
// without bulges and block references, generated the same way every time. With VORLAN_DXF_BENCH_FILE
// set it is written to that path and kept there (scripts/bench-dxf loads the same file with the
// reference reader); with VORLAN_DXF_BENCH_INPUT set, that existing file is read instead (a traced
// photo, say).

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "BenchInputFile.h"

namespace vorlan::bench {

inline constexpr std::size_t TargetBytes = 50u << 20;

class TDxfWriter {
 public:
  explicit TDxfWriter(std::FILE* file) : File(file) {}
  ~TDxfWriter() { Flush(); }
  void Pair(int code, std::string_view value) { fmt::format_to(std::back_inserter(Out), "{:>3}\n{}\n", code, value); }
  void Pair(int code, double value) { fmt::format_to(std::back_inserter(Out), "{:>3}\n{:.6f}\n", code, value); }
  void Pair(int code, int value) { fmt::format_to(std::back_inserter(Out), "{:>3}\n{}\n", code, value); }
  void Entity(std::string_view type, const std::string& layer, const char* subclass) {
    Pair(0, type);
    Pair(5, fmt::format("{:X}", ++Handle));
    Pair(100, "AcDbEntity");
    Pair(8, layer);
    Pair(100, subclass);
    if (Out.size() > (1u << 20)) Flush();
  }
  void Flush() {
    if (std::fwrite(Out.data(), 1, Out.size(), File) != Out.size())
      throw std::runtime_error("cannot write the drawing");
    Written += Out.size();
    Out.clear();
  }
  std::size_t Size() const { return Written + Out.size(); }

 private:
  std::FILE* File;
  fmt::memory_buffer Out;
  unsigned Handle = 0x100;
  std::size_t Written = 0;
};

inline void WriteDrawing(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot create " + path);
  {
    TDxfWriter w(file);
    TSequence r;
    w.Pair(0, "SECTION");
    w.Pair(2, "HEADER");
    w.Pair(9, "$ACADVER");
    w.Pair(1, "AC1015");
    w.Pair(9, "$EXTMIN");
    w.Pair(10, 0.0);
    w.Pair(20, 0.0);
    w.Pair(9, "$EXTMAX");
    w.Pair(10, 10000.0);
    w.Pair(20, 10000.0);
    w.Pair(0, "ENDSEC");
    const std::string layers[] = {"0", "Outline", "Holes", "Text", "Dimensions", "Hatch", "Construction", "Engrave"};
    w.Pair(0, "SECTION");
    w.Pair(2, "TABLES");
    w.Pair(0, "TABLE");
    w.Pair(2, "LAYER");
    for (int i = 0; i < 8; ++i) {
      w.Pair(0, "LAYER");
      w.Pair(2, layers[i]);
      w.Pair(70, 0);
      w.Pair(62, i + 1);
      w.Pair(6, "CONTINUOUS");
    }
    w.Pair(0, "ENDTAB");
    w.Pair(0, "ENDSEC");
    w.Pair(0, "SECTION");
    w.Pair(2, "BLOCKS");
    for (int b = 0; b < 4; ++b) {
      w.Pair(0, "BLOCK");
      w.Pair(8, "0");
      w.Pair(2, fmt::format("PART{}", b));
      w.Pair(70, 0);
      w.Pair(10, 0.0);
      w.Pair(20, 0.0);
      for (int k = 0; k < 4; ++k) {
        w.Entity("LINE", "0", "AcDbLine");
        w.Pair(10, r.Next(-5, 5));
        w.Pair(20, r.Next(-5, 5));
        w.Pair(11, r.Next(-5, 5));
        w.Pair(21, r.Next(-5, 5));
      }
      w.Entity("CIRCLE", "0", "AcDbCircle");
      w.Pair(10, 0.0);
      w.Pair(20, 0.0);
      w.Pair(40, 2.0 + b);
      w.Pair(0, "ENDBLK");
      w.Pair(8, "0");
    }
    w.Pair(0, "ENDSEC");
    w.Pair(0, "SECTION");
    w.Pair(2, "ENTITIES");
    while (w.Size() < TargetBytes) {
      // One round: four lines, an arc, a circle, a plain and a bulged polyline, a block reference.
      const std::string& layer = layers[r.Pick(8)];
      const double x = r.Next(0, 10000), y = r.Next(0, 10000);
      for (int k = 0; k < 4; ++k) {
        w.Entity("LINE", layer, "AcDbLine");
        w.Pair(10, x + r.Next(-50, 50));
        w.Pair(20, y + r.Next(-50, 50));
        w.Pair(30, 0.0);
        w.Pair(11, x + r.Next(-50, 50));
        w.Pair(21, y + r.Next(-50, 50));
        w.Pair(31, 0.0);
      }
      w.Entity("ARC", layer, "AcDbCircle");
      w.Pair(10, x);
      w.Pair(20, y);
      w.Pair(30, 0.0);
      w.Pair(40, r.Next(1, 30));
      w.Pair(100, "AcDbArc");
      w.Pair(50, r.Next(0, 360));
      w.Pair(51, r.Next(0, 360));
      w.Entity("CIRCLE", layer, "AcDbCircle");
      w.Pair(10, x + r.Next(-50, 50));
      w.Pair(20, y + r.Next(-50, 50));
      w.Pair(30, 0.0);
      w.Pair(40, r.Next(1, 30));
      for (int bulged = 0; bulged < 2; ++bulged) {
        const int n = bulged ? 6 : 12;
        w.Entity("LWPOLYLINE", layer, "AcDbPolyline");
        w.Pair(90, n);
        w.Pair(70, bulged);
        w.Pair(43, 0.0);
        for (int k = 0; k < n; ++k) {
          w.Pair(10, x + 10 * k + r.Next(0, 5));
          w.Pair(20, y + r.Next(-20, 20));
          if (bulged && k % 3 == 0) w.Pair(42, r.Next(-1, 1));
        }
      }
      w.Entity("INSERT", layer, "AcDbBlockReference");
      w.Pair(2, fmt::format("PART{}", r.Pick(4)));
      w.Pair(10, x);
      w.Pair(20, y);
      w.Pair(30, 0.0);
      w.Pair(41, 1.5);
      w.Pair(42, 1.5);
      w.Pair(50, r.Next(0, 360));
    }
    w.Pair(0, "ENDSEC");
    w.Pair(0, "EOF");
  }
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
}

// The drawing on disk for the life of the program: the file VORLAN_DXF_BENCH_INPUT names, or the
// generated one, removed at exit unless VORLAN_DXF_BENCH_FILE asks to keep it there.
using TBenchFile = TBenchInputFile;

inline const TBenchFile& BenchFile() {
  static const TBenchFile file(".dxf", "VORLAN_DXF_BENCH_INPUT", "VORLAN_DXF_BENCH_FILE", WriteDrawing);
  return file;
}

}  // namespace vorlan::bench
