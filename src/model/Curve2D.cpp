/*
 * Implements outlines that are drawn and picked through a list of profile points, and curves that
 * build those points on demand. A curve's profile counts its users: PopulateProfile creates or
 * empties it and adds a user, and ReleaseProfile removes a user and frees the profile at zero.
 * With caching value 1, UpdateExtent keeps the profile between calls. With 0, each use is
 * bracketed by TProfileUse, which builds the profile in BeginUseProfilePoints and drops it in
 * EndUseProfilePoints, and ProfilePoints throws outside that bracket.
 */
#include "model/Curve2D.h"

#include <fmt/format.h>

#include "model/TesrakException.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"
#include "platform/Tolerances.h"

namespace vorlan {

VORLAN_DEFINE_GRAPHIC_CLASS(TOutline2D, TPrimitive2D)
VORLAN_DEFINE_GRAPHIC_CLASS(TCurve2D, TOutline2D)

bool TOutline2D::IsClosed() {
  // The scope object builds the profile if the curve does not keep one, and releases it on every
  // exit, including the early return.
  TProfileUse use(*this);
  const std::uint32_t n = ProfilePointsCount();
  if (n < 3) return false;
  const TPointsSet2D& profile = ProfilePoints();
  // Points are normalized before they are compared, so two homogeneous forms of the same point
  // compare as equal.
  const TPoint2D a = NormalizePoint2D(profile.Data()[0]);
  const TPoint2D b = NormalizePoint2D(profile.Data()[n - 1]);
  const double tol = SystemTol();
  return std::abs(b.X - a.X) <= tol && std::abs(b.Y - a.Y) <= tol;
}

void TOutline2D::Draw(const TMatrix2D& view, TCanvas& canvas, int /*drawMode*/, const TRect2D& clip) {
  TProfileUse use(*this);
  const std::uint32_t n = ProfilePointsCount();
  // An empty profile draws nothing.
  if (n == 0) return;
  const TMatrix2D m = DrawingMatrix(view);
  // BoxValue already includes the model transform, so only the view is applied to it for clipping.
  const TRect2D box = ApplyMatrixRect2D(BoxValue, view);
  if (IsFilled())
    DrawClippedPolygon(canvas, ProfilePoints().Data(), n, m, box, clip);
  else
    DrawClippedPolyline(canvas, ProfilePoints().Data(), n, false, m, box, clip);
}

int TOutline2D::PickTest(const TPoint2D& p, double aperture, double& distance) {
  int result = TObject2D::PickTest(p, aperture, distance);
  if (result != PickInExtent) return result;
  TProfileUse use(*this);
  const std::uint32_t n = ProfilePointsCount();
  const TPoint2D* points = ProfilePoints().Data();
  const bool transformed = HasTransform();
  const TMatrix2D toWorld = transformed ? GetModelMatrix() : IdentityMatrix2D;
  double best = aperture;
  // Open segments are tested first; `best` starts at the aperture, so only segments closer than
  // that can lower the distance.
  result = std::max(result, PickSegments(points, n, false, toWorld, transformed, p, aperture, best));
  distance = std::min(aperture, best);
  // Still only inside the extent: a shape hit inside tries the closed loop, which adds the segment
  // from the last point back to the first, and then tests whether the point lies inside the loop.
  if (result == PickInExtent && HitsInside()) {
    double edge = aperture;
    if (PickSegments(points, n, true, toWorld, transformed, p, aperture, edge) == PickOnOutline) {
      distance = edge;
      return PickOnOutline;
    }
    if (PointInsideLoop(points, n, toWorld, transformed, p)) {
      // An inside hit reports the aperture as its distance, so any outline hit nearer than the
      // aperture ranks ahead of it.
      distance = aperture;
      return PickInside;
    }
  }
  return result;
}

TCurve2D::TCurve2D() = default;

TCurve2D::~TCurve2D() {
  // Users are reset so that the profile goes at once, whatever count was pending.
  ProfileUsers = 0;
  Profile.reset();
}

void TCurve2D::SetProfileCaching(std::uint8_t value) {
  // Setting the current value does nothing, not even a notification.
  if (value == Caching) return;
  // A profile kept while caching was on is not wanted any more.
  if (value == 0 && Profile) {
    ProfileUsers = 0;
    Profile.reset();
  }
  Caching = value;
  // The curve is updated after the change, so a curve switched to 1 builds and keeps its profile.
  UpdateAndNotify();
}

const TPointsSet2D& TCurve2D::ProfilePoints() const {
  // Reached on a non-caching curve outside a TProfileUse bracket.
  if (!Profile) throw ETesrakException("TCurve2D: Call BeginUseProfilePoints before accessing the curve points.");
  return *Profile;
}

std::uint32_t TCurve2D::ProfilePointsCount() const {
  return ProfilePoints().Count();
}

void TCurve2D::BeginUseProfilePoints() {
  // Only a non-caching curve builds here; the box is overwritten with the extent that the build
  // returns.
  if (Caching == 0) BoxValue = PopulateProfile(Precision + 1u);
}

void TCurve2D::EndUseProfilePoints() {
  if (Caching == 0) ReleaseProfile();
}

TRect2D TCurve2D::PopulateProfile(std::uint32_t capacity) {
  // An existing profile is emptied and reused. A new one is sized to the precision plus one, for
  // example 51 points for 50, clamped to the 16-bit capacity.
  if (Profile)
    Profile->Clear();
  else
    Profile = std::make_unique<TPointsSet2D>(static_cast<std::uint16_t>(std::min<std::uint32_t>(capacity, 65535)));
  ++ProfileUsers;
  Profile->GrowingEnabled = true;
  // Every call adds a user whether the set was new or reused. This base returns a zero box that
  // curve subclasses replace.
  return MakeRect2D(0, 0, 0, 0);
}

void TCurve2D::ReleaseProfile() {
  --ProfileUsers;
  // A count that reaches zero, or falls below it, frees the profile and is set back to zero.
  if (ProfileUsers <= 0) {
    Profile.reset();
    ProfileUsers = 0;
  }
}

TRect2D TCurve2D::ProfileExtent() const {
  // A missing or empty profile gives a zero box; otherwise the object-space extent goes through
  // the model matrix.
  if (!Profile || Profile->Count() == 0) return MakeRect2D(0, 0, 0, 0);
  return BoundingBoxOfTransformed2D(Profile->Extent(), GetModelMatrix());
}

void TCurve2D::UpdateExtent() {
  // Without control points the box is left unchanged.
  if (ControlPoints().Count() == 0) return;
  if (Caching == 1) {
    // A kept profile gives up its single user before it is rebuilt, so the count stays at one.
    if (Profile) ReleaseProfile();
    BoxValue = PopulateProfile(Precision + 1u);
  } else {
    // Any caching value other than 1 builds the profile only to measure the box and releases it at
    // once.
    BoxValue = PopulateProfile(Precision + 1u);
    ReleaseProfile();
  }
}

void TCurve2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TPrimitive2D::Assign(source);
  if (const auto* curve = dynamic_cast<const TCurve2D*>(&source)) {
    // Precision and caching are copied only from another curve.
    Precision = curve->Precision;
    Caching = curve->Caching;
  }
}

void TCurve2D::LoadFromStream(TStream& stream, const std::string& version) {
  TPrimitive2D::LoadFromStream(stream, version);
  const std::uint16_t precision = stream.ReadU16();
  // A profile holds precision plus one points, so a larger precision could not fit in a point set;
  // the caching byte is taken as it is.
  if (precision > MaxCurvePrecision)
    throw ECADFileNotValid(fmt::format("TCurve2D.LoadFromStream: Invalid stream. A curve of {} segments (at most {}).",
                                       precision, MaxCurvePrecision));
  Precision = precision;
  Caching = stream.ReadU8();
}

void TCurve2D::SaveToStream(TStream& stream) {
  // Same order as LoadFromStream: base fields, a 16-bit precision, then the caching byte.
  TPrimitive2D::SaveToStream(stream);
  stream.WriteU16(Precision);
  stream.WriteU8(Caching);
}

}  // namespace vorlan
