#pragma once
// The 2D drawing surface everything draws through: entities, the view's grid and axes, interactive
// feedback. Coordinates are device pixels (Y down). Lines drawn with MoveTo/LineTo/Polyline follow the
// canvas's dash pattern, stepped pixel by pixel along each line, so a layer's pattern looks the same on
// every surface. The program implements it with QPainter on a QImage; tests record the calls.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ScreenGeometry.h"

namespace vorlan {

// A colour as the drawing files store it: 0x00BBGGRR, red in the low byte.
using TColor = std::uint32_t;
constexpr TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr std::uint8_t RedOf(TColor c) {
  return std::uint8_t(c & 0xFF);
}
constexpr std::uint8_t GreenOf(TColor c) {
  return std::uint8_t((c >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(TColor c) {
  return std::uint8_t((c >> 16) & 0xFF);
}

constexpr TColor ColorBlack = RGBColor(0, 0, 0);
constexpr TColor ColorWhite = RGBColor(255, 255, 255);
constexpr TColor ColorSilver = RGBColor(192, 192, 192);
constexpr TColor ColorBlue = RGBColor(0, 0, 255);
constexpr TColor ColorYellow = RGBColor(255, 255, 0);
constexpr TColor ColorLime = RGBColor(0, 255, 0);
constexpr TColor ColorGray = RGBColor(128, 128, 128);
constexpr TColor ColorNavy = RGBColor(0, 0, 128);
constexpr TColor ColorRed = RGBColor(255, 0, 0);

// The numbering is the one drawing files store.
enum class TPenStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
enum class TPenMode : std::uint8_t {
  Black,
  White,
  Nop,
  Not,
  Copy,
  NotCopy,
  MergePenNot,
  MaskPenNot,
  MergeNotPen,
  MaskNotPen,
  Merge,
  NotMerge,
  Mask,
  NotMask,
  Xor,
  NotXor
};
enum class TBrushStyle : std::uint8_t { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };

struct TPen {
  TColor Color = ColorBlack;
  TPenStyle Style = TPenStyle::Solid;
  TPenMode Mode = TPenMode::Copy;
  int Width = 1;
  bool operator==(const TPen&) const = default;
};

struct TBrush {
  TColor Color = ColorWhite;
  TBrushStyle Style = TBrushStyle::Solid;
  bool operator==(const TBrush&) const = default;
};

// A font as a drawing describes it. Height in pixels: positive is the cell height, negative the
// character height (the text drawing of the desktop platform this program's files come from).
struct TFontDesc {
  std::string Face = "Sans";
  int Height = -12;
  int Weight = 400;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  int Escapement = 0;  // tenths of a degree, counter-clockwise
  TColor Color = ColorBlack;
  bool operator==(const TFontDesc&) const = default;
};

// Flags of DrawText (the values drawing files store in a text's format field).
namespace TextFormat {
constexpr std::uint32_t Left = 0x0000;
constexpr std::uint32_t Center = 0x0001;
constexpr std::uint32_t Right = 0x0002;
constexpr std::uint32_t VCenter = 0x0004;
constexpr std::uint32_t Bottom = 0x0008;
constexpr std::uint32_t WordBreak = 0x0010;
constexpr std::uint32_t SingleLine = 0x0020;
constexpr std::uint32_t ExpandTabs = 0x0040;
constexpr std::uint32_t NoClip = 0x0100;
constexpr std::uint32_t CalcRect = 0x0400;
constexpr std::uint32_t NoPrefix = 0x0800;
}  // namespace TextFormat

// Raster-operation codes of image copies (the values stored in bitmap entities).
namespace CopyMode {
constexpr std::uint32_t SrcCopy = 0x00CC0020;
constexpr std::uint32_t SrcPaint = 0x00EE0086;
constexpr std::uint32_t SrcAnd = 0x008800C6;
constexpr std::uint32_t SrcInvert = 0x00660046;
constexpr std::uint32_t NotSrcCopy = 0x00330008;
constexpr std::uint32_t MergePaint = 0x00BB0226;
constexpr std::uint32_t Blackness = 0x00000042;
constexpr std::uint32_t Whiteness = 0x00FF0062;
}  // namespace CopyMode

// An image to draw: rows top-down, each pixel 0xFFRRGGBB.
struct TCanvasImage {
  int Width = 0;
  int Height = 0;
  const std::uint32_t* Pixels = nullptr;
};

class TCanvas {
 public:
  virtual ~TCanvas() = default;
  TCanvas() = default;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // State. Implementations read it at each drawing call.
  const TPen& Pen() const { return CurrentState.Pen; }
  void SetPen(const TPen& pen) { CurrentState.Pen = pen; }
  void SetPenColor(TColor c) { CurrentState.Pen.Color = c; }
  void SetPenWidth(int w) { CurrentState.Pen.Width = w; }
  void SetPenMode(TPenMode m) { CurrentState.Pen.Mode = m; }
  void SetPenStyle(TPenStyle s) { CurrentState.Pen.Style = s; }
  const TBrush& Brush() const { return CurrentState.Brush; }
  void SetBrush(const TBrush& brush) { CurrentState.Brush = brush; }
  const TFontDesc& Font() const { return CurrentState.Font; }
  void SetFont(const TFontDesc& font) { CurrentState.Font = font; }
  void SetFontColor(TColor color) { CurrentState.Font.Color = color; }
  bool BackgroundOpaque() const { return CurrentState.Opaque; }
  void SetBackgroundOpaque(bool opaque) { CurrentState.Opaque = opaque; }

  // The dash pattern of lines: one on/off flag per pixel step; empty draws plain lines.
  const std::vector<bool>& Pattern() const { return CurrentState.Pattern; }
  void SetPattern(std::vector<bool> pattern);
  // A pattern from a text of '1' and '0' characters ("100" draws every third pixel).
  void SetPatternText(std::string_view pattern);

  // Keeps pen, brush, font, background mode, pattern and clip rectangle, and brings them back.
  void Save();
  void Restore();

  // Lines; patterned.
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  TScreenPoint PenPos() const { return Position; }
  void Polyline(const TScreenPoint* points, std::size_t count);
  void Polyline(const std::vector<TScreenPoint>& points) { Polyline(points.data(), points.size()); }

  // Filled shapes: the outline with the pen, the inside with the brush.
  virtual void Polygon(const TScreenPoint* points, std::size_t count) = 0;
  void Polygon(const std::vector<TScreenPoint>& points) { Polygon(points.data(), points.size()); }
  virtual void Rectangle(const TScreenRect& rect) = 0;  // right and bottom edges excluded, as on the desktop
  virtual void FillRect(const TScreenRect& rect) = 0;   // brush only
  virtual void Ellipse(const TScreenRect& rect) = 0;

  // Text in the current font: TextOut puts the top-left of the text at (x, y).
  virtual void TextOut(int x, int y, std::string_view text) = 0;
  virtual TScreenPoint TextExtent(std::string_view text) = 0;  // width, height in pixels
  int TextWidth(std::string_view text) { return TextExtent(text).X; }
  // Text into a box with TextFormat flags; with CalcRect only measures. Returns the text's box.
  virtual TScreenRect DrawText(const TScreenRect& rect, std::string_view text, std::uint32_t format) = 0;

  // The image stretched into dest with a raster-operation copy mode.
  virtual void StretchDraw(const TScreenRect& dest, const TCanvasImage& image, std::uint32_t copyMode) = 0;

  virtual TScreenRect ClipRect() const = 0;
  virtual void SetClipRect(const TScreenRect& rect) = 0;
  // Size of the surface in pixels and its resolution in dots per inch.
  virtual TScreenPoint DeviceSize() const = 0;
  virtual double Resolution() const { return 96; }

  // Device points that drawing code builds up and hands to Polyline or Polygon, kept from one call to
  // the next so that a redraw of many objects allocates nothing per object. Implementations do not use it.
  std::vector<TScreenPoint>& PointScratch() { return Scratch; }

 protected:
  // Plain strokes, already cut to the pattern; both end points are drawn.
  virtual void DoPolyline(const TScreenPoint* points, std::size_t count) = 0;

 private:
  struct TState {
    TPen Pen;
    TBrush Brush;
    TFontDesc Font;
    bool Opaque = false;
    std::vector<bool> Pattern;
  };
  struct TSaved {
    TState State;
    TScreenRect Clip;
  };
  void PatternedLine(TScreenPoint a, TScreenPoint b);

  TState CurrentState;
  std::vector<TSaved> SavedStates;
  TScreenPoint Position;
  std::size_t PatternIndex = 0;
  std::vector<TScreenPoint> Scratch;
};

}  // namespace vorlan
