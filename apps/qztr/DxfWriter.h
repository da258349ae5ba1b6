#pragma once
// The tracer's output: an ASCII DXF file of release 2000 (a HEADER section with the version, no unit for
// the pixel coordinates and metric measurement) and an ENTITIES section of LWPOLYLINEs on layer "0",
// straight vertices, closed ones flagged 1 without repeating their first vertex.

#include <stdexcept>
#include <string>
#include <vector>

#include "BitImage.h"

namespace vorlan::qztr {

// The output file could not be written; nothing is left at its name that was not there before.
class EOutputFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string FormatDxf(const std::vector<TPolyline>& polylines);

// Writes to "<fileName>.part" and renames it over fileName, so that a reader never sees half a file.
void WriteDxf(const std::string& fileName, const std::vector<TPolyline>& polylines);

}  // namespace vorlan::qztr
