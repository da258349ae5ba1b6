/*
 * Keeps a 2D object's transform as two optional heap matrices, the model matrix and a pending one
 * applied after it, and drops either when it equals the identity. Transform and Relocate add to
 * the pending matrix, ApplyTransform folds it into the model matrix, and SaveToStream does this
 * first, so a stream holds one matrix. Picking starts from the world extent BoxValue, and a
 * handler's control-point hit wins when it ranks higher.
 */
#include "model/Object2D.h"

#include "platform/Stream.h"

namespace vorlan {

VORLAN_DEFINE_GRAPHIC_CLASS(TObject2D, TGraphicObject)

TObject2D::TObject2D() : BoxValue(MakeRect2D(0, 0, 0, 0)) {}

TMatrix2D TObject2D::GetModelMatrix() const {
  // Without a pending matrix the model matrix, or the identity, is returned; with both, the model
  // matrix is applied first.
  if (!PendingMatrix) return ModelMatrix ? *ModelMatrix : IdentityMatrix2D;
  if (!ModelMatrix) return *PendingMatrix;
  return ComposeMatrix2D(*ModelMatrix, *PendingMatrix);
}

void TObject2D::SetPendingTransform(const TMatrix2D& m) {
  // The identity is stored as no matrix, which keeps HasTransform false for untransformed objects.
  if (SameMatrix2D(m, IdentityMatrix2D))
    PendingMatrix.reset();
  else
    PendingMatrix = std::make_unique<TMatrix2D>(m);
  UpdateAndNotify();
}

bool TObject2D::IsVisibleIn(const TRect2D& r, int /*drawMode*/) const {
  // Boxes that only touch at an edge count as visible.
  return Visible && BoxValue.Left() <= r.Right() && BoxValue.Right() >= r.Left() && BoxValue.Bottom() <= r.Top() &&
         BoxValue.Top() >= r.Bottom();
}

void TObject2D::Transform(const TMatrix2D& m) {
  SetPendingTransform(PendingMatrix ? ComposeMatrix2D(*PendingMatrix, m) : m);
}

void TObject2D::ApplyTransform() {
  const TMatrix2D m = GetModelMatrix();
  PendingMatrix.reset();
  if (SameMatrix2D(m, IdentityMatrix2D))
    ModelMatrix.reset();
  else
    ModelMatrix = std::make_unique<TMatrix2D>(m);
}

void TObject2D::DrawControlPoints(const TMatrix2D& view, TCanvas& canvas, const TRect2D& clip, int pointSize) {
  if (HandlerRef) HandlerRef->DrawControlPoints(*this, view, canvas, clip, pointSize);
}

int TObject2D::PickTest(const TPoint2D& p, double aperture, double& distance) {
  // 1e8 is the distance of a miss; a point in the extent inflated by the aperture gives
  // PickInExtent at distance aperture.
  distance = 1e8;
  if (!Enabled) return PickMiss;
  int result = PickMiss;
  if (PointInRect2D(p, InflateRect2D(BoxValue, aperture))) {
    result = PickInExtent;
    distance = aperture;
  }
  if (HandlerRef) {
    double pointDistance = distance;
    const int hit = HandlerRef->PickControlPoint(*this, p, aperture, pointDistance);
    // Control-point indices start at 0 and rank above PickInExtent, so a handler hit replaces the
    // extent hit and brings its own distance.
    if (hit > result) {
      result = hit;
      distance = pointDistance;
    }
  }
  return result;
}

void TObject2D::SetModelMatrix(const TMatrix2D& m) {
  if (SameMatrix2D(m, IdentityMatrix2D))
    ModelMatrix.reset();
  else
    ModelMatrix = std::make_unique<TMatrix2D>(m);
  // Setting the model matrix discards any pending transform, which is how a loaded object ends up
  // with no pending matrix.
  PendingMatrix.reset();
}

void TObject2D::ResetTransform() {
  ModelMatrix.reset();
  SetPendingTransform(IdentityMatrix2D);
}

void TObject2D::Relocate(const TPoint2D& to, const TPoint2D& from) {
  const TPoint2D a = NormalizePoint2D(to);
  const TPoint2D b = NormalizePoint2D(from);
  Transform(TranslationMatrix2D(a.X - b.X, a.Y - b.Y));
}

TPoint2D TObject2D::ToObjectSpace(const TPoint2D& p) const {
  return ApplyMatrix2D(p, InverseMatrix2D(GetModelMatrix()));
}

TMatrix2D TObject2D::DrawingMatrix(const TMatrix2D& view) const {
  return HasTransform() ? ComposeMatrix2D(GetModelMatrix(), view) : view;
}

void TObject2D::LoadFromStream(TStream& stream, const std::string& version) {
  TGraphicObject::LoadFromStream(stream, version);
  TMatrix2D m;
  stream.Read(&m, sizeof m);
  SetModelMatrix(m);
}

void TObject2D::SaveToStream(TStream& stream) {
  TGraphicObject::SaveToStream(stream);
  // The pending transform is merged first, so the single matrix written holds the whole transform.
  ApplyTransform();
  const TMatrix2D m = GetModelMatrix();
  stream.Write(&m, sizeof m);
}

}  // namespace vorlan
