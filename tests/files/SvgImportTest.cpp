// The SVG reader and converter: the layer and mirror rules, every element, path data and transforms
// with their errors, groups, hidden containers and references, and reading through the file dispatch.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "DxfTestSupport.h"
#include "files/DocumentFiles.h"
#include "files/SvgImport.h"
#include "files/SvgParser.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "platform/Progress.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

using test::WorldPoints;

std::string SvgFixture(const std::string& name) {
  return std::string(VORLAN_TEST_DATA_DIR) + "/files/" + name;
}

std::string Svg(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\">\n" + body + "\n</svg>";
}

struct TSvgRun {
  TQZCmp2D Document;
  std::vector<TObject2D*> Objects() {
    std::vector<TObject2D*> all;
    auto it = Document.ObjectsIterator();
    for (TGraphicObject* o : it) all.push_back(static_cast<TObject2D*>(o));
    return all;
  }
  std::vector<TPolyline2D*> Polylines() {
    std::vector<TPolyline2D*> found;
    for (TObject2D* o : Objects())
      if (typeid(*o) == typeid(TPolyline2D)) found.push_back(static_cast<TPolyline2D*>(o));
    return found;
  }
  std::vector<TCerchio2D*> Circles() {
    std::vector<TCerchio2D*> found;
    for (TObject2D* o : Objects())
      if (typeid(*o) == typeid(TCerchio2D)) found.push_back(static_cast<TCerchio2D*>(o));
    return found;
  }
};

std::unique_ptr<TSvgRun> ImportText(const std::string& text) {
  auto run = std::make_unique<TSvgRun>();
  TSvgPathStorage storage;
  TSvgParser(storage).ParseText(text);
  AddSvgDrawing(run->Document, ConvertSvg(storage));
  return run;
}

// The message the reader raises for the text; empty when it reads.
std::string ReadError(const std::string& text) {
  try {
    TSvgPathStorage storage;
    TSvgParser(storage).ParseText(text);
    ConvertSvg(storage);
  } catch (const ESvgError& e) {
    return e.what();
  }
  return {};
}

void ExpectPoints(const std::vector<TPointXY>& points, const std::vector<TPointXY>& expected, double tol = 1e-9) {
  ASSERT_EQ(points.size(), expected.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(points[i].X, expected[i].X, tol) << "point " << i;
    EXPECT_NEAR(points[i].Y, expected[i].Y, tol) << "point " << i;
  }
}

TEST(SvgImport, BlackRectangleIsAClosedMirroredPolylineOnLayer35) {
  auto run = ImportText(Svg(R"x(<rect x="0" y="0" width="10" height="20" fill="black"/>)x"));
  auto polylines = run->Polylines();
  ASSERT_EQ(run->Objects().size(), 1u);
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_EQ(polylines[0]->Layer, 35);
  EXPECT_EQ(run->Document.Layers.Item(35).Pen.Color, RGBColor(47, 47, 47));
  EXPECT_EQ(run->Document.CurrentLayer, 35);
  ExpectPoints(WorldPoints(*polylines[0]), {{0, 0}, {10, 0}, {10, -20}, {0, -20}, {0, 0}});
}

TEST(SvgImport, FillColoursChooseTheLayerAndItsColour) {
  struct TCase {
    const char* Fill;
    int Layer;
    TColor Color;
  };
  const TCase cases[] = {
      {"#ff0000", 155, RGBColor(255, 47, 47)},
      {"#f00", 155, RGBColor(255, 47, 47)},  // the short form doubles each digit
      {"#F00", 155, RGBColor(255, 47, 47)},
      {"rgb(255, 0, 0)", 155, RGBColor(255, 47, 47)},
      {"red", 155, RGBColor(255, 47, 47)},
      {"#0000ff", 39, RGBColor(47, 47, 255)},
      {"#00f", 39, RGBColor(47, 47, 255)},
      {"#0f0", 55, RGBColor(47, 255, 47)},
      {"#336699", 30 * 0 + 5 * 1 + 2 + 35, RGBColor(47, 99, 151)},
      {"rgb(100%, 0%, 0%)", 155, RGBColor(255, 47, 47)},
      {"rebeccapurple", 30 * 1 + 0 + 2 + 35, RGBColor(99, 47, 151)},
      {"nosuchcolour", 179, RGBColor(255, 255, 255)},  // aliceblue
      {"none", 35, RGBColor(47, 47, 47)},              // the fill colour still counts: black
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fill);
    auto run = ImportText(Svg(std::string(R"x(<rect width="1" height="1" fill=")x") + c.Fill + R"x("/>)x"));
    ASSERT_EQ(run->Objects().size(), 1u);
    EXPECT_EQ(run->Objects()[0]->Layer, c.Layer);
    EXPECT_EQ(run->Document.Layers.Item(c.Layer).Pen.Color, c.Color);
  }
  std::size_t count = 0;
  const TSvgNamedColor* table = SvgNamedColors(count);
  EXPECT_EQ(count, 148u);
  for (std::size_t i = 1; i < count; ++i) EXPECT_LT(std::string(table[i - 1].Name), std::string(table[i].Name));
}

TEST(SvgImport, CircleStaysOneCircleUnlessSkewedOrScaledUnequally) {
  auto run = ImportText(Svg(R"x(<circle cx="5" cy="6" r="3"/>)x"));
  ASSERT_EQ(run->Objects().size(), 1u);
  auto circles = run->Circles();
  ASSERT_EQ(circles.size(), 1u);
  const TCircleGeometry circle = circles[0]->GetCircle();
  EXPECT_NEAR(circle.Centre.X, 5, 1e-12);
  EXPECT_NEAR(circle.Centre.Y, -6, 1e-12);
  EXPECT_NEAR(circle.Radius, 3, 1e-12);

  // Rotated and scaled equally: still a circle, of the scaled radius.
  run = ImportText(Svg(R"x(<circle cx="1" cy="0" r="3" transform="rotate(30) scale(2)"/>)x"));
  ASSERT_EQ(run->Circles().size(), 1u);
  EXPECT_NEAR(run->Circles()[0]->GetCircle().Radius, 6, 1e-12);

  // Unequal scale and skew: the outline they make of it, every point on the ellipse.
  struct TCase {
    const char* Transform;
    double A, B, C, D;  // x' = A x + C y, y' = B x + D y before the mirror
  };
  const double t = std::tan(30 * std::numbers::pi / 180);
  for (const TCase& c : {TCase{"scale(2, 1)", 2, 0, 0, 1}, TCase{"skewX(30)", 1, 0, t, 1}}) {
    SCOPED_TRACE(c.Transform);
    run = ImportText(Svg(std::string(R"x(<circle cx="0" cy="0" r="3" transform=")x") + c.Transform + R"x("/>)x"));
    ASSERT_TRUE(run->Circles().empty());
    auto polylines = run->Polylines();
    ASSERT_EQ(polylines.size(), 1u);
    const auto points = WorldPoints(*polylines[0]);
    ASSERT_EQ(points.size(), static_cast<std::size_t>(SvgEllipsePoints));
    EXPECT_EQ(points.front().X, points.back().X);
    EXPECT_EQ(points.front().Y, points.back().Y);
    // Back through the inverse transform every point lies on the circle of radius 3.
    const double det = c.A * c.D - c.B * c.C;
    for (const TPointXY& p : points) {
      const double y = -p.Y;
      const double x0 = (c.D * p.X - c.C * y) / det, y0 = (-c.B * p.X + c.A * y) / det;
      EXPECT_NEAR(std::hypot(x0, y0), 3, 1e-9);
    }
  }
}

TEST(SvgImport, RotatedLineEndsPointingDown) {
  auto run = ImportText(Svg(R"x(<line x1="0" y1="0" x2="10" y2="0" transform="rotate(90)"/>)x"));
  auto polylines = run->Polylines();
  ASSERT_EQ(polylines.size(), 1u);
  ExpectPoints(WorldPoints(*polylines[0]), {{0, 0}, {0, -10}}, 1e-12);
}

TEST(SvgImport, CurvesGetFiftyPointsEach) {
  auto run = ImportText(Svg(R"x(<path d="M 0 0 Q 10 10 20 0"/>)x"));
  auto polylines = run->Polylines();
  ASSERT_EQ(polylines.size(), 1u);
  auto points = WorldPoints(*polylines[0]);
  ASSERT_EQ(points.size(), 51u);
  ExpectPoints({points[0]}, {{0, 0}});
  // The first curve point repeats the start; they run at t = 0, 1/49, ..., 1.
  for (int k = 0; k < 50; ++k) {
    const double t = k / 49.0;
    EXPECT_NEAR(points[1 + k].X, 20 * t, 1e-9);
    EXPECT_NEAR(points[1 + k].Y, -20 * t * (1 - t), 1e-9);
  }

  run = ImportText(Svg(R"x(<path d="M 0 0 C 0 10 10 10 10 0 S 20 -10 20 0"/>)x"));
  points = WorldPoints(*run->Polylines()[0]);
  ASSERT_EQ(points.size(), 101u);
  // S reflects the previous second control point (10, 10) about (10, 0): the curve is point-symmetric.
  for (int k = 0; k < 50; ++k) {
    EXPECT_NEAR(points[1 + k].X + points[100 - k].X, 20, 1e-9);
    EXPECT_NEAR(points[1 + k].Y + points[100 - k].Y, 0, 1e-9);
  }
}

TEST(SvgImport, EllipticalArcsBecomeCurvePoints) {
  struct TCase {
    const char* Path;
    std::size_t Points;
    double Cx, Cy, R;  // the circle every point lies on (drawing coordinates)
    double EndX, EndY;
  };
  const TCase cases[] = {
      {"M 0 0 A 10 10 0 0 1 20 0", 1 + 2 * 50, 10, 0, 10, 20, 0},      // a half circle, two pieces
      {"M 0 0 a 10 10 0 0 0 20 0", 1 + 2 * 50, 10, 0, 10, 20, 0},      // the other half, relative
      {"M 10 0 A 10 10 0 1 1 0 10", 1 + 3 * 50, 10, -10, 10, 0, -10},  // three quarters
      {"M 0 0 A 1 1 0 0 1 20 0", 1 + 2 * 50, 10, 0, 10, 20, 0},        // too small a radius grows to fit
      {"M0 0a10 10 0 0120 0", 1 + 2 * 50, 10, 0, 10, 20, 0},           // flags written without separators
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    auto run = ImportText(Svg(std::string(R"x(<path d=")x") + c.Path + R"x("/>)x"));
    auto polylines = run->Polylines();
    ASSERT_EQ(polylines.size(), 1u);
    const auto points = WorldPoints(*polylines[0]);
    ASSERT_EQ(points.size(), c.Points);
    EXPECT_NEAR(points.back().X, c.EndX, 1e-12);
    EXPECT_NEAR(points.back().Y, c.EndY, 1e-12);
    // Cubic pieces of at most 90 degrees stay within 0.03 % of the radius.
    for (const TPointXY& p : points) EXPECT_NEAR(std::hypot(p.X - c.Cx, p.Y - c.Cy), c.R, c.R * 3e-4);
  }
  // A zero radius is a line; an arc to its own start point is nothing.
  auto run = ImportText(Svg(R"x(<path d="M 0 0 A 0 5 0 0 1 20 0 A 5 5 0 0 1 20 0"/>)x"));
  ExpectPoints(WorldPoints(*run->Polylines()[0]), {{0, 0}, {20, 0}});
}

TEST(SvgImport, PathCommandsAbsoluteAndRelative) {
  struct TCase {
    const char* Path;
    std::vector<TPointXY> Points;  // drawing coordinates (Y mirrored)
  };
  const TCase cases[] = {
      {"M 1 2 L 3 4", {{1, -2}, {3, -4}}},
      {"m 1 2 l 3 4", {{1, -2}, {4, -6}}},
      {"M 1 2 3 4 5 6", {{1, -2}, {3, -4}, {5, -6}}},  // pairs after a move are lines
      {"m 1 2 3 4", {{1, -2}, {4, -6}}},
      {"M 1 1 H 5 V 3 h -2 v -1", {{1, -1}, {5, -1}, {5, -3}, {3, -3}, {3, -2}}},
      {"M0-1.5.5-1e1", {{0, 1.5}, {0.5, 10}}},  // numbers without separators
      {"M 0 0 L 1 0 L 1 1 Z L 0 2", {{0, 0}, {1, 0}, {1, -1}, {0, 0}, {0, -2}}},
      {"M 0 0 L 1 0 Z m 2 2 l 1 0", {{2, -2}, {3, -2}}},  // after z, relative to the subpath start
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    auto run = ImportText(Svg(std::string(R"x(<path d=")x") + c.Path + R"x("/>)x"));
    auto polylines = run->Polylines();
    ASSERT_FALSE(polylines.empty());
    ExpectPoints(WorldPoints(*polylines.back()), c.Points);
  }
  // Each move starts a new polyline; a path that never moves stores nothing.
  EXPECT_EQ(ImportText(Svg(R"x(<path d="M 0 0 L 1 1 M 5 5 L 6 6 M 9 9 L 9 8"/>)x"))->Polylines().size(), 3u);
  EXPECT_TRUE(ImportText(Svg(R"x(<path d=""/><path/>)x"))->Objects().empty());
}

TEST(SvgImport, ReaderErrorsNameTheProblemAndTheLine) {
  struct TCase {
    const char* Body;
    const char* Message;
  };
  const TCase cases[] = {
      {R"x(<path d="M 10"/>)x", "parse_path: Unexpected end of path at line 2"},
      {R"x(<path d="M 10 L 5 5"/>)x", "parse_path: Command M: bad or missing parameters at line 2"},
      {R"x(<path d="M 1 2 X 3"/>)x", "parse_path: Invalid Command X at line 2"},
      {R"x(<path d="M 1 2 # 3"/>)x", "path_tokenizer::next : Invalid Character # at line 2"},
      {R"x(<path d="M 1 2 A 1 1 0 2 0 5 5"/>)x", "parse_path: Command A: bad or missing parameters at line 2"},
      {R"x(<path d="M 1e999 2"/>)x", "parse_path: Command M: bad or missing parameters at line 2"},
      {R"x(<rect width="-5" height="5"/>)x", "parse_rect: Invalid width: -5 at line 2"},
      {R"x(<rect width="5" height="-2"/>)x", "parse_rect: Invalid height: -2 at line 2"},
      {R"x(<circle cx="1" cy="1"/>)x", "parse_circle: Invalid radius: 0 at line 2"},
      {R"x(<polyline points="1"/>)x", "parse_poly: Too few coordinates at line 2"},
      {R"x(<polygon points="1 2 3"/>)x", "parse_poly: Odd number of coordinates at line 2"},
      {R"x(<g transform="matrix(1 2 3)"/>)x", "parse_matrix: Invalid number of arguments at line 2"},
      {R"x(<g transform="rotate(1 2)"/>)x", "parse_rotate: Invalid number of arguments at line 2"},
      {R"x(<g transform="translate(1 2 3)"/>)x", "parse_transform_args: Too many arguments at line 2"},
      {R"x(<g transform="translate(1 2"/>)x", "parse_transform_args: Invalid syntax at line 2"},
      {R"x(<g transform="wobble(1)"/>)x", "parse_transform_args: Invalid syntax at line 2"},
      {R"x(<path d="M 0 0 L 1 1" transform="scale(1e300) scale(1e300)"/>)x", "Svg: coordinates out of range at line 2"},
      {"<rect/>\n<g>", "mismatched tag at line 4"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Body);
    EXPECT_EQ(ReadError(Svg(c.Body)), c.Message);
  }
  EXPECT_EQ(ReadError("<svg><rect width=\"1\" height=\"1\">"), "no element found at line 1");
  // A zero-width rectangle is nothing, and no error.
  EXPECT_TRUE(ImportText(Svg(R"x(<rect width="0" height="5"/><rect width="5"/>)x"))->Objects().empty());
}

TEST(SvgImport, TransformsComposeInOrderAndGroupsPassThemDown) {
  struct TCase {
    const char* Transform;
    double X, Y;  // where (1, 0) goes, in SVG coordinates
  };
  const TCase cases[] = {
      {"translate(10)", 11, 0},
      {"translate(10, 5)", 11, 5},
      {"scale(2 3)", 2, 0},
      {"rotate(90 1 1)", 2, 1},
      {"skewY(45)", 1, 1},
      {"matrix(1 2 3 4 5 6)", 6, 8},
      {"translate(10,0) scale(2)", 12, 0},  // the scale acts first
      {"scale(2) translate(10,0)", 22, 0},
      {" rotate( 90 ) , translate(0 1) ", -1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Transform);
    auto run =
        ImportText(Svg(std::string(R"x(<line x1="1" y1="0" x2="1" y2="0" transform=")x") + c.Transform + R"x("/>)x"));
    const auto points = WorldPoints(*run->Polylines()[0]);
    EXPECT_NEAR(points[0].X, c.X, 1e-12);
    EXPECT_NEAR(points[0].Y, -c.Y, 1e-12);
  }

  // Fill and transforms of nested groups, the style attribute, and the svg element's own fill.
  auto run = std::make_unique<TSvgRun>();
  ImportSvg(run->Document, SvgFixture("svg_nested_groups.svg"));
  auto objects = run->Objects();
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[0]->Layer, 155);  // red from the outer group's style
  ExpectPoints(WorldPoints(*static_cast<TPolyline2D*>(objects[0])),
               {{12, -22}, {20, -22}, {20, -28}, {12, -28}, {12, -22}});
  EXPECT_EQ(objects[1]->Layer, 55);  // its own style: green
  ExpectPoints(WorldPoints(*static_cast<TPolyline2D*>(objects[1])), {{10, -20}, {20, -20}});
  auto* circle = dynamic_cast<TCerchio2D*>(objects[2]);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->Layer, 155);  // fill="none" keeps the inherited colour
  EXPECT_NEAR(circle->GetCircle().Centre.X, 10, 1e-12);
  EXPECT_NEAR(circle->GetCircle().Centre.Y, -20, 1e-12);
  EXPECT_EQ(objects[3]->Layer, 39);  // blue from the svg element
  EXPECT_EQ(run->Document.CurrentLayer, 39);
}

TEST(SvgImport, HiddenContainersDrawNothingAndUseDrawsWhatItRefersTo) {
  auto run = std::make_unique<TSvgRun>();
  ImportSvg(run->Document, SvgFixture("svg_hidden_and_used.svg"));
  auto objects = run->Objects();
  // The star, the pair of lines, the box and the plain rectangle; nothing of the defs, clip path, mask,
  // symbol, marker or pattern where they stand, nothing with display:none.
  ASSERT_EQ(objects.size(), 5u);
  ExpectPoints(WorldPoints(*static_cast<TPolyline2D*>(objects[0])), {{50, -10}, {54, -10}, {52, -13}, {50, -10}});
  // rotate(90): (x, y) -> (-y, x), then mirrored.
  ExpectPoints(WorldPoints(*static_cast<TPolyline2D*>(objects[1])), {{0, 0}, {0, -5}});
  ExpectPoints(WorldPoints(*static_cast<TPolyline2D*>(objects[2])), {{-1, 0}, {-1, -5}});
  EXPECT_EQ(objects[3]->Layer, 155);  // the box keeps its own red
  ExpectPoints(WorldPoints(*static_cast<TPolyline2D*>(objects[3])), {{20, 0}, {30, 0}, {30, -10}, {20, -10}, {20, 0}});
  ExpectPoints(WorldPoints(*static_cast<TPolyline2D*>(objects[4])),
               {{60, -60}, {65, -60}, {65, -65}, {60, -65}, {60, -60}});
}

TEST(SvgImport, ReferencesThatLoopOrMultiplyEnd) {
  // A group that uses itself is drawn once more, and the loop ends.
  auto run = ImportText(Svg(R"x(<g id="a"><rect width="1" height="1"/><use href="#a" x="5"/></g>)x"));
  EXPECT_EQ(run->Objects().size(), 2u);
  // Ten references of ten references of ... would repeat a line ten billion times: refused.
  std::string body = "<defs><g id=\"l0\"><polyline points=\"";
  for (int k = 0; k < 1000; ++k) body += std::to_string(k) + " 0 ";
  body += R"x("/></g>)x";
  for (int level = 1; level <= 10; ++level) {
    body += "<g id=\"l" + std::to_string(level) + "\">";
    for (int k = 0; k < 10; ++k) body += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
    body += "</g>";
  }
  body += "</defs><use href=\"#l10\"/>";
  const std::string message = ReadError(Svg(body));
  EXPECT_NE(message.find("use: the references repeat more than"), std::string::npos) << message;
  // Nesting deeper than the reader follows.
  std::string deep;
  for (int i = 0; i <= TSvgParser::MaxDepth + 1; ++i) deep += "<g>";
  deep += "<rect width=\"1\" height=\"1\"/>";
  for (int i = 0; i <= TSvgParser::MaxDepth + 1; ++i) deep += "</g>";
  EXPECT_NE(ReadError(Svg(deep)).find("nested more than"), std::string::npos);
}

TEST(SvgImport, LongSubpathsContinueInTheNextPolyline) {
  // 1400 cubic curves make 1 + 70000 points; a polyline holds 65535.
  std::string d = "M 0 0";
  for (int i = 0; i < 1400; ++i) d += " c 1 1 2 1 3 0";
  auto run = ImportText(Svg("<path d=\"" + d + "\"/>"));
  auto polylines = run->Polylines();
  ASSERT_EQ(polylines.size(), 2u);
  const auto first = WorldPoints(*polylines[0]), second = WorldPoints(*polylines[1]);
  EXPECT_EQ(first.size(), 65535u);
  EXPECT_EQ(first.size() + second.size(), 70001u + 1u);
  EXPECT_EQ(first.back().X, second.front().X);
  EXPECT_NEAR(second.back().X, 4200, 1e-9);
}

TEST(SvgImport, ProgressEveryFiftyElements) {
  std::string body;
  for (int i = 0; i < 120; ++i) body += "<rect width=\"1\" height=\"1\"/>";
  TSvgPathStorage storage;
  TSvgParser(storage).ParseText(Svg(body));
  std::vector<int> progress;
  ConvertSvg(storage, [&progress](int percent) { progress.push_back(percent); });
  EXPECT_EQ(progress, (std::vector<int>{0, 42, 84}));
}

// A big file is parsed a megabyte at a time: it tells how far it is, and a raise between pieces (the
// window's Cancel) stops it cleanly.
TEST(SvgImport, ABigFileTellsHowFarItsParseIsAndCanBeStopped) {
  std::string body;
  while (body.size() < 3'500'000) body += "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" fill=\"#000000\"/>\n";
  const std::string text = Svg(body);
  std::vector<int> seen;
  {
    TSvgPathStorage storage;
    TSvgParser parser(storage);
    parser.OnProgress = [&seen](int percent) { seen.push_back(percent); };
    parser.ParseText(text);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 29, 59, 89}));
  TSvgPathStorage storage;
  TSvgParser parser(storage);
  parser.OnProgress = [](int percent) {
    if (percent > 0) throw ECancelled();
  };
  EXPECT_THROW(parser.ParseText(text), ECancelled);
}

TEST(SvgImport, ReadingThroughTheDispatchReplacesTheDrawingOrLeavesIt) {
  TQZCmp2D document;
  document.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 1)));
  EXPECT_EQ(FileKindOfName("picture.SVG"), TFileKind::Svg);

  // A broken file: the reader's message, the drawing as it was.
  try {
    ReadDrawingFile(SvgFixture("svg_broken.svg"), document);
    FAIL() << "a broken file was read";
  } catch (const ESvgError& e) {
    EXPECT_STREQ(e.what(), "not well-formed (invalid token) at line 5");
  }
  ASSERT_EQ(document.ObjectsCount(), 1);
  try {
    ReadDrawingFile("/nonexistent/drawing.svg", document);
    FAIL() << "a missing file was read";
  } catch (const ESvgError& e) {
    EXPECT_STREQ(e.what(), "Couldn't open file /nonexistent/drawing.svg");
  }
  EXPECT_EQ(document.ObjectsCount(), 1);

  // A good one replaces it, whatever the length of its name.
  test::TTempDir dir;
  const std::string longName = dir.File(std::string(200, 'n') + "/" + std::string(200, 'm') + ".svg");
  std::filesystem::create_directories(std::filesystem::path(longName).parent_path());
  std::filesystem::copy_file(SvgFixture("svg_shapes.svg"), longName);
  std::vector<int> progress;
  EXPECT_EQ(ReadDrawingFile(longName, document, [&progress](int p) { progress.push_back(p); }), TFileKind::Svg);
  // The parse's start (the first half of the way), then the first of five elements converted.
  EXPECT_EQ(progress, (std::vector<int>{0, 60}));
  TSvgRun run;
  ImportSvg(run.Document, longName);
  EXPECT_EQ(document.ObjectsCount(), run.Document.ObjectsCount());
  EXPECT_EQ(document.ObjectsCount(), 5);
  {
    auto it = document.ObjectsIterator();
    for (TGraphicObject* o : it) EXPECT_NE(o->ClassName(), std::string("TLine2D"));
  }
  EXPECT_EQ(document.Layers.Item(39).Pen.Color, RGBColor(47, 47, 255));
}

}  // namespace
}  // namespace vorlan
