#include "nc/SimBurn.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Angles.h"
#include "nc/SimPainter.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

// Centres that lie on a band's edge to within rounding count as on it: a fill at an interval of twice
// the cell size has every other centre exactly half an interval from the nearest line.
constexpr double EdgeTol = 1e-9;

// The interval of x where a + b x lies within [lo, hi] (b may be 0: then all x or none).
bool Solve(double a, double b, double lo, double hi, double& xMin, double& xMax) {
  if (std::fabs(b) < 1e-12) return a >= lo && a <= hi;
  double x0 = (lo - a) / b, x1 = (hi - a) / b;
  if (x0 > x1) std::swap(x0, x1);
  xMin = std::max(xMin, x0);
  xMax = std::min(xMax, x1);
  return xMin <= xMax;
}

}  // namespace

TSimBurnRaster::TSimBurnRaster(const TPointXY& origin, double cell, int cols, int rows, double spot)
    : Origin(origin),
      CellSize(cell > 0 ? cell : 1),
      ColCount(std::max(cols, 0)),
      RowCount(std::max(rows, 0)),
      HalfSpot((spot > 0 ? spot : CellSize) / 2),
      Cells(static_cast<std::size_t>(ColCount) * static_cast<std::size_t>(RowCount), 0) {}

void TSimBurnRaster::Restarted() {
  std::fill(Cells.begin(), Cells.end(), std::uint8_t{0});
}

std::int64_t TSimBurnRaster::BurntCells() const {
  return std::count_if(Cells.begin(), Cells.end(), [](std::uint8_t c) { return c > 0; });
}

void TSimBurnRaster::Moved(const TSimMove& move, const std::vector<TSimSegment>& segments) {
  (void)segments;
  if (!move.Burns()) return;
  const auto darkness = static_cast<std::uint8_t>(std::lround(255 * std::clamp(move.Power, 0.0, 1.0)));
  if (darkness == 0) return;
  if (move.Kind == TSimMoveKind::Arc) {
    // Chords within a quarter cell of the arc.
    const double dir = move.ArcKind > 0 ? 1 : -1;
    const std::vector<TPointXY> points = SimArcPoints(
        move.Centre, move.From, dir * SimArcSweep(move.From, move.To, move.Centre, move.ArcKind), CellSize / 4);
    TPointXY at = move.From;
    for (std::size_t k = 0; k < points.size(); ++k) {
      const TPointXY next = k + 1 == points.size() ? move.To : points[k];
      BurnLine(at, next, darkness);
      at = next;
    }
    return;
  }
  BurnLine(move.From, move.To, darkness);
}

void TSimBurnRaster::BurnLine(const TPointXY& from, const TPointXY& to, std::uint8_t darkness) {
  if (Cells.empty()) return;
  const double dx = to.X - from.X, dy = to.Y - from.Y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // A dot where the ends meet: a square of the spot about it, as the band of a move one spot long.
  TPointXY a = from;
  TPointXY u{1, 0};
  double along = length;
  if (length > 1e-12) {
    u = {dx / length, dy / length};
  } else {
    a = {from.X - HalfSpot, from.Y};
    along = 2 * HalfSpot;
  }
  const TPointXY n{-u.Y, u.X};
  // The rows the band can reach, then in each row the run of cells whose centres lie on it: along the
  // move from 0 up to its length, across it within half the spot.
  const double reach = HalfSpot + CellSize;
  const double yLo = std::min(a.Y, a.Y + u.Y * along) - reach;
  const double yHi = std::max(a.Y, a.Y + u.Y * along) + reach;
  const int row0 = std::max(0, static_cast<int>(std::floor((yLo - Origin.Y) / CellSize)));
  const int row1 = std::min(RowCount - 1, static_cast<int>(std::ceil((yHi - Origin.Y) / CellSize)));
  for (int row = row0; row <= row1; ++row) {
    const double y = Origin.Y + (row + 0.5) * CellSize;
    // With p = (x, y): t = (p - a).u = (y - a.Y) u.Y - a.X u.X + x u.X, s likewise with n.
    double xMin = -std::numeric_limits<double>::infinity(), xMax = std::numeric_limits<double>::infinity();
    const double t0 = (y - a.Y) * u.Y - a.X * u.X;
    const double s0 = (y - a.Y) * n.Y - a.X * n.X;
    if (!Solve(t0, u.X, -EdgeTol, along - EdgeTol, xMin, xMax)) continue;
    if (!Solve(s0, n.X, -HalfSpot - EdgeTol, HalfSpot + EdgeTol, xMin, xMax)) continue;
    // The end is not burnt: a centre exactly there belongs to the next move.
    const int col0 = std::max(0, static_cast<int>(std::ceil((xMin - Origin.X) / CellSize - 0.5)));
    const int col1 = std::min(ColCount - 1, static_cast<int>(std::floor((xMax - Origin.X) / CellSize - 0.5)));
    std::uint8_t* cells = Cells.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(ColCount);
    for (int col = col0; col <= col1; ++col) cells[col] = std::max(cells[col], darkness);
  }
  BurnDot(from, darkness);
  if (length > 1e-12) BurnDot(to, darkness);
}

void TSimBurnRaster::BurnDot(const TPointXY& at, std::uint8_t darkness) {
  // Strictly inside: the centre of the next dot of a raster line, half a spot from this one's end, is not
  // this move's.
  const double r = HalfSpot - EdgeTol;
  if (r <= 0) return;
  const int row0 = std::max(0, static_cast<int>(std::floor((at.Y - r - Origin.Y) / CellSize - 0.5)));
  const int row1 = std::min(RowCount - 1, static_cast<int>(std::ceil((at.Y + r - Origin.Y) / CellSize - 0.5)));
  for (int row = row0; row <= row1; ++row) {
    const double dy = Origin.Y + (row + 0.5) * CellSize - at.Y;
    if (std::fabs(dy) >= r) continue;
    const double dx = std::sqrt(r * r - dy * dy);
    // Centres with |x - at.X| < dx.
    int col0 = static_cast<int>(std::floor((at.X - dx - Origin.X) / CellSize - 0.5)) + 1;
    int col1 = static_cast<int>(std::ceil((at.X + dx - Origin.X) / CellSize - 0.5)) - 1;
    col0 = std::max(0, col0);
    col1 = std::min(ColCount - 1, col1);
    std::uint8_t* cells = Cells.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(ColCount);
    for (int col = col0; col <= col1; ++col) {
      const double x = Origin.X + (col + 0.5) * CellSize - at.X;
      if (x * x + dy * dy < r * r) cells[col] = std::max(cells[col], darkness);
    }
  }
}

void TSimBurnRaster::SavePgm(const std::string& fileName) const {
  std::string bytes = "P5\n" + std::to_string(ColCount) + " " + std::to_string(RowCount) + "\n255\n";
  const std::size_t header = bytes.size();
  bytes.resize(header + Cells.size());
  for (int row = 0; row < RowCount; ++row) {
    const std::size_t from = static_cast<std::size_t>(RowCount - 1 - row) * static_cast<std::size_t>(ColCount);
    const std::size_t to = header + static_cast<std::size_t>(row) * static_cast<std::size_t>(ColCount);
    for (int col = 0; col < ColCount; ++col) bytes[to + col] = static_cast<char>(255 - Cells[from + col]);
  }
  WriteFileAtomically(fileName, bytes);
}

}  // namespace vorlan
