#pragma once
// Move, rotate, scale and mirror a selection, in place or as one or more copies. A transform command
// selects objects (by picking, or in a window), the selected-objects state of its kind turns the
// selection into a transform parameter, and TSCTransformaOggetti takes the base point and the second
// point from clicks (or the second point from values typed into the tool window's transform panel),
// showing the transformed selection as XOR feedback. A click, Done or the panel's OK applies it with one
// undo step: the moved objects keep their IDs (kind 14), copies are new objects (kind 13), and a
// non-uniform scale replaces every object by a transformed copy (kind 15), circles and arcs by
// polylines of their profile.
//
// The geometry is plain: TransformStep gives the matrix of two points, TransformedCopy the copy of one
// object through a matrix, PlanTransform what applying a matrix to a selection does to the drawing.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editing/CommandTable.h"
#include "editing/EditResult.h"
#include "interaction/ViewTasks.h"

namespace vorlan {

enum class TTransformKind : std::uint8_t { Move = 0, Rotate = 1, Scale = 2, Mirror = 3 };

// The mirror axes of the mirror panel: by the two points entered, or fixed (applied at once).
enum class TMirrorAxis : std::uint8_t { TwoPoints = 0, XAxis = 1, YAxis = 2, Origin = 3 };

// The program-wide settings of the transform commands, kept by the tool window's transform panels and
// read by the transform states while they run (the user may change them while a command runs). The
// typed values are the panel's fields as numbers. The panel is told what the cursor makes of them.
struct TTransformSettings {
  bool CopyMode = false;  // make copies instead of moving the objects
  int Copies = 1;         // how many copies; 0 counts as 1
  bool ScaleUniform = true;
  TMirrorAxis MirrorAxis = TMirrorAxis::TwoPoints;
  // Select by window instead of by picking (the window-select toggle of the status bar).
  bool WindowSelect = false;

  double Dx = 0;  // typed displacement
  double Dy = 0;
  double Angle = 0;   // typed rotation, degrees
  double ScaleX = 1;  // typed factors; with ScaleUniform only ScaleX counts
  double ScaleY = 1;

  // A transform command starts: the panel of its kind is shown.
  std::function<void(TTransformKind kind)> OnShowPanel;
  // What the second point gives, for the panel's fields: the displacement at every change, the angle in
  // degrees and the factors while the cursor sets them.
  std::function<void(double dx, double dy)> OnShowMove;
  std::function<void(double degrees)> OnShowAngle;
  std::function<void(double sx, double sy)> OnShowScale;
};

// The transform two points give: the matrix (row vectors, applied in this order) and the numbers the
// panel shows. Scale factors come from the points' distance on the screen (worldToScreen): 50 pixels
// along the diagonal from the base point is factor 1.
struct TTransformStep {
  TMatrix2D Matrix = IdentityMatrix2D;
  double Dx = 0;
  double Dy = 0;
  double Angle = 0;  // radians
  double Sx = 1;
  double Sy = 1;
};
TTransformStep TransformStep(TTransformKind kind, const TPoint2D& base, const TPoint2D& point,
                             const TMatrix2D& worldToScreen, bool uniform);

// The copy of an object through the matrix m (after the object's own transform), as a new object with
// no ID, or none for classes that have no such copy (texts, images, groups, blocks, rational splines).
// Points, lines, polylines and splines get their control points mapped; a polygon becomes a closed
// polyline. Circles, frames and ellipses get their control points mapped where that keeps their shape,
// otherwise they keep their own points and carry the transform; an arc always carries it. With
// asPolyline a curve becomes a polyline of its profile points.
std::unique_ptr<TObject2D> TransformedCopy(TObject2D& object, const TMatrix2D& m, bool asPolyline);

// What applying the matrix to the objects does, as the drawing will take it. In move mode the result
// has kind TransformMove and lists the objects (with no geometry: they are transformed in place); a
// non-uniform scale in move mode replaces each object by its copy (TransformReplace); copy mode adds
// copies of each object carrying m, m², ... (TransformCopy) on newLayer. Skipped counts the objects
// that have no copy: they stay as they were.
struct TTransformPlan {
  TEditResult Result;
  std::vector<TObject2D*> Moved;
  int Skipped = 0;
  bool Finite = true;  // false: a copy or a moved object would leave the range of numbers
};
TTransformPlan PlanTransform(const std::vector<TObject2D*>& objects, const TMatrix2D& m, TTransformKind kind,
                             const TTransformSettings& settings, std::uint8_t newLayer);

// Records the plan's undo step, then changes the drawing and repaints it. False when nothing changed.
bool ApplyTransformPlan(TQZCmp2D& drawing, TUndoRedo* undo, TTransformPlan plan, const TMatrix2D& m);

// The parameter of the transform state: the objects (not owned), the points entered and the matrix
// they give. The four subclasses compute the matrix of their kind.
class TSCTransformObjectsParam : public TCAD2DCommonParam {
 public:
  // Raises ETesrakException "TCAD2DTransformObjectsParam: Invalid list" for an empty list.
  TSCTransformObjectsParam(const TCADStateClass* afterState, const std::vector<TObject2D*>& list, TTransformKind kind,
                           TTransformSettings* settings);

  TPoint2D BasePt{0, 0, 1};
  TPoint2D CurrentPt{0, 0, 1};
  std::int32_t NPoints = 0;
  TRect2D SelectionBox;
  std::vector<TObject2D*> ObjectList;
  TMatrix2D CurrentMatrix = IdentityMatrix2D;
  TTransformKind TransformKind;
  // The factors of the last scale: a factor of 0 cannot be applied.
  double ScaleX = 1;
  double ScaleY = 1;

  TTransformSettings& Settings() { return *SettingsRef; }
  virtual TTransformStep ComputeMatrix(const TPoint2D& base, const TPoint2D& point, const TMatrix2D& worldToScreen);
  // The matrix of the base point and p (held orthogonal to the base when ortho). The panel is told the
  // displacement always, the angle and the factors only when the cursor gave them (a typed value stays
  // as it was typed).
  void UpdateTransform(const TPoint2D& p, bool ortho, const TMatrix2D& worldToScreen, bool fromCursor = true);
  // Every object drawn through the current matrix, and the line from the second point to the base,
  // with the rubber pen: drawn twice it is gone.
  void DrawFeedback(TQZViewport2D& view);
  // Every object back as it was.
  void CancelTransform();

 private:
  TTransformSettings OwnSettings;  // when the command was started without the program's settings
  TTransformSettings* SettingsRef;
};

class TSCTraslaObjectsParam : public TSCTransformObjectsParam {
 public:
  TSCTraslaObjectsParam(const TCADStateClass* afterState, const std::vector<TObject2D*>& list,
                        TTransformSettings* settings)
      : TSCTransformObjectsParam(afterState, list, TTransformKind::Move, settings) {}
};
class TSCRuotaObjectsParam : public TSCTransformObjectsParam {
 public:
  TSCRuotaObjectsParam(const TCADStateClass* afterState, const std::vector<TObject2D*>& list,
                       TTransformSettings* settings)
      : TSCTransformObjectsParam(afterState, list, TTransformKind::Rotate, settings) {}
};
class TSCScalaObjectsParam : public TSCTransformObjectsParam {
 public:
  TSCScalaObjectsParam(const TCADStateClass* afterState, const std::vector<TObject2D*>& list,
                       TTransformSettings* settings)
      : TSCTransformObjectsParam(afterState, list, TTransformKind::Scale, settings) {}
};
class TSCSpecchiaObjectsParam : public TSCTransformObjectsParam {
 public:
  TSCSpecchiaObjectsParam(const TCADStateClass* afterState, const std::vector<TObject2D*>& list,
                          TTransformSettings* settings)
      : TSCTransformObjectsParam(afterState, list, TTransformKind::Mirror, settings) {}
};

// The selected-objects states: each turns the selection (a TQZD2D_SelectObjectsParam whose link,
// when set, is the program's TTransformSettings) into the transform parameter of its kind and goes on
// to TSCTransformaOggetti; an empty selection ends the command.
class TSCTraslaSelectedObjects : public TCADState {
  VORLAN_CAD_STATE(TSCTraslaSelectedObjects)
 public:
  TSCTraslaSelectedObjects(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};
class TSCRuotaSelectedObjects : public TCADState {
  VORLAN_CAD_STATE(TSCRuotaSelectedObjects)
 public:
  TSCRuotaSelectedObjects(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};
class TSCScalaSelectedObjects : public TCADState {
  VORLAN_CAD_STATE(TSCScalaSelectedObjects)
 public:
  TSCScalaSelectedObjects(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};
class TSCSpecchiaSelectedObjects : public TCADState {
  VORLAN_CAD_STATE(TSCSpecchiaSelectedObjects)
 public:
  TSCSpecchiaSelectedObjects(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

// The transform state. User events: 1 Done (apply), 2 Cancel, and from the panel when a typed value
// changes: 6 the displacement, 4 the angle, 5 the factors.
class TSCTransformaOggetti : public TCADState {
  VORLAN_CAD_STATE(TSCTransformaOggetti)
 public:
  TSCTransformaOggetti(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;
  void OnStop() override;

 private:
  TSCTransformObjectsParam& TransformParam();
  void ShowFeedback();
  void HideFeedback();
  // Applies the current matrix; false (the state goes on) when it was refused with a message.
  bool Apply();
  const TCADStateClass* Finish();
  bool FeedbackDrawn = false;
  bool FeedbackWanted = false;  // once a base point or a typed value gave something to show
};

// Starts a transform command: the panel of its kind, then the selection (by window when the settings
// say so) that leads to the transform. Without settings the command works with its own defaults.
void StartTransformCommand(TQZPrg2D& program, TInfoEdit& panel, TTransformSettings* settings, TTransformKind kind);

// The rows of the Transform drop-down, of node editing (in the Modify drop-down) and of measuring (in
// the Analyse drop-down).
std::vector<TCommandRow> TransformCommandRows();

}  // namespace vorlan
