#pragma once
// The HPGL writer: the drawing as pen moves for plotters and vinyl cutters. Coordinates are absolute
// plotter units of 0.025 mm (the drawing is taken to be in millimetres), the pen is the layer number
// modulo 8 plus 1, and arcs and curves are flattened into straight moves within a tolerance.

#include <cstdint>
#include <string>

namespace vorlan {

class TQZCmp2D;

struct THpglOptions {
  // The largest distance between a curve and its straight moves, in drawing units.
  double Tolerance = 0.01;
};

struct THpglReport {
  std::uint64_t Strokes = 0;  // pen-down runs
  std::uint64_t Labels = 0;   // texts written as plotter labels
};

constexpr double HpglUnitsPerMillimetre = 40;

std::string HpglExportText(TQZCmp2D& document, const THpglOptions& options = {}, THpglReport* report = nullptr);

// Writes the file through a temporary file and a rename: a failed write leaves the file that was there.
THpglReport WriteHpglFile(const std::string& fileName, TQZCmp2D& document, const THpglOptions& options = {});

}  // namespace vorlan
