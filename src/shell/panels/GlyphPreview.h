#pragma once
// The glyph boxes of the text panels: the letter "b" of the chosen font as the conversion will see it,
// its strokes in red and a small lime square where each piece starts, so the user sees how finely the
// curve steps cut an outline font and how a single-line font's pen moves.

#include <QLineF>
#include <QPointF>
#include <QSize>
#include <QWidget>

#include <memory>
#include <vector>

namespace vorlan {

class TStrokeCollection;
class TVectChar;

// What a glyph box draws, in its own pixels.
struct TGlyphPicture {
  std::vector<QLineF> Lines;     // red
  std::vector<QPointF> Squares;  // centres of the lime 4-pixel squares
};

// An outline glyph fitted into the box with a 10-pixel margin, Y up: the scale is the smaller of
// (width - 20) / (glyph width + 1) and (height - 20) / (glyph height + 1); a square at each stroke's start.
TGlyphPicture TrueTypeGlyphPicture(const TStrokeCollection& strokes, QSize box);
// A single-line glyph through the fixed mapping (10 + X * 100, 110 - Y * 100), moved right when it
// reaches left of X = 0; a square at each point of a stroke after its first.
TGlyphPicture SingleLineGlyphPicture(const TVectChar& glyph);

class TGlyphPreview : public QWidget {
  Q_OBJECT

 public:
  explicit TGlyphPreview(QWidget* parent = nullptr);
  // A single-line glyph, or nothing (an empty picture).
  void SetPicture(TGlyphPicture picture);
  // An outline glyph, fitted to the box whatever size it gets; none empties the box.
  void SetOutline(std::unique_ptr<TStrokeCollection> strokes);
  // What the box draws at its present size.
  TGlyphPicture Picture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TGlyphPicture Shown;
  std::shared_ptr<const TStrokeCollection> Outline;
};

}  // namespace vorlan
