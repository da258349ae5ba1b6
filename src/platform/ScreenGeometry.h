#pragma once
// Integer device coordinates (pixels, Y down), shared by the canvas and the world-to-screen mapping.

namespace vorlan {

struct TScreenPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TScreenPoint&) const = default;
};

struct TScreenRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TScreenRect&) const = default;
};

}  // namespace vorlan
