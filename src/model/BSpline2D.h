#pragma once
// Spline curves: the uniform clamped B-spline that the spline command draws, and the rational
// B-spline with explicit knots and weights that DXF files bring.

#include <vector>

#include "model/Curve2D.h"

namespace vorlan {

// Every profile point of a spline costs the square of its degree, and the degree comes from the file:
// a spline of a higher degree than this (far above what drawings use) draws as its control polygon.
constexpr int MaxSplineDegree = 25;

class TBSpline2D : public TCurve2D {
  VORLAN_GRAPHIC_CLASS(TBSpline2D)
 public:
  TBSpline2D() = default;
  TBSpline2D(std::int32_t id, const std::vector<TPoint2D>& points);

  std::uint8_t Order = 3;

  void Assign(const TGraphicObject& source) override;
  void LoadFromStream(TStream& stream, const std::string& version) override;
  void SaveToStream(TStream& stream) override;

 protected:
  TRect2D PopulateProfile(std::uint32_t capacity) override;
};

// A list of reals (knots, weights).
class TDoubleList {
 public:
  void Add(double value) { Values.push_back(value); }
  double Item(std::size_t index) const { return Values.at(index); }
  double Last() const { return Values.back(); }
  std::size_t Count() const { return Values.size(); }
  void Clear() { Values.clear(); }
  const std::vector<double>& Data() const { return Values; }

 private:
  std::vector<double> Values;
};

struct TV3D {
  double X = 0;
  double Y = 0;
  double Z = 0;
};

// The staging list of 3D control vectors the importer fills.
class TVector3DList {
 public:
  void Add(double x, double y, double z) { Vectors.push_back({x, y, z}); }
  const TV3D& Item(std::size_t index) const { return Vectors.at(index); }
  std::size_t Count() const { return Vectors.size(); }
  void Clear() { Vectors.clear(); }
  void LoadFromPoints(const TPointsSet2D& points);

 private:
  std::vector<TV3D> Vectors;
};

class TQZBSpline2D : public TCurve2D {
  VORLAN_GRAPHIC_CLASS(TQZBSpline2D)
 public:
  TQZBSpline2D();
  TQZBSpline2D(std::int32_t id, const std::vector<TPoint2D>& points);

  bool Closed = false;
  bool Periodic = false;
  bool Rational = false;
  bool Planar = false;
  bool Linear = false;
  std::int32_t Degree = 3;
  std::int32_t KnotCount = 0;
  std::int32_t VectorCount = 0;
  TDoubleList Knots;
  TDoubleList Weights;
  TVector3DList ControlVectors;
  // Importer-only data, not stored.
  TV3D Normal;
  TV3D StartTangent;
  TV3D EndTangent;
  static constexpr int Dimension = 3;

  void Assign(const TGraphicObject& source) override;
  void LoadFromStream(TStream& stream, const std::string& version) override;
  void SaveToStream(TStream& stream) override;

 protected:
  TRect2D PopulateProfile(std::uint32_t capacity) override;
};

}  // namespace vorlan
