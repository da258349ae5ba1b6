/*
 * Tests turning text into 2D geometry. TTTFConv flattens TrueType glyphs into closed stroke
 * contours, and TTesto2Container lays lines of text out as polylines in a TContainer2D. The layout
 * scales glyphs so the measuring glyph matches the text height and puts gaps of 2 between glyphs
 * and between lines; single-line fonts from a TVectFontRegistry are laid out the same way but as
 * open polylines. The helpers read the polylines back out of a container and take their bounding
 * box, so each test can compare positions with numbers worked from the defaults of height 10 and
 * gap 2. Font lookup, bad font files, curve flattening, step limits and text decoding are checked
 * on their own.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "files/TTFConv.h"
#include "files/Testo2Container.h"
#include "model/Container2D.h"
#include "model/Polyline2D.h"
#include "model/VectFont.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

using Polylines = std::vector<std::vector<TPoint2D>>;

// Copies each polyline's profile points in the container's iteration order, so tests can index
// glyph contours by position. Any other kind of object is recorded as a failure and skipped, so
// the remaining checks still run.
Polylines PolylinesOf(TContainer2D& container) {
  Polylines out;
  auto it = container.Objects.GetIterator();
  for (TGraphicObject* object = it.First(); object; object = it.Next()) {
    auto* polyline = dynamic_cast<TPolyline2D*>(object);
    if (!polyline) {
      ADD_FAILURE() << "a text container holds only polylines";
      continue;
    }
    std::vector<TPoint2D> points;
    for (std::uint32_t i = 0; i < polyline->ProfilePointsCount(); ++i) points.push_back(polyline->ProfilePoints()[i]);
    out.push_back(std::move(points));
  }
  return out;
}

struct TBox {
  // Starts inverted, with Left and Bottom at the largest double and Right and Top at its negation,
  // so the first point sets every edge. A box that saw no points keeps these values, and its
  // Height() is then negative.
  double Left = std::numeric_limits<double>::max(), Bottom = Left, Right = -Left, Top = -Left;
  double Height() const { return Top - Bottom; }
};

TBox BoxOf(const Polylines& polylines) {
  TBox b;
  for (const auto& line : polylines)
    for (const TPoint2D& p : line) {
      b.Left = std::min(b.Left, p.X);
      b.Right = std::max(b.Right, p.X);
      b.Bottom = std::min(b.Bottom, p.Y);
      b.Top = std::max(b.Top, p.Y);
    }
  return b;
}

// Every test that needs a TrueType font uses this one installed family, so measurements taken from
// TTTFConv and from the layout agree.
TTrueTypeFont Sans() {
  return TTrueTypeFont::FromFamily("DejaVu Sans");
}

// A null container is recorded as a failure and turned into no polylines, so the caller's
// assertions fail on counts instead of dereferencing null.
Polylines TrueType(const TTesto2Container& layout, const std::vector<std::string>& lines) {
  auto container = layout.TrueTypeToContainer(lines, Sans());
  EXPECT_NE(container, nullptr);
  return container ? PolylinesOf(*container) : Polylines{};
}

TEST(TrueTypeFont, InstalledFamiliesAreFoundAndOthersRefused) {
  const TTrueTypeFont font = FindInstalledFont("DejaVu Sans");
  EXPECT_NE(font.File.find("DejaVuSans"), std::string::npos) << font.File;
  const auto families = InstalledFontFamilies();
  EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));

  // fontconfig would stand some other font in; a family that is not installed is an error instead.
  try {
    // Must throw; if it returns, the next line reports that the missing family was accepted.
    FindInstalledFont("No Such Family Anywhere");
    FAIL() << "a missing family must be refused";
  } catch (const ETrueTypeFontError& e) {
    EXPECT_NE(std::string(e.what()).find("No Such Family Anywhere"), std::string::npos);
  }
}

TEST(TrueTypeFont, FileThatIsNoFontGetsAClearMessageAndTheOldFontStays) {
  test::TTempDir dir;
  const std::string bad = dir.File("notes.ttf");
  // A file named like a font but holding text, and a path that does not exist, must both be
  // refused, each with the file named in the message.
  std::ofstream(bad) << "this is not a font";
  TTTFConv conv;
  conv.SetFont(Sans());
  for (const std::string& file : {bad, dir.File("missing.ttf")}) {
    try {
      conv.SetFont(TTrueTypeFont::FromFile(file));
      ADD_FAILURE() << file << " must be refused";
    } catch (const ETrueTypeFontError& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }
  // After both refusals, the converter still holds the font set first and still draws glyphs from
  // it.
  EXPECT_NE(conv.Font().File.find("DejaVuSans"), std::string::npos);
  EXPECT_NE(conv.GlyphStrokes(U'A'), nullptr);
}

TEST(TTTFConv, FlatteningHitsTheStepsAndEndsExactlyOnTheEndPoint) {
  // A straight "curve" from 0 to 2 makes the parameter visible: x = 2t.
  struct Case {
    int Steps;
    std::vector<double> Xs;
  };
  // The control points lie on the chord (the quadratic's at the middle, the cubic's at thirds), so
  // x = 2t and the points are 2i/Steps for i = 1..Steps. For example, Steps 3 gives 2/3, 4/3 and
  // 2. The start point is not returned, so each result has exactly Steps points.
  for (const Case& c : {Case{4, {0.5, 1, 1.5, 2}}, Case{3, {2.0 / 3, 4.0 / 3, 2}}, Case{1, {2}}}) {
    const auto q = FlattenQuadratic({0, 0}, {1, 0}, {2, 0}, c.Steps);
    const auto k = FlattenCubic({0, 0}, {2.0 / 3, 0}, {4.0 / 3, 0}, {2, 0}, c.Steps);
    ASSERT_EQ(q.size(), c.Xs.size()) << c.Steps;
    ASSERT_EQ(k.size(), c.Xs.size()) << c.Steps;
    for (std::size_t i = 0; i < c.Xs.size(); ++i) {
      EXPECT_NEAR(q[i].X, c.Xs[i], 1e-12) << c.Steps;
      EXPECT_NEAR(k[i].X, c.Xs[i], 1e-12) << c.Steps;
    }
    // The comparison is exact rather than near: the last point must equal 2.0 exactly, not merely
    // to within rounding.
    EXPECT_EQ(q.back().X, 2.0) << "the last point is the end point itself, steps " << c.Steps;
    EXPECT_EQ(k.back().X, 2.0) << c.Steps;
  }
  // A real bend: the midpoint of the quadratic (0,0) (1,2) (2,0) is (1,1); of the cubic with controls at
  // height 4, (1, 3).
  EXPECT_NEAR(FlattenQuadratic({0, 0}, {1, 2}, {2, 0}, 2)[0].Y, 1, 1e-12);
  // At t = 1/2 the cubic weights are 1/8, 3/8, 3/8 and 1/8, so y = 3/8·4 + 3/8·4 = 3. The
  // quadratic weights are 1/4, 1/2 and 1/4, giving 1/2·2 = 1.
  EXPECT_NEAR(FlattenCubic({0, 0}, {0, 4}, {2, 4}, {2, 0}, 2)[0].Y, 3, 1e-12);
}

TEST(TTTFConv, SetStepsKeepsItsValueOutsideOneToHundred) {
  TTTFConv conv;
  EXPECT_EQ(conv.Steps(), 8);
  conv.SetSteps(5);
  // The values 0 and 101 lie outside 1..100 and are ignored without error, so 5 stays. The next
  // step shows that 100 is accepted as the upper end.
  conv.SetSteps(0);
  EXPECT_EQ(conv.Steps(), 5);
  conv.SetSteps(101);
  EXPECT_EQ(conv.Steps(), 5);
  conv.SetSteps(100);
  EXPECT_EQ(conv.Steps(), 100);
}

TEST(TTTFConv, EveryContourIsClosedAndCurvesFollowTheSteps) {
  TTTFConv conv;
  conv.SetFont(Sans());
  // Starts a new group whenever the Contour number changes, so the strokes of one contour must
  // come out next to each other.
  auto contours = [](const TStrokeCollection& strokes) {
    std::vector<std::vector<TStroke>> out;
    for (const TStroke& s : strokes.All()) {
      if (out.empty() || out.back().back().Contour != s.Contour) out.emplace_back();
      out.back().push_back(s);
    }
    return out;
  };
  conv.SetSteps(4);
  const auto coarse = conv.GlyphStrokes(U'o');
  conv.SetSteps(12);
  const auto fine = conv.GlyphStrokes(U'o');
  ASSERT_TRUE(coarse && fine);
  // Three times the steps must give more than twice the strokes, showing that the step count
  // drives how finely the curves are split.
  EXPECT_GT(fine->Count(), 2 * coarse->Count());
  for (const auto* glyph : {coarse.get(), fine.get()}) {
    const auto parts = contours(*glyph);
    ASSERT_EQ(parts.size(), 2u) << "the o has an outer and an inner contour";
    for (const auto& part : parts) {
      // Each stroke must start exactly where the previous one ended, and the last must end where
      // the first began, so each contour forms a closed chain.
      for (std::size_t i = 1; i < part.size(); ++i) {
        EXPECT_EQ(part[i].X1, part[i - 1].X2);
        EXPECT_EQ(part[i].Y1, part[i - 1].Y2);
      }
      EXPECT_EQ(part.back().X2, part.front().X1);
      EXPECT_EQ(part.back().Y2, part.front().Y1);
      for (const TStroke& s : part) EXPECT_TRUE(s.X1 != s.X2 || s.Y1 != s.Y2) << "no zero-length stroke";
    }
  }
  // A blank has no outline; the stroke index is checked.
  EXPECT_EQ(conv.GlyphStrokes(U' '), nullptr);
  // Count() is one past the last valid index, so Stroke() at that index must give null.
  EXPECT_EQ(coarse->Stroke(coarse->Count()), nullptr);
  // An empty collection reports default-constructed bounds.
  EXPECT_EQ(TStrokeCollection().Bounds(), TStrokeBounds{});
}

TEST(TrueTypeText, CapitalAIsExactlyTheTextHighAndEachContourIsAClosedPolyline) {
  TTesto2Container layout;
  const TBox a = BoxOf(TrueType(layout, {"A"}));
  // The capital A's ink is scaled to exactly the text height, which defaults to 10.
  EXPECT_NEAR(a.Height(), 10, 1e-9);
  EXPECT_NEAR(a.Bottom, 0, 1e-9) << "the first baseline is y = 0";
  // After the height is raised to 25 the same glyph measures 25, so the scale follows the current
  // height on each call.
  ASSERT_TRUE(layout.SetTextHeight(25));
  EXPECT_NEAR(BoxOf(TrueType(layout, {"A"})).Height(), 25, 1e-9);

  const Polylines o = TrueType(layout, {"o"});
  ASSERT_EQ(o.size(), 2u);
  for (const auto& line : o) {
    // Each contour becomes one polyline whose last point repeats the first, so even a triangle
    // needs four points.
    ASSERT_GE(line.size(), 4u);
    EXPECT_EQ(line.front().X, line.back().X);
    EXPECT_EQ(line.front().Y, line.back().Y);
  }
  // No lines at all gives null, not an empty container.
  EXPECT_EQ(layout.TrueTypeToContainer({}, Sans()), nullptr);
}

TEST(TrueTypeText, BlankAdvancesByTheInkOfZeroAndAddsNothing) {
  TTesto2Container layout;
  TTTFConv conv;
  conv.SetFont(Sans());
  const TStrokeBounds a = conv.GlyphStrokes(U'A')->Bounds();
  const TStrokeBounds zero = conv.GlyphStrokes(U'0')->Bounds();
  // In glyph units Bottom minus Top is the A's ink height, so y grows downwards there. k maps font
  // units to drawing units so that the A comes out exactly 10 high.
  const double k = 10.0 / (a.Bottom - a.Top);

  EXPECT_TRUE(TrueType(layout, {" "}).empty());
  const double plain = BoxOf(TrueType(layout, {"A"})).Left;
  const double shifted = BoxOf(TrueType(layout, {" A"})).Left;
  // Comparing left edges with and without the leading blank isolates the blank's advance, whatever
  // side bearing the A has.
  EXPECT_NEAR(shifted - plain, (zero.Right - zero.Left) * k + 2, 1e-9);
  // The next glyph starts the ink width of the first plus the gap further on.
  const Polylines two = TrueType(layout, {"AA"});
  const Polylines one = TrueType(layout, {"A"});
  ASSERT_EQ(two.size(), 2 * one.size());
  // Both glyphs are the same A and start their outlines at the same relative point, so the
  // difference between their first points is the advance.
  EXPECT_NEAR(two[one.size()][0].X - two[0][0].X, (a.Right - a.Left) * k + 2, 1e-9);
}

TEST(TrueTypeText, LinesStepDownAndAnEmptyLineStillTakesItsPlace) {
  TTesto2Container layout;
  const Polylines one = TrueType(layout, {"A"});
  const Polylines three = TrueType(layout, {"A", "", "A"});
  ASSERT_EQ(three.size(), 2 * one.size());
  // The line pitch is the text height plus the gap: 10 + 2 = 12.
  const double pitch = 10 + 2;
  // The third line lies two pitches (24) below the first: the empty line adds no polylines but
  // still uses up one pitch.
  EXPECT_NEAR(three[one.size()][0].Y, one[0][0].Y - 2 * pitch, 1e-9);
  EXPECT_NEAR(three[one.size()][0].X, one[0][0].X, 1e-9) << "each line starts again at x = 0";
}

TEST(TrueTypeText, RotationNinetyRunsTheFirstLineUpwardsFromTheOrigin) {
  TTesto2Container layout;
  ASSERT_TRUE(layout.SetRotation(90));
  const Polylines text = TrueType(layout, {"AAA"});
  const TBox box = BoxOf(text);
  // A 90° turn maps (x, y) to (-y, x), so the baseline direction +x becomes +y and the A's height
  // from y = 0 to 10 ends up between x = -10 and x = 0.
  EXPECT_NEAR(box.Right, 0, 1e-9) << "the baseline lies on the Y axis";
  EXPECT_NEAR(box.Left, -10, 1e-9);
  // Three As advance along +y, so the text reaches well above 25 and never dips below the origin.
  EXPECT_GT(box.Top, 25);
  EXPECT_GT(box.Bottom, -1e-9);
  EXPECT_GT(text.back()[0].Y, text.front()[0].Y);
}

TEST(TrueTypeText, CharactersBeyondEightBitsComeThroughTheUnicodeMap) {
  TTesto2Container layout;
  // U+03A9 OMEGA and U+20AC EURO in UTF-8; the e with acute comes both as UTF-8 and as one Latin-1 byte.
  EXPECT_FALSE(TrueType(layout, {"\xCE\xA9"}).empty());
  EXPECT_FALSE(TrueType(layout, {"\xE2\x82\xAC"}).empty());
  const Polylines utf8 = TrueType(layout, {"\xC3\xA9"});
  const Polylines latin1 = TrueType(layout, {"\xE9"});
  ASSERT_FALSE(utf8.empty());
  // Both encodings decode to the same code point, so they must give the same number of contours.
  ASSERT_EQ(utf8.size(), latin1.size());
  EXPECT_GT(BoxOf(utf8).Top, BoxOf(TrueType(layout, {"e"})).Top) << "the accent is there";

  EXPECT_EQ(DecodeText("a\xC3\xA9\xE2\x82\xAC"), (std::u32string{U'a', 0xE9, 0x20AC}));
  // Bytes that are not UTF-8 stand for themselves: a lone continuation, a cut sequence, an overlong form.
  EXPECT_EQ(DecodeText("\x80"), std::u32string{0x80});
  EXPECT_EQ(DecodeText("x\xE2\x82"), (std::u32string{U'x', 0xE2, 0x82}));
  EXPECT_EQ(DecodeText("\xE0\x80\xAF"), (std::u32string{0xE0, 0x80, 0xAF}));
}

// A font as a symbol font is: no "A" and no "0" among its glyphs.
class TWithoutMeasureGlyphs : public TTTFConv {
 public:
  // Hides exactly the two glyphs the layout measures with (A for height, 0 for the blank) and
  // passes every other code to the real converter.
  std::unique_ptr<TStrokeCollection> GlyphStrokes(char32_t code) const override {
    if (code == U'A' || code == U'0') return nullptr;
    return TTTFConv::GlyphStrokes(code);
  }
};

TEST(TrueTypeText, FontWithoutAAndZeroTakesHeightAndBlankFromItsMetrics) {
  TTesto2Container layout;
  TWithoutMeasureGlyphs conv;
  conv.SetFont(Sans());
  auto text = layout.TrueTypeToContainer({"H H"}, conv);
  ASSERT_NE(text, nullptr);
  const Polylines lines = PolylinesOf(*text);
  // Each H is one contour, so two Hs give two polylines and the blank adds none.
  ASSERT_EQ(lines.size(), 2u);
  // The scale comes from the font's capital height (here its ascent: the font names no cap height),
  // which lies between the height of its capitals and the em.
  ASSERT_GT(conv.CapHeight(), 0.7 * TTTFConv::UnitsPerEm);
  ASSERT_LT(conv.CapHeight(), TTTFConv::UnitsPerEm);
  // With no A, the scale maps CapHeight to the text height of 10, so an H, being shorter than
  // CapHeight, comes out less than 10 high.
  const double k = 10 / conv.CapHeight();
  const TStrokeBounds h = conv.GlyphStrokes(U'H')->Bounds();
  EXPECT_NEAR(BoxOf(lines).Height(), (h.Bottom - h.Top) * k, 1e-9);
  EXPECT_LT(BoxOf(lines).Height(), 10);
  // The second H starts after the first H's ink width plus the gap, then the blank plus the gap.
  // Here the blank advances by the font's average width instead of the missing 0's ink.
  EXPECT_NEAR(lines[1][0].X - lines[0][0].X, (h.Right - h.Left) * k + 2 + conv.AverageWidth() * k + 2, 1e-9);
}

TEST(Testo2Container, SettersRefuseValuesThatBreakTheLayout) {
  TTesto2Container layout;
  EXPECT_FALSE(layout.SetTextHeight(0));
  EXPECT_FALSE(layout.SetTextHeight(-3));
  EXPECT_FALSE(layout.SetTextHeight(std::nan("")));
  EXPECT_FALSE(layout.SetRotation(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(layout.SetCurveSteps(0));
  EXPECT_FALSE(layout.SetCurveSteps(101));
  // The refused values left every default in place: height 10, rotation 0 and curve steps 6.
  EXPECT_EQ(layout.TextHeight(), 10);
  EXPECT_EQ(layout.Rotation(), 0);
  EXPECT_EQ(layout.CurveSteps(), 6);
  EXPECT_TRUE(layout.SetCharGap(-1)) << "glyphs may be set closer than their ink";
  // Both CRLF and LF end a line, and the blank line between them survives as an empty string.
  EXPECT_EQ(SplitTextLines("a\r\n\nb"), (std::vector<std::string>{"a", "", "b"}));
}

// A single-line font of two glyphs: "L" (0.5 wide) and "I" (a bar with no width).
TVectFontRegistry& TinyFonts() {
  // Built once per process. Registering only when number 3 is absent means later calls reuse the
  // font instead of registering it twice.
  static TVectFontRegistry fonts;
  if (!fonts.IsRegistered(3)) {
    auto font = std::make_unique<TVectFont>();
    auto l = std::make_unique<TVectChar>();
    // The L runs down from (0, 1) to (0, 0) and then right to (0.5, 0), so its width is half its
    // height.
    l->AddStroke({{0, 1, 1}, {0, 0, 1}, {0.5, 0, 1}});
    font->SetChar('L', std::move(l));
    auto i = std::make_unique<TVectChar>();
    i->AddStroke({{0, 0, 1}, {0, 1, 1}});
    font->SetChar('I', std::move(i));
    fonts.RegisterFont(3, std::move(font));
  }
  return fonts;
}

TEST(SingleLineText, GlyphStrokesBecomeOpenPolylinesLaidOutByHeightAndGaps) {
  TTesto2Container layout;
  layout.SetSingleLineFont(3);
  // "L", a character the font lacks (0.4 of the height), a code beyond 8 bits (lacking too), "L".
  auto text = layout.SingleLineToContainer({"L?\xE2\x82\xACL", "", "I"}, TinyFonts());
  ASSERT_NE(text, nullptr);
  const Polylines lines = PolylinesOf(*text);
  ASSERT_EQ(lines.size(), 3u);
  // The first polyline is the L's single stroke of three points. The missing characters draw
  // nothing but still advance.
  EXPECT_EQ(lines[0].size(), 3u);
  EXPECT_NE(lines[0].front().Y, lines[0].back().Y) << "strokes stay open";
  // The first line hangs below y = 0: its baseline is one text height down.
  EXPECT_NEAR(lines[0][0].X, 0, 1e-12);
  EXPECT_NEAR(lines[0][0].Y, 0, 1e-12);
  // The L's top sits at y = 0 and its corner at -10: glyphs hang below the line's top, scaled by
  // the height of 10.
  EXPECT_NEAR(lines[0][1].Y, -10, 1e-12);
  // The second L starts after the first L's advance (0.5·10 + 2 = 7) plus two missing characters
  // of 0.4·10 + 2 = 6 each: 7 + 12 = 19.
  EXPECT_NEAR(lines[1][0].X, (0.5 * 10 + 2) + 2 * (0.4 * 10 + 2), 1e-12);
  // The empty second line keeps its pitch.
  EXPECT_NEAR(lines[2][0].Y, -10 - 2 * 12, 1e-12);

  layout.SetRotation(90);
  const Polylines turned = PolylinesOf(*layout.SingleLineToContainer({"L"}, TinyFonts()));
  // Under the 90° turn, the L's corner at (0, -10) maps to (10, 0) and its end at (5, -10) maps to
  // (10, 5).
  EXPECT_NEAR(turned[0][1].X, 10, 1e-12);
  EXPECT_NEAR(turned[0][2].Y, 5, 1e-12);
}

TEST(SingleLineText, NoLinesOrNoFontGiveNothing) {
  TTesto2Container layout;
  layout.SetSingleLineFont(3);
  // Both no lines and a font number that is not registered give null.
  EXPECT_EQ(layout.SingleLineToContainer({}, TinyFonts()), nullptr);
  TVectFontRegistry empty;
  EXPECT_EQ(layout.SingleLineToContainer({"L"}, empty), nullptr);
}

TEST(SingleLineText, TheProgramFontsWriteText) {
  TVectFontRegistry fonts;
  // Reads the fonts that sit next to the program binaries; font 0 must be among them.
  const auto entries = RegisterProgramFonts(fonts, VORLAN_PROGRAM_DIR);
  ASSERT_TRUE(fonts.IsRegistered(0)) << "RomanC.fnd next to the programs";
  TTesto2Container layout;
  layout.SetSingleLineFont(0);
  auto text = layout.SingleLineToContainer({"Vorlan"}, fonts);
  ASSERT_NE(text, nullptr);
  const TBox box = BoxOf(PolylinesOf(*text));
  EXPECT_GT(box.Right, 30);
  EXPECT_NEAR(box.Top, 0, 3) << "the capitals reach up to about y = 0";
}

}  // namespace
}  // namespace vorlan
