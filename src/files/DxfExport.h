#pragma once
// The DXF writer: the drawing as an ASCII DXF file of the R2000 format that other CAD programs, laser
// and vinyl cutters read. Layers go to the LAYER table with their nearest colour of the DXF palette,
// block definitions to BLOCKS and their references to INSERTs; containers are taken apart, transforms
// applied, vector text written as polylines and desktop-font text as TEXT.

#include <cstdint>
#include <map>
#include <string>

namespace vorlan {

class TQZCmp2D;

// What a written file holds: the number of entities of each DXF type (block definitions included).
struct TDxfExportReport {
  std::map<std::string, std::uint64_t, std::less<>> Entities;
  std::uint64_t Blocks = 0;
  std::uint64_t Layers = 0;
};

// The whole file as text.
std::string DxfExportText(TQZCmp2D& document, TDxfExportReport* report = nullptr);

// Writes the file through a temporary file and a rename: a failed write leaves the file that was there.
// Raises with the system's message when the file cannot be written.
TDxfExportReport WriteDxfFile(const std::string& fileName, TQZCmp2D& document);

// The colour number of the DXF palette nearest to the colour: 1 to 255, a grey for a grey, 7 only for
// white.
int NearestDxfColor(std::uint32_t color);

}  // namespace vorlan
