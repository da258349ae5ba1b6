#pragma once
// What a laser program burns into the material, as a grid of cells: a sink of the simulator that marks
// each cell whose centre a burning move's beam passes over with the darkness of its power. It holds the
// grid and nothing of the moves, so a program of tens of millions of moves is simulated in the memory of
// its picture; the checks of a program (does the fill burn the whole shape and nothing of its holes, does
// the engraving give back the picture) and `vorlan-cli simulate --burn` read it.

#include <cstdint>
#include <string>
#include <vector>

#include "nc/SimMove.h"

namespace vorlan {

class TSimBurnRaster : public TSimMoveSink {
 public:
  // The grid: cols x rows cells of size cell, the lower left corner of cell (0, 0) at origin. A beam
  // (spot wide; the cell size when spot is not above 0) burns the cells whose centres lie on the band
  // along the move, from its start up to, not including, its end, or strictly within half the spot of
  // either end: the round beam burns the corners of a contour whole, while the dots of a raster line,
  // a spot apart, meet without one burning the next's centre.
  TSimBurnRaster(const TPointXY& origin, double cell, int cols, int rows, double spot);

  void Moved(const TSimMove& move, const std::vector<TSimSegment>& segments) override;
  void Restarted() override;

  int Cols() const { return ColCount; }
  int Rows() const { return RowCount; }
  double Cell() const { return CellSize; }
  TPointXY CellCentre(int col, int row) const {
    return {Origin.X + (col + 0.5) * CellSize, Origin.Y + (row + 0.5) * CellSize};
  }
  // The darkness of a cell, 0 (untouched) to 255 (burnt at full power): the strongest burn it got.
  std::uint8_t Darkness(int col, int row) const {
    return Cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(ColCount) + static_cast<std::size_t>(col)];
  }
  // The number of cells burnt at any power.
  std::int64_t BurntCells() const;

  // The grid as a binary greyscale image (PGM, "P5"), white untouched and black burnt at full power, its
  // top row the grid's highest; written through a temporary file, so a failed write leaves any file of
  // that name as it was. Raises EStreamError when it cannot be written.
  void SavePgm(const std::string& fileName) const;

 private:
  // Burns the band along a straight piece at power (0 to 255).
  void BurnLine(const TPointXY& from, const TPointXY& to, std::uint8_t darkness);
  // Burns the cells strictly within half the spot of at.
  void BurnDot(const TPointXY& at, std::uint8_t darkness);

  TPointXY Origin;
  double CellSize;
  int ColCount;
  int RowCount;
  double HalfSpot;
  std::vector<std::uint8_t> Cells;
};

}  // namespace vorlan
