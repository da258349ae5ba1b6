#pragma once
// A point or direction in space, for the 3D view of the simulation: the camera and the path it shows.

#include <cmath>

namespace vorlan {

struct TVector3D {
  double X = 0;
  double Y = 0;
  double Z = 0;
};

inline TVector3D operator+(const TVector3D& a, const TVector3D& b) {
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
inline TVector3D operator-(const TVector3D& a, const TVector3D& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
inline TVector3D operator*(const TVector3D& a, double k) {
  return {a.X * k, a.Y * k, a.Z * k};
}
inline double Dot3D(const TVector3D& a, const TVector3D& b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
inline TVector3D Cross3D(const TVector3D& a, const TVector3D& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
inline double Length3D(const TVector3D& a) {
  return std::sqrt(Dot3D(a, a));
}

// An axis-aligned box; empty until something is added.
struct TBox3D {
  TVector3D Min{1, 1, 1};
  TVector3D Max{-1, -1, -1};
  bool Empty() const { return Min.X > Max.X || Min.Y > Max.Y || Min.Z > Max.Z; }
  void Add(const TVector3D& p) {
    if (Empty()) {
      Min = Max = p;
      return;
    }
    Min = {std::fmin(Min.X, p.X), std::fmin(Min.Y, p.Y), std::fmin(Min.Z, p.Z)};
    Max = {std::fmax(Max.X, p.X), std::fmax(Max.Y, p.Y), std::fmax(Max.Z, p.Z)};
  }
  void Add(const TBox3D& box) {
    if (box.Empty()) return;
    Add(box.Min);
    Add(box.Max);
  }
  TVector3D Centre() const { return (Min + Max) * 0.5; }
};

}  // namespace vorlan
