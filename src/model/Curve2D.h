#pragma once
// Outlines (primitives drawn through a list of profile points) and curves (outlines whose profile is
// computed from the control points: frames, circles, ellipses, arcs and splines).

#include "model/Primitive2D.h"

namespace vorlan {

class TOutline2D : public TPrimitive2D {
  VORLAN_GRAPHIC_CLASS(TOutline2D)
 public:
  // The points actually drawn. Curves that do not keep their profile need a Begin/End bracket.
  virtual const TPointsSet2D& ProfilePoints() const = 0;
  virtual std::uint32_t ProfilePointsCount() const = 0;
  virtual void BeginUseProfilePoints() {}
  virtual void EndUseProfilePoints() {}
  // At least 3 profile points, the first and the last equal within the system tolerance.
  virtual bool IsClosed();

  void Draw(const TMatrix2D& view, TCanvas& canvas, int drawMode, const TRect2D& clip) override;
  int PickTest(const TPoint2D& p, double aperture, double& distance) override;

 protected:
  // Filled shapes draw their profile as a filled polygon; most of them are also hit inside.
  virtual bool IsFilled() const { return false; }
  virtual bool HitsInside() const { return IsFilled(); }
};

// Holds the profile in use for a scope (Begin/End on every path).
class TProfileUse {
 public:
  explicit TProfileUse(TOutline2D& outline) : Outline(outline) { Outline.BeginUseProfilePoints(); }
  ~TProfileUse() { Outline.EndUseProfilePoints(); }
  TProfileUse(const TProfileUse&) = delete;
  TProfileUse& operator=(const TProfileUse&) = delete;

 private:
  TOutline2D& Outline;
};

class TCurve2D : public TOutline2D {
  VORLAN_GRAPHIC_CLASS(TCurve2D)
 public:
  TCurve2D();
  ~TCurve2D() override;

  // A profile holds the precision plus one points, and a point set at most TPointsSet2D::MaxPoints.
  static constexpr std::uint16_t MaxCurvePrecision = TPointsSet2D::MaxPoints - 1;

  std::uint16_t CurvePrecision() const { return Precision; }
  void SetCurvePrecision(std::uint16_t value) { Precision = value; }
  std::uint8_t ProfileCaching() const { return Caching; }
  void SetProfileCaching(std::uint8_t value);

  const TPointsSet2D& ProfilePoints() const override;
  std::uint32_t ProfilePointsCount() const override;
  void BeginUseProfilePoints() override;
  void EndUseProfilePoints() override;
  bool HasProfile() const { return Profile != nullptr; }

  void UpdateExtent() override;
  void Assign(const TGraphicObject& source) override;
  void LoadFromStream(TStream& stream, const std::string& version) override;
  void SaveToStream(TStream& stream) override;

 protected:
  // Empties or creates the profile and counts a user; curves append their points (object space) and
  // return the extent of the profile through the model matrix.
  virtual TRect2D PopulateProfile(std::uint32_t capacity);
  void ReleaseProfile();
  TPointsSet2D& MutableProfile() { return *Profile; }
  TRect2D ProfileExtent() const;

 private:
  std::uint16_t Precision = 50;
  std::uint8_t Caching = 1;
  std::unique_ptr<TPointsSet2D> Profile;
  int ProfileUsers = 0;
};

}  // namespace vorlan
