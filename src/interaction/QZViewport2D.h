#pragma once
// The drawing view: the world box shown, the world-to-screen mapping, zoom and pan, the off-screen
// redraw (clear, grid, axes, objects, grid on top, axes, copy to the screen), XOR feedback on the
// screen image, picking and box selection, and mouse events in world coordinates. It draws only
// through canvases; the window that shows it (a Qt widget in the program, a recording surface in
// tests) supplies them as a TViewportSurface.

#include <functional>
#include <memory>

#include "model/GraphicObject.h"
#include "model/QZCmp2D.h"
#include "platform/Canvas.h"

namespace vorlan {

class TGraphicObjList;
class TObject2D;
class TPrimitive2D;

// What a window gives the view: an off-screen canvas the drawing is redrawn into, a screen canvas
// that shows it (XOR feedback goes there directly), and the copy from one to the other.
class TViewportSurface {
 public:
  virtual ~TViewportSurface() = default;
  virtual TScreenRect ClientRect() const = 0;
  virtual TCanvas& OffscreenCanvas() = 0;
  virtual TCanvas& ScreenCanvas() = 0;
  // Copies the off-screen image to the screen image (wiping XOR feedback) and shows it.
  virtual void CopyToScreen() = 0;
  // The screen image changed (XOR feedback): show it.
  virtual void ScreenChanged() {}
};

// Mouse buttons and shift state as the view and the interaction program see them.
enum TMouseButton : std::uint8_t { mbNone = 0, mbLeft = 1, mbRight = 2, mbMiddle = 3 };
namespace ShiftState {
constexpr std::uint32_t Shift = 1;
constexpr std::uint32_t Alt = 2;
constexpr std::uint32_t Ctrl = 4;
constexpr std::uint32_t Left = 8;
constexpr std::uint32_t Right = 16;
constexpr std::uint32_t Middle = 32;
constexpr std::uint32_t Double = 64;
}  // namespace ShiftState

class TQZViewport2D : public TDocumentView {
 public:
  TQZViewport2D();
  ~TQZViewport2D() override;
  TQZViewport2D(const TQZViewport2D&) = delete;
  TQZViewport2D& operator=(const TQZViewport2D&) = delete;

  // The window. None draws nothing and maps nothing (50 x 50 pixels until one is given).
  void SetSurface(TViewportSurface* surface);
  TViewportSurface* Surface() const { return SurfaceRef; }
  // The window was resized: rebuilds the mapping for the new client area and redraws.
  void Resized();

  // The document shown; the view attaches itself to it and is told when it goes.
  void SetCADCmp2D(TQZCmp2D* document);
  TQZCmp2D* CADCmp2D() const { return Document; }

  // Properties.
  double AspectRatio = 0;
  TColor ControlPointsColor = ColorBlack;
  std::uint8_t ControlPointsWidth = 6;
  bool ShowControlPoints = false;
  TColor GridColor = ColorGray;
  bool GridOnTop = false;
  double GridDeltaX = 0;
  double GridDeltaY = 0;
  double GridSubX = 0;
  double GridSubY = 0;
  bool ShowGrid = false;
  bool ShowAssi = false;
  bool IsMM = false;
  bool UsePaintingThread = false;  // kept for the settings; drawing is always synchronous
  bool IsTransparent = false;
  int CopingFrequency = 0;
  // Only objects of this class (and its subclasses) are picked and selected.
  const TGraphicObjectClass* PickFilter = nullptr;

  TColor RubberPenColor() const { return RubberColor; }
  void SetRubberPenColor(TColor color);
  TColor BackGroundColor() const { return Background; }
  void SetBackGroundColor(TColor color);
  // The XOR pen of interactive feedback: RubberPenColor XOR BackGroundColor, width 2.
  TPen RubberPen() const;

  // Events.
  std::function<void()> OnBeginRedraw;
  std::function<void()> OnEndRedraw;
  std::function<void()> OnPaint;
  std::function<void()> OnResize;
  std::function<void()> OnViewMappingChanged;
  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;
  std::function<void(TCanvas& canvas, const TRect2D& box, TColor background)> OnClearCanvas;
  std::function<void(std::uint32_t shift, double wx, double wy, int x, int y)> OnMouseMove2D;
  std::function<void(TMouseButton button, std::uint32_t shift, double wx, double wy, int x, int y)> OnMouseDown2D;
  std::function<void(TMouseButton button, std::uint32_t shift, double wx, double wy, int x, int y)> OnMouseUp2D;

  // Mapping.
  const TRect2D& VisualRect() const { return Visual; }
  const TMatrix2D& ViewMatrix() const { return View; }
  const TMatrix2D& InverseViewMatrix() const { return InverseView; }
  TScreenRect ClientRect() const;
  void ZoomWindow(const TRect2D& box);
  void UpdateViewMapping();
  TPoint2D WorldToScreen(const TPoint2D& p) const;
  TPoint2D ScreenToWorld(const TPoint2D& p) const;
  TPointXY GetPixelSize() const;
  double PixelsToWorld(double pixels) const { return pixels * GetPixelSize().Y; }
  void ZoomIn();
  void ZoomOut();
  void ZoomFrame(int pixels);
  // Zooms by the factor (> 1 magnifies) keeping the world point under the pixel where it is.
  void ZoomAt(const TScreenPoint& pixel, double factor);
  void Pan(double dx, double dy);
  void ZoomToExtension();
  void ZoomAll();
  // Width and height from the output device's millimetres (printing at a scale).
  void ZoomToScale(const TCanvas& canvas, double sy, double sx);
  void CopyToCanvas(TCanvas& canvas, int mappingMode, double sx, double sy, int zoomKind);
  TMatrix2D MatrixForMode(const TRect2D& visual, const TScreenRect& screen, int mappingMode) const;

  // Redrawing.
  void BeginUpdate() { ++SuspendCount; }
  void EndUpdate();
  void Repaint();
  void Redraw(const TRect2D& box);
  // Copies the off-screen image to the screen and raises OnPaint; wipes XOR feedback.
  void Refresh();
  void DrawObject2D(TObject2D& object, TCanvas& canvas, const TRect2D& clip);
  void DrawObjectWithRubberPen(TObject2D& object, TCanvas& canvas, const TRect2D& clip);
  void DrawObjectNow(TObject2D& object, bool withControlPoints);
  void DrawObjectXor(TObject2D& object, bool withControlPoints);
  void DrawOnCanvas(const TRect2D& visual, const TScreenRect& screen, int mappingMode, TCanvas& canvas);
  void DrawGrid(const TRect2D& box, TCanvas& canvas);
  void DrawAxes(const TRect2D& box, TCanvas& canvas);

  // Picking and selection.
  TObject2D* PickObject(const TPoint2D& p, int aperturePixels, int& result, bool firstFound);
  void GroupObjects(TGraphicObjList& list, const TRect2D& box, bool takeOver, int mode);
  TPoint2D WorldToObject(const TPrimitive2D& primitive, const TPoint2D& p) const;

  // Mouse input from the window, in pixels. The interaction program raises the 2D events itself for
  // the messages it sees first and suppresses the view's own for them.
  void MouseMove(int x, int y, std::uint32_t shift);
  void MouseDown(TMouseButton button, int x, int y, std::uint32_t shift);
  void MouseUp(TMouseButton button, int x, int y, std::uint32_t shift);
  void MouseEnter();
  void MouseLeave();
  bool SuppressMouseEvents = false;

  // TDocumentView
  void RepaintDocument() override { Repaint(); }
  void RefreshDocument() override { Refresh(); }
  void DrawObjectNow(TObject2D& object) override { DrawObjectNow(object, false); }
  void DocumentGone() override { Document = nullptr; }

 private:
  void DrawAll(TCanvas& canvas, const TScreenRect& client);
  // OnPaint, once: not again from inside its own handler.
  void RaisePaint();
  void DrawOneGrid(const TRect2D& box, TCanvas& canvas, double sx, double sy, const char* pattern);

  TViewportSurface* SurfaceRef = nullptr;
  TQZCmp2D* Document = nullptr;
  TRect2D Visual = MakeRect2D(0, 0, 100, 100);
  TMatrix2D View = IdentityMatrix2D;
  TMatrix2D InverseView = IdentityMatrix2D;
  TColor RubberColor = ColorRed;
  TColor Background = ColorSilver;
  int SuspendCount = 0;
  bool InPaint = false;
};

}  // namespace vorlan
