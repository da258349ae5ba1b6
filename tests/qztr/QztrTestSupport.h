#pragma once
// Helpers of the tracer tests: generated bitmaps, a strict reader of the DXF subset the tracer
// writes (independent of the writer's code), and a way to run the program as a process.

#include <string>
#include <vector>

#include "BitImage.h"

namespace vorlan::qztr::test {

void FillRect(TBitImage& image, int x0, int y0, int x1, int y1, bool on = true);  // inclusive, y = 0 top
void FillDisc(TBitImage& image, double cx, double cy, double r, bool on = true);  // pixel centres inside

// Reads group code / value pairs and checks the structure a standard reader relies on; adds a test
// failure and returns what it could read when the text breaks a rule.
std::vector<TPolyline> ReadDxf(const std::string& text);

struct TProcessResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};
TProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args);

double SignedArea(const TPolyline& p);
double DistanceToPolyline(const TPointXY& p, const TPolyline& polyline);

}  // namespace vorlan::qztr::test
