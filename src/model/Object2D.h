#pragma once
// The 2D drawing object: a graphic object with a transform, an extent in world coordinates, drawing
// through a view matrix onto a canvas, and picking. Its handler draws and picks control points; one
// handler instance is shared by all primitives.

#include <memory>

#include "model/Geometry2D.h"
#include "model/GraphicObject.h"

namespace vorlan {

class TCanvas;
class TObject2D;

// Pick results: 0 and up is the index of the control point hit; a larger value is a better hit.
constexpr int PickMiss = -200;
constexpr int PickInExtent = -100;
constexpr int PickInside = -2;
constexpr int PickOnOutline = -1;

class TObject2DHandler {
 public:
  virtual ~TObject2DHandler() = default;
  virtual void DrawControlPoints(const TObject2D& owner, const TMatrix2D& view, TCanvas& canvas, const TRect2D& clip,
                                 int pointSize) const = 0;
  virtual int PickControlPoint(const TObject2D& owner, const TPoint2D& p, double aperture, double& distance) const = 0;
};

class TObject2D : public TGraphicObject {
  VORLAN_GRAPHIC_CLASS(TObject2D)
 public:
  TObject2D();

  // The transform applied to the object's own points: model matrix, then the pending one.
  virtual TMatrix2D GetModelMatrix() const;
  virtual void SetPendingTransform(const TMatrix2D& m);
  virtual bool HasTransform() const { return ModelMatrix || PendingMatrix; }
  // Draws through the view matrix (composed after the object's transform when it has one).
  virtual void Draw(const TMatrix2D& view, TCanvas& canvas, int drawMode, const TRect2D& clip) = 0;
  virtual bool IsVisibleIn(const TRect2D& r, int drawMode) const;
  // Composes the matrix after the pending transform.
  virtual void Transform(const TMatrix2D& m);
  // Makes the pending transform permanent.
  virtual void ApplyTransform();
  virtual void DrawControlPoints(const TMatrix2D& view, TCanvas& canvas, const TRect2D& clip, int pointSize);
  virtual int PickTest(const TPoint2D& p, double aperture, double& distance);

  void SetModelMatrix(const TMatrix2D& m);
  void ResetTransform();
  void Relocate(const TPoint2D& to, const TPoint2D& from);
  TPoint2D ToObjectSpace(const TPoint2D& p) const;
  // The view matrix composed after the object's transform, or the view matrix alone.
  TMatrix2D DrawingMatrix(const TMatrix2D& view) const;

  // The stored matrices; none when absent (the identity).
  const TMatrix2D* StoredModelMatrix() const { return ModelMatrix.get(); }
  const TMatrix2D* StoredPendingMatrix() const { return PendingMatrix.get(); }
  const TRect2D& Box() const { return BoxValue; }
  // Handlers are shared, stateless and live as long as the program.
  const TObject2DHandler* Handler() const { return HandlerRef; }
  void SetHandler(const TObject2DHandler* handler) { HandlerRef = handler; }

  // Reads and writes the complete transform (72 bytes); writing first merges a pending transform.
  void LoadFromStream(TStream& stream, const std::string& version) override;
  void SaveToStream(TStream& stream) override;

 protected:
  TRect2D BoxValue;

 private:
  // Most objects carry no transform: the matrices live on the heap only when present.
  std::unique_ptr<TMatrix2D> ModelMatrix;
  std::unique_ptr<TMatrix2D> PendingMatrix;
  const TObject2DHandler* HandlerRef = nullptr;
};

}  // namespace vorlan
