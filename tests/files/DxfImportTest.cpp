// The importer: each entity rule on a small fixture, the header and the tables, blocks, broken files,
// and the import into a container.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "DxfTestSupport.h"
#include "files/DocumentFiles.h"
#include "files/DxfColors.h"
#include "model/VectFont.h"
#include "platform/Progress.h"
#include "platform/Stream.h"
#include "platform/Tolerances.h"
#include "support/DocumentBytes.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

using test::DxfFixture;
using test::ImportDxfFile;
using test::ImportDxfText;
using test::WorldPoints;

constexpr double ImportTol = 1e-9;

void ExpectPoint(const TPointXY& p, double x, double y, double tol = ImportTol) {
  EXPECT_NEAR(p.X, x, tol);
  EXPECT_NEAR(p.Y, y, tol);
}

TEST(DxfImport, BulgedLwPolylineIsAHalfCircleBelowTheChord) {
  // The bulge counts wherever it stands after its vertex: directly, or after the widths 40 and 41.
  for (const char* name : {"lwpolyline_bulge.dxf", "lwpolyline_widths.dxf"}) {
    SCOPED_TRACE(name);
    auto run = ImportDxfFile(DxfFixture(name));
    ASSERT_TRUE(run->Complete);
    auto polylines = run->ObjectsOf<TPolyline2D>();
    ASSERT_GE(polylines.size(), 1u);
    const auto points = WorldPoints(*polylines[0]);
    ASSERT_EQ(points.size(), 52u);
    ExpectPoint(points.front(), 0, 0);
    ExpectPoint(points.back(), 10, 0);
    const auto lowest = std::min_element(points.begin(), points.end(), [](auto& a, auto& b) { return a.Y < b.Y; });
    ExpectPoint(*lowest, 5, -5);
    for (const TPointXY& p : points) EXPECT_NEAR(std::hypot(p.X - 5, p.Y), 5, 1e-9);
    EXPECT_EQ(run->Importer->Counters.PolylineCount, polylines.size());
  }
  // An explicit bulge of 0.0 is a straight segment.
  auto run = ImportDxfFile(DxfFixture("lwpolyline_widths.dxf"));
  auto polylines = run->ObjectsOf<TPolyline2D>();
  ASSERT_EQ(polylines.size(), 2u);
  EXPECT_EQ(WorldPoints(*polylines[1]).size(), 2u);
}

TEST(DxfImport, ClosedLwPolylineAndAVertexCountThatLies) {
  auto run = ImportDxfFile(DxfFixture("lwpolyline_closed.dxf"));
  ASSERT_TRUE(run->Complete);
  auto polylines = run->ObjectsOf<TPolyline2D>();
  ASSERT_EQ(polylines.size(), 2u);
  const auto closed = WorldPoints(*polylines[0]);
  ASSERT_EQ(closed.size(), 4u);
  ExpectPoint(closed.back(), closed.front().X, closed.front().Y);
  // Group 90 says 50 vertices; the two the entity holds are taken and the LINE after it still reads.
  EXPECT_EQ(WorldPoints(*polylines[1]).size(), 2u);
  auto lines = run->ObjectsOf<TLine2D>();
  ASSERT_EQ(lines.size(), 1u);
  ExpectPoint(WorldPoints(*lines[0])[0], 5, 5);
}

TEST(DxfImport, LayerTableNamesColoursAndTheLayerOfEachEntity) {
  auto run = ImportDxfFile(DxfFixture("layers.dxf"));
  ASSERT_TRUE(run->Complete);
  const TLayers& layers = run->Document.Layers;
  EXPECT_EQ(layers.Item(0).Name(), "0");
  EXPECT_EQ(layers.Item(1).Name(), "Walls");
  EXPECT_EQ(layers.Item(1).Pen.Color, DXFColorTable()[3]);  // colour -3: a layer that is off
  EXPECT_EQ(layers.Item(1).Brush.Style, TBrushStyle::Clear);
  EXPECT_EQ(layers.Item(2).Name(), "Doors");
  EXPECT_EQ(layers.Item(2).Pen.Color, DXFColorTable()[255]);  // 300 clamped to the table
  auto objects = run->Objects();
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[0]->Layer, 1);  // "WALLS" finds "Walls"
  EXPECT_EQ(objects[1]->Layer, 1);  // an unknown layer keeps the layer of the entity before
  EXPECT_EQ(objects[2]->Layer, 2);
  EXPECT_EQ(objects[3]->Layer, 0);
}

TEST(DxfImport, The257thLayerEntryLandsOnLayer0Again) {
  std::vector<std::pair<int, std::string>> pairs = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}};
  for (int i = 0; i < 257; ++i) {
    pairs.push_back({0, "LAYER"});
    pairs.push_back({2, "L" + std::to_string(i)});
    pairs.push_back({62, std::to_string(i % 250 + 1)});
  }
  for (auto p : std::vector<std::pair<int, std::string>>{{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "EOF"}}) pairs.push_back(p);
  auto run = ImportDxfText(test::DxfText(pairs));
  ASSERT_TRUE(run->Complete);
  EXPECT_EQ(run->Document.Layers.Item(0).Name(), "L256");
  EXPECT_EQ(run->Document.Layers.Item(255).Name(), "L255");
  EXPECT_EQ(run->Importer->LayerNames().size(), 257u);
}

TEST(DxfImport, EveryEntityTypeWithAnyLineEnding) {
  TVectFont font;
  for (const char* name : {"entities_lf.dxf", "entities_crlf.dxf", "entities_cr.dxf"}) {
    SCOPED_TRACE(name);
    auto run = ImportDxfFile(DxfFixture(name), &font);
    ASSERT_TRUE(run->Complete);
    const TDxfCounters& c = run->Importer->Counters;
    EXPECT_EQ(c.PointCount, 1u);
    EXPECT_EQ(c.LineCount, 1u);
    EXPECT_EQ(c.CircleCount, 1u);
    EXPECT_EQ(c.ArcCount, 1u);
    EXPECT_EQ(c.EllipseCount, 2u);
    EXPECT_EQ(c.PolylineCount, 3u);  // two SOLIDs and a TRACE
    EXPECT_EQ(c.SplineCount, 1u);
    EXPECT_EQ(run->Importer->DxfVersion, 10);  // no header
    const auto& skipped = run->Importer->SkippedEntities;
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped.at("HATCH"), 2u);
    EXPECT_EQ(skipped.at("MTEXT"), 1u);
    EXPECT_TRUE(run->Importer->ErrorFlag);  // entities were skipped

    auto circles = run->ObjectsOf<TCerchio2D>();
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0]->GetCircle().Radius, 2.5, ImportTol);
    auto arcs = run->ObjectsOf<TArco2D>();
    ASSERT_EQ(arcs.size(), 1u);
    const TArcGeometry g = arcs[0]->GetArcGeometry();
    EXPECT_NEAR(g.Radius, 10, ImportTol);
    ExpectPoint(g.StartPoint, 10, 0);
    ExpectPoint(g.EndPoint, 0, 10);
    EXPECT_EQ(arcs[0]->Direction(), 1);

    // ELLIPSE: the major axis end is relative to the centre and 40 the ratio, also before R14.
    auto ellipses = run->ObjectsOf<TEllipseOpen2D>();
    ASSERT_EQ(ellipses.size(), 1u);
    const TRect2D box = SortRect2D(ellipses[0]->Box());
    EXPECT_NEAR(box.Left(), 5, 1e-6);
    EXPECT_NEAR(box.Right(), 15, 1e-6);
    EXPECT_NEAR(box.Bottom(), 7.5, 0.01);
    EXPECT_NEAR(box.Top(), 12.5, 0.01);

    auto polylines = run->ObjectsOf<TPolyline2D>();
    ASSERT_EQ(polylines.size(), 4u);
    // The rotated ellipse became a polyline: turned by 90 degrees about its centre.
    const TRect2D turned = SortRect2D(polylines[0]->Box());
    EXPECT_NEAR(turned.Left(), 7.5, 0.01);
    EXPECT_NEAR(turned.Right(), 12.5, 0.01);
    EXPECT_NEAR(turned.Bottom(), 5, 1e-6);
    EXPECT_NEAR(turned.Top(), 15, 1e-6);
    // SOLID corners in the order 1, 2, 4, 3: a square, not a bow-tie.
    const auto solid = WorldPoints(*polylines[1]);
    ASSERT_EQ(solid.size(), 5u);
    ExpectPoint(solid[0], 0, 0);
    ExpectPoint(solid[1], 10, 0);
    ExpectPoint(solid[2], 10, 10);
    ExpectPoint(solid[3], 0, 10);
    ExpectPoint(solid[4], 0, 0);
    // A SOLID of three corners is a closed triangle.
    const auto triangle = WorldPoints(*polylines[2]);
    ASSERT_EQ(triangle.size(), 4u);
    ExpectPoint(triangle[2], 5, 8);
    ExpectPoint(triangle[3], 0, 0);
    // TRACE: the same order, open.
    const auto trace = WorldPoints(*polylines[3]);
    ASSERT_EQ(trace.size(), 4u);
    ExpectPoint(trace[2], 10, 1);
    ExpectPoint(trace[3], 0, 1);

    auto splines = run->ObjectsOf<TQZBSpline2D>();
    ASSERT_EQ(splines.size(), 1u);
    EXPECT_EQ(splines[0]->ControlPoints().Count(), 4u);
    EXPECT_EQ(splines[0]->Knots.Count(), 8u);
    EXPECT_EQ(splines[0]->Weights.Count(), 4u);
    EXPECT_TRUE(splines[0]->Planar);

    auto texts = run->ObjectsOf<TJustifiedVectText2D>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, "Hello");
    EXPECT_DOUBLE_EQ(texts[0]->Height, 2.5);
  }
  // Without a font TEXT gives nothing and is reported.
  auto run = ImportDxfFile(DxfFixture("entities_lf.dxf"));
  EXPECT_EQ(run->Importer->SkippedEntities.at("TEXT"), 1u);
  EXPECT_TRUE(run->ObjectsOf<TJustifiedVectText2D>().empty());
}

TEST(DxfImport, CommaDecimalsAndLettersInNumbers) {
  auto run = ImportDxfFile(DxfFixture("comma_decimals.dxf"));
  ASSERT_TRUE(run->Complete);
  auto lines = run->ObjectsOf<TLine2D>();
  ASSERT_EQ(lines.size(), 1u);
  const auto points = WorldPoints(*lines[0]);
  ExpectPoint(points[0], 1.5, -2.25);
  ExpectPoint(points[1], 0, 3.75);  // "abc" reads as 0
  auto circles = run->ObjectsOf<TCerchio2D>();
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_NEAR(circles[0]->GetCircle().Radius, 2.5, ImportTol);
  EXPECT_NEAR(NormalizePoint2D(circles[0]->GetCircle().Centre).X, 10, ImportTol);
}

TEST(DxfImport, HeaderVersionAngleDirectionExtentsAndCodePage) {
  auto run = ImportDxfFile(DxfFixture("header_variants.dxf"));
  ASSERT_TRUE(run->Complete);
  const TDXF2DImport& im = *run->Importer;
  EXPECT_EQ(im.DxfVersion, 2000);
  EXPECT_EQ(im.AcadVersion, "AC1015");
  EXPECT_FALSE(im.CounterClockwise);
  EXPECT_TRUE(im.ExtentsRead);
  EXPECT_DOUBLE_EQ(im.ExtMin.X, -10);
  EXPECT_DOUBLE_EQ(im.ExtMin.Y, -20);
  EXPECT_DOUBLE_EQ(im.ExtMax.X, 100);
  EXPECT_DOUBLE_EQ(im.ExtMax.Y, 50);
  // The layer name was written in code page 1251.
  EXPECT_EQ(run->Document.Layers.Item(0).Name(), "\u0421\u0442\u0435\u043D\u044B");
  // $ANGDIR = 1 changes how angles are shown, not the arcs: still counter-clockwise from 0 to 90.
  auto arcs = run->ObjectsOf<TArco2D>();
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0]->Direction(), 1);
  const TArcGeometry g = arcs[0]->GetArcGeometry();
  ExpectPoint(g.StartPoint, 10, 0);
  ExpectPoint(g.EndPoint, 0, 10);
  EXPECT_NEAR(g.Sweep, Pi / 2, ImportTol);

  // Each $ACADVER the importer knows, and one it does not.
  const std::pair<const char*, int> versions[] = {{"AC1009", 12},   {"AC1012", 13},   {"AC1014", 14},
                                                  {"AC1015", 2000}, {"AC1018", 2004}, {"AC1021", 2007},
                                                  {"AC1024", 2010}, {"AC1032", 10}};
  for (const auto& [tag, version] : versions) {
    auto r = ImportDxfText(
        test::DxfText({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, tag}, {0, "ENDSEC"}, {0, "EOF"}}));
    EXPECT_EQ(r->Importer->DxfVersion, version) << tag;
  }
}

TEST(DxfImport, Utf8FromAutoCad2007WithEscapes) {
  auto run = ImportDxfFile(DxfFixture("utf8_2007.dxf"));
  ASSERT_TRUE(run->Complete);
  EXPECT_EQ(run->Document.Layers.Item(0).Name(), "\u00D8se \u00B0");
  auto objects = run->Objects();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->Layer, 0);
}

TEST(DxfImport, BlocksBasePointNestingTransformsAndNames) {
  auto run = ImportDxfFile(DxfFixture("blocks.dxf"));
  ASSERT_TRUE(run->Complete);
  TQZCmp2D& doc = run->Document;
  // SQUARE, NESTED and the two long names; the anonymous block and the empty one are not created.
  EXPECT_EQ(doc.SourceBlocksCount(), 4);
  TSourceBlock2D* square = doc.FindSourceBlock("SQUARE");
  // The base point (10, 10) moved the block's line to start at the origin.
  ASSERT_EQ(square->Objects.Count(), 1);
  {
    auto it = square->Objects.GetIterator();
    auto* line = static_cast<TLine2D*>(it.First());
    ExpectPoint(WorldPoints(*line)[0], 0, 0);
    ExpectPoint(WorldPoints(*line)[1], 2, 0);
  }
  auto blocks = run->ObjectsOf<TBlock2D>();
  ASSERT_EQ(blocks.size(), 4u);
  // SQUARE scaled (2, 3), turned 90 degrees, placed at (100, 0): its line (0,0)-(2,0) becomes
  // (100,0)-(100,4).
  const TMatrix2D m = blocks[0]->GetModelMatrix();
  const TPoint2D end = ApplyMatrix2D(MakePoint2D(2, 0), m);
  ExpectPoint({end.X, end.Y}, 100, 4);
  EXPECT_EQ(blocks[1]->SourceBlock()->Name.Text(), "NESTED");
  EXPECT_EQ(blocks[1]->SourceBlock()->Objects.Count(), 2);  // the nested INSERT and a circle
  // Long names that agree in their first 12 characters still reach their own definitions.
  EXPECT_NE(blocks[2]->SourceBlock(), blocks[3]->SourceBlock());
  EXPECT_TRUE(blocks[2]->SourceBlock()->Objects.GetIterator().First()->Is<TLine2D>());
  EXPECT_TRUE(blocks[3]->SourceBlock()->Objects.GetIterator().First()->Is<TPunto2D>());
  EXPECT_EQ(run->Importer->Counters.BlockCount, 5u);  // with the nested one
  // The INSERTs of the anonymous block and of an unknown name are skipped and reported.
  EXPECT_EQ(run->Importer->SkippedEntities.at("INSERT"), 2u);
  EXPECT_EQ(run->Importer->BlockNames().size(), 4u);
}

TEST(DxfImport, HeavyPolylinesBulgedCurveFitAndSplineFit) {
  auto run = ImportDxfFile(DxfFixture("polylines.dxf"));
  ASSERT_TRUE(run->Complete);
  auto polylines = run->ObjectsOf<TPolyline2D>();
  ASSERT_EQ(polylines.size(), 4u);
  // Closed, a half circle from (0,0) to (10,0), then to (10,10) and back to the start.
  const auto bulged = WorldPoints(*polylines[0]);
  ASSERT_EQ(bulged.size(), 1u + 51u + 1u + 1u);
  ExpectPoint(bulged[26], 5, -5);
  ExpectPoint(bulged.back(), 0, 0);
  // Curve-fit: every vertex stays, the fitted ones among them, with their bulges.
  const auto curveFit = WorldPoints(*polylines[1]);
  EXPECT_EQ(curveFit.size(), 1u + 51u + 51u + 1u);
  ExpectPoint(curveFit.back(), 6, 1);
  // Spline-fit: the spline-fit vertices, without the frame.
  const auto splineFit = WorldPoints(*polylines[2]);
  ASSERT_EQ(splineFit.size(), 5u);
  ExpectPoint(splineFit[2], 5, 2.5);
  // Spline-fit without fitted vertices keeps its frame.
  EXPECT_EQ(WorldPoints(*polylines[3]).size(), 3u);
  EXPECT_EQ(run->Importer->Counters.PolylineCount, 4u);
}

TEST(DxfImport, APolylineWithoutSeqendStopsTheImportAndSaysSo) {
  auto run = ImportDxfFile(DxfFixture("polyline_no_seqend.dxf"));
  EXPECT_FALSE(run->Complete);
  EXPECT_TRUE(run->Importer->ErrorFlag);
  ASSERT_EQ(run->Messages.size(), 1u);
  EXPECT_NE(run->Messages[0].find("Invalid DXF file."), std::string::npos);
  EXPECT_NE(run->Messages[0].find("SEQEND"), std::string::npos);
  EXPECT_EQ(run->ObjectsOf<TLine2D>().size(), 1u);  // the line before it stays
}

TEST(DxfImport, SplineNeverReadsPastItsPoints) {
  auto run = ImportDxfFile(DxfFixture("spline_short.dxf"));
  ASSERT_TRUE(run->Complete);
  auto splines = run->ObjectsOf<TQZBSpline2D>();
  ASSERT_EQ(splines.size(), 1u);
  EXPECT_EQ(splines[0]->ControlPoints().Count(), 4u);
  EXPECT_EQ(splines[0]->ControlVectors.Count(), 4u);
  EXPECT_EQ(splines[0]->Weights.Count(), 4u);
  EXPECT_EQ(run->ObjectsOf<TLine2D>().size(), 1u);
  // The curve runs from the first control point to the last (clamped knots).
  TProfileUse use(*splines[0]);
  const TPointsSet2D& profile = splines[0]->ProfilePoints();
  ASSERT_GT(profile.Count(), 2u);
  EXPECT_NEAR(profile.Data()[profile.Count() - 1].X, 4, 1e-9);
}

TEST(DxfImport, ExtrusionDownwardsMirrorsArcsCirclesAndPolylines) {
  auto run = ImportDxfFile(DxfFixture("extrusion.dxf"));
  ASSERT_TRUE(run->Complete);
  auto arcs = run->ObjectsOf<TArco2D>();
  ASSERT_EQ(arcs.size(), 2u);
  // In its own system the arc runs from (11, 0) to (10, 1) about (10, 0); in the world these points
  // are (-11, 0) and (-10, 1), and the arc still runs counter-clockwise, now from (-10, 1).
  const TArcGeometry g = arcs[0]->GetArcGeometry();
  ExpectPoint(g.Centre, -10, 0);
  ExpectPoint(g.StartPoint, -10, 1);
  ExpectPoint(g.EndPoint, -11, 0);
  EXPECT_NEAR(g.Sweep, Pi / 2, ImportTol);
  EXPECT_EQ(arcs[0]->Direction(), 1);
  ExpectPoint(arcs[1]->GetArcGeometry().Centre, 10, 0);  // no extrusion: as written
  auto circles = run->ObjectsOf<TCerchio2D>();
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_NEAR(NormalizePoint2D(circles[0]->GetCircle().Centre).X, -10, ImportTol);
  auto polylines = run->ObjectsOf<TPolyline2D>();
  ASSERT_EQ(polylines.size(), 1u);
  const auto points = WorldPoints(*polylines[0]);
  ExpectPoint(points.front(), 0, 0);
  ExpectPoint(points.back(), -10, 0);
  const auto lowest = std::min_element(points.begin(), points.end(), [](auto& a, auto& b) { return a.Y < b.Y; });
  ExpectPoint(*lowest, -5, -5);
}

TEST(DxfImport, GroupCodesWithoutASlotAreIgnored) {
  auto run = ImportDxfFile(DxfFixture("odd_codes.dxf"));
  ASSERT_TRUE(run->Complete);
  auto lines = run->ObjectsOf<TLine2D>();
  ASSERT_EQ(lines.size(), 2u);
  ExpectPoint(WorldPoints(*lines[0])[1], 1, 1);
}

TEST(DxfImport, TruncatedFileKeepsWhatWasReadAndSaysSo) {
  auto run = ImportDxfFile(DxfFixture("truncated.dxf"));
  EXPECT_FALSE(run->Complete);
  EXPECT_TRUE(run->Importer->ErrorFlag);
  ASSERT_EQ(run->Messages.size(), 1u);
  EXPECT_NE(run->Messages[0].find("truncated"), std::string::npos);
  EXPECT_NE(run->Importer->LastError.find("truncated"), std::string::npos);
  EXPECT_EQ(run->ObjectsOf<TLine2D>().size(), 1u);
}

TEST(DxfImport, EveryPrefixOfAFileEndsTheImportWithoutHanging) {
  // Cut anywhere (inside a header variable, a table, a block, a POLYLINE, an LWPOLYLINE, a SPLINE), the
  // import ends: either it read a whole file or it said why not.
  TVectFont font;
  for (const char* name : {"blocks.dxf", "polylines.dxf", "header_variants.dxf", "entities_crlf.dxf", "layers.dxf"}) {
    const std::string text = ReadWholeFile(DxfFixture(name));
    for (std::size_t n = 0; n < text.size(); n += 3) {
      auto run = ImportDxfText(text.substr(0, n), &font);
      if (run->Importer->OpenFailed()) continue;
      EXPECT_TRUE(run->Complete || !run->Messages.empty()) << name << " cut at " << n;
      if (!run->Complete) {
        EXPECT_EQ(run->Messages.size(), 1u) << name << " cut at " << n;
      }
    }
  }
}

// The entities are read by two threads when there are two cores (one parses, one makes the polylines'
// objects); one thread reads them alone. Every fixture, whole and cut every few bytes (inside a polyline,
// between entities of every kind), and a drawing of long polylines on several layers interleaved with
// other entities: the same drawing, counters, skipped entities and messages either way.
TEST(DxfImport, OneThreadOrTwoReadTheSameDrawing) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const char* name : {"entities_lf.dxf", "blocks.dxf", "polylines.dxf", "layers.dxf", "extrusion.dxf",
                           "lwpolyline_bulge.dxf", "lwpolyline_widths.dxf", "truncated.dxf", "polyline_no_seqend.dxf"})
    texts.emplace_back(name, ReadWholeFile(DxfFixture(name)));
  std::vector<std::pair<int, std::string>> pairs = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}};
  for (const char* layer : {"A", "B", "C"}) pairs.insert(pairs.end(), {{0, "LAYER"}, {2, layer}, {62, "3"}});
  pairs.insert(pairs.end(), {{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
  for (int e = 0; e < 60; ++e) {
    const std::string layer = std::string(1, static_cast<char>('A' + e % 3));
    if (e % 5 == 4) {
      pairs.insert(pairs.end(), {{0, "LINE"}, {8, layer}, {10, "0"}, {20, "0"}, {11, std::to_string(e)}, {21, "1"}});
      continue;
    }
    const bool heavy = e % 3 == 1;
    pairs.insert(pairs.end(), {{0, heavy ? "POLYLINE" : "LWPOLYLINE"}, {8, layer}, {70, e % 2 ? "1" : "0"}});
    if (heavy) pairs.push_back({66, "1"});
    if (!heavy && e % 7 == 0) pairs.insert(pairs.end(), {{210, "0"}, {220, "0"}, {230, "-1"}});
    const int count = e % 11 == 0 ? 900 : 3 + e;
    for (int i = 0; i < count; ++i) {
      if (heavy) pairs.insert(pairs.end(), {{0, "VERTEX"}, {8, layer}});
      pairs.insert(pairs.end(), {{10, std::to_string(e * 100 + i)}, {20, std::to_string((i * 7) % 13)}});
      if (i % 4 != 3) pairs.push_back({42, i % 2 ? "0.4" : "-0.25"});
    }
    if (heavy) pairs.push_back({0, "SEQEND"});
  }
  pairs.insert(pairs.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  texts.emplace_back("long polylines on three layers", test::DxfText(pairs));

  auto read = [&](const std::string& text, const char* threads) {
    setenv("VORLAN_THREADS", threads, 1);
    // Without a font: the TEXT entities are skipped (and a saved drawing needs none).
    auto run = ImportDxfText(text);
    unsetenv("VORLAN_THREADS");
    return run;
  };
  for (const auto& [name, text] : texts) {
    const std::size_t step = text.size() > 20000 ? text.size() / 12 : 7;
    for (std::size_t n = step; n < text.size() + step; n += step) {
      const std::string cut = text.substr(0, std::min(n, text.size()));
      auto one = read(cut, "1");
      auto two = read(cut, "2");
      if (one->Importer->OpenFailed()) continue;
      SCOPED_TRACE(name + " cut at " + std::to_string(n));
      ASSERT_EQ(one->Complete, two->Complete);
      ASSERT_EQ(one->Messages, two->Messages);
      ASSERT_EQ(one->Importer->Counters.PolylineCount, two->Importer->Counters.PolylineCount);
      ASSERT_EQ(one->Importer->SkippedEntities, two->Importer->SkippedEntities);
      ASSERT_EQ(one->Document.CurrentLayer, two->Document.CurrentLayer);
      ASSERT_EQ(test::SavedBytes(one->Document), test::SavedBytes(two->Document));
    }
  }
}

// A document that tells others of each object added (the window's, with its tree and view) gets every
// object on the thread that reads, even with cores to spare.
TEST(DxfImport, ADocumentThatTellsOfAddedObjectsGetsThemOnTheReadingThread) {
  const std::string text = ReadWholeFile(DxfFixture("polylines.dxf"));
  TQZCmp2D document;
  std::set<std::thread::id> threads;
  int added = 0;
  document.OnAddObject = [&](TGraphicObject&) {
    threads.insert(std::this_thread::get_id());
    ++added;
  };
  setenv("VORLAN_THREADS", "2", 1);
  TDXF2DImport importer(std::make_unique<TMemoryStream>(text), &document);
  EXPECT_TRUE(importer.ImportIntoDocument());
  unsetenv("VORLAN_THREADS");
  EXPECT_GT(added, 0);
  EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(DxfImport, OpenFailureAndMessagesThroughUserServices) {
  test::TScriptedUserServices services;
  TQZCmp2D doc;
  TDXF2DImport missing("/nonexistent/drawing.dxf", &doc, DxfMessageBoxSink(services, "Warning"));
  EXPECT_TRUE(missing.ErrorFlag);
  EXPECT_FALSE(missing.ImportIntoDocument());
  EXPECT_EQ(missing.ImportAsContainer(), nullptr);
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Caption, "Warning");
  EXPECT_EQ(services.Messages[0].Icon, TMessageIcon::Warning);
  EXPECT_EQ(services.Messages[0].Text.rfind(" error raised, with message: ", 0), 0u);

  TDXF2DImport truncated(DxfFixture("truncated.dxf"), &doc, DxfMessageBoxSink(services, "Warning"));
  EXPECT_FALSE(truncated.ImportIntoDocument());
  ASSERT_EQ(services.Messages.size(), 2u);
  EXPECT_NE(services.Messages[1].Text.find("truncated"), std::string::npos);

  // A text file without any section is no drawing.
  auto run = ImportDxfText("999\njust a comment\n");
  EXPECT_FALSE(run->Complete);
  ASSERT_EQ(run->Messages.size(), 1u);
  EXPECT_NE(run->Messages[0].find("no DXF section"), std::string::npos);
}

TEST(DxfImport, ScaleThenOffsetIntoTheDocument) {
  TQZCmp2D doc;
  TDXF2DImport importer(DxfFixture("layers.dxf"), &doc);
  importer.ScaleX = 2;
  importer.ScaleY = 0.5;
  importer.OffsetX = 1e9 + 0.25;  // kept to full precision
  importer.OffsetY = -3;
  ASSERT_TRUE(importer.ImportIntoDocument());
  auto it = doc.ObjectsIterator();
  auto* line = static_cast<TLine2D*>(it.First());
  const auto points = WorldPoints(*line);
  ExpectPoint(points[1], 2 + 1e9 + 0.25, -3, 1e-6);
}

TEST(DxfImport, AsContainerWithOffsetsIdsAndNoInserts) {
  TQZCmp2D doc;
  TDXF2DImport importer(DxfFixture("blocks.dxf"), &doc);
  importer.OffsetX = 10;
  importer.OffsetY = 20;
  auto container = importer.ImportAsContainer();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->Objects.Count(), 0);  // only INSERTs in its ENTITIES
  EXPECT_EQ(importer.SkippedEntities.at("INSERT"), 6u);
  EXPECT_EQ(doc.SourceBlocksCount(), 4);
  EXPECT_EQ(doc.ObjectsCount(), 0);

  TDXF2DImport lines(DxfFixture("entities_lf.dxf"), &doc);
  lines.OffsetX = 10;
  lines.OffsetY = 20;
  auto traced = lines.ImportAsContainer();
  ASSERT_NE(traced, nullptr);
  std::int32_t expectedId = 0;
  auto it = traced->Objects.GetIterator();
  for (TGraphicObject* o : it) EXPECT_EQ(o->ID, expectedId++);
  auto first = traced->Objects.GetIterator();
  auto* point = static_cast<TPunto2D*>(first.First());
  ExpectPoint(WorldPoints(*point)[0], 11, 22);

  TDXF2DImport broken(DxfFixture("truncated.dxf"), &doc);
  EXPECT_EQ(broken.ImportAsContainer(), nullptr);
  EXPECT_TRUE(broken.ErrorFlag);
}

// Blocks B1 .. Bn, B1 holding a line and each further one an INSERT of the one before, and an INSERT of
// Bn in the entities: blocks n levels deep.
std::string ChainedBlocks(int levels) {
  std::vector<std::pair<int, std::string>> pairs = {{0, "SECTION"}, {2, "BLOCKS"}};
  for (int i = 1; i <= levels; ++i) {
    pairs.insert(pairs.end(), {{0, "BLOCK"}, {2, "B" + std::to_string(i)}, {70, "0"}, {10, "0"}, {20, "0"}});
    if (i == 1)
      pairs.insert(pairs.end(), {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}});
    else
      pairs.insert(pairs.end(), {{0, "INSERT"}, {2, "B" + std::to_string(i - 1)}, {10, "1"}, {20, "0"}});
    pairs.push_back({0, "ENDBLK"});
  }
  pairs.insert(pairs.end(), {{0, "ENDSEC"},
                             {0, "SECTION"},
                             {2, "ENTITIES"},
                             {0, "INSERT"},
                             {2, "B" + std::to_string(levels)},
                             {10, "0"},
                             {20, "0"},
                             {0, "ENDSEC"},
                             {0, "EOF"}});
  return test::DxfText(pairs);
}

TEST(DxfImport, BlocksNestAtMostTheLimitOfTheDrawingStream) {
  test::TTempDir dir;
  for (int levels : {MaxNestingDepth, MaxNestingDepth + 1}) {
    SCOPED_TRACE(levels);
    const std::string text = ChainedBlocks(levels);
    auto run = ImportDxfText(text);
    const bool fits = levels <= MaxNestingDepth;
    EXPECT_EQ(run->Complete, fits);
    EXPECT_EQ(run->Document.SourceBlocksCount(), std::min(levels, MaxNestingDepth));
    if (!fits) {
      EXPECT_NE(run->Importer->LastError.find("\"B257\" nests blocks more than 256 levels deep"), std::string::npos)
          << run->Importer->LastError;
      EXPECT_EQ(run->Document.ObjectsCount(), 0);
    }
    // The document takes the drawing with the limit of the drawing stream's reader.
    const std::string file = dir.File("chain.dxf");
    WriteFileAtomically(file, text);
    TQZCmp2D doc;
    doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(1, 1)));
    if (fits) {
      ReadDrawingFile(file, doc);
      ASSERT_EQ(doc.ObjectsCount(), 1);
      TNestingDepthCache depths;
      EXPECT_EQ(NestingDepth(*doc.ObjectsInOrder().front(), depths), MaxNestingDepth);
    } else {
      EXPECT_THROW(ReadDrawingFile(file, doc), EDxfImportFailed);
      EXPECT_EQ(doc.ObjectsCount(), 1);
      EXPECT_EQ(doc.SourceBlocksCount(), 0);
    }
  }
}

TEST(DxfImport, ReadDrawingFileReplacesTheDrawingOnlyWhenTheWholeFileReads) {
  TQZCmp2D doc;
  doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(1, 1)));
  try {
    ReadDrawingFile(DxfFixture("truncated.dxf"), doc);
    FAIL() << "a truncated file must raise";
  } catch (const EDxfImportFailed& e) {
    EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos);
    EXPECT_EQ(e.Summary.Counters.LineCount, 1u);
  }
  EXPECT_EQ(doc.ObjectsCount(), 1);  // as it was

  EXPECT_EQ(ReadDrawingFile(DxfFixture("layers.dxf"), doc), TFileKind::Dxf);
  EXPECT_EQ(doc.ObjectsCount(), 4);
  EXPECT_EQ(doc.Layers.Item(1).Name(), "Walls");
  EXPECT_THROW(ReadDrawingFile("/nonexistent/x.dxf", doc), EDxfImportFailed);
  EXPECT_EQ(doc.ObjectsCount(), 4);
}

// A polyline holds at most 65535 points: a longer one continues in the next polyline from the point
// the two share. The bulged segments of traced outlines make such polylines from a few thousand
// vertices; the heavy and the light form, as written and mirrored by their extrusion.
TEST(DxfImport, LongPolylinesContinueFromTheSharedPoint) {
  const int vertices = 1600;
  auto vertex = [](int i) { return MakePoint2D(i, i % 3); };
  auto bulge = [](int i) { return i % 7 == 3 ? 0.0 : 0.5; };
  std::vector<TPointXY> expected{{vertex(0).X, vertex(0).Y}};
  for (int i = 0; i + 1 < vertices; ++i) {
    if (bulge(i) != 0)
      BulgeArcPoints(vertex(i), vertex(i + 1), bulge(i), expected);
    else
      expected.push_back({vertex(i + 1).X, vertex(i + 1).Y});
  }
  ASSERT_GT(expected.size(), std::size_t(TPointsSet2D::MaxPoints));
  struct TCase {
    const char* What;
    bool Heavy;
    bool Mirrored;
  };
  for (const TCase& c :
       {TCase{"LWPOLYLINE", false, false}, TCase{"mirrored LWPOLYLINE", false, true}, TCase{"POLYLINE", true, false}}) {
    SCOPED_TRACE(c.What);
    std::vector<std::pair<int, std::string>> pairs = {{0, "SECTION"}, {2, "ENTITIES"}};
    if (c.Heavy)
      pairs.insert(pairs.end(), {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}});
    else
      pairs.insert(pairs.end(), {{0, "LWPOLYLINE"}, {8, "0"}, {90, std::to_string(vertices)}, {70, "0"}});
    for (int i = 0; i < vertices; ++i) {
      if (c.Heavy) pairs.insert(pairs.end(), {{0, "VERTEX"}, {8, "0"}});
      pairs.insert(pairs.end(), {{10, std::to_string(int(vertex(i).X))}, {20, std::to_string(int(vertex(i).Y))}});
      if (bulge(i) != 0) pairs.push_back({42, "0.5"});
    }
    if (c.Heavy) pairs.push_back({0, "SEQEND"});
    if (c.Mirrored) pairs.insert(pairs.end(), {{210, "0"}, {220, "0"}, {230, "-1"}});
    pairs.insert(pairs.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    auto run = ImportDxfText(test::DxfText(pairs));
    ASSERT_TRUE(run->Complete);
    EXPECT_EQ(run->Importer->Counters.PolylineCount, 1u);
    const auto polylines = run->ObjectsOf<TPolyline2D>();
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(polylines[0]->ControlPoints().Count(), TPointsSet2D::MaxPoints);
    std::vector<TPointXY> read = WorldPoints(*polylines[0]);
    const std::vector<TPointXY> rest = WorldPoints(*polylines[1]);
    EXPECT_TRUE(rest.front().X == read.back().X && rest.front().Y == read.back().Y);
    read.insert(read.end(), rest.begin() + 1, rest.end());
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i)
      ASSERT_TRUE(read[i].X == (c.Mirrored ? -expected[i].X : expected[i].X) && read[i].Y == expected[i].Y) << i;
  }
}

// Opening a DXF drawing replaces the document's drawing with exactly what it got when the import went
// over as a drawing stream: the bytes of a saved project, block references resolved by name (a block
// of the library that has the name of one of the file's wins), layers, IDs and counters.
TEST(DxfImport, ReadDrawingGivesWhatTheDrawingStreamGave) {
  auto open = [](TQZCmp2D& doc) {
    std::vector<std::unique_ptr<TObject2D>> members;
    members.push_back(std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(9, 9)));
    auto library = std::make_unique<TSourceBlock2D>(0, std::move(members), "SQUARE");
    library->IsLibraryBlock = true;
    doc.AddSourceBlock(-1, std::move(library));
    doc.AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(1, 1), MakePoint2D(2, 1)));
    doc.Layers.Item(40).SetName("Mine");
  };
  auto save = [](TQZCmp2D& doc) {
    TMemoryStream s;
    doc.SaveToStream(s);
    return s.TakeBytes();
  };
  for (const char* name : {"blocks.dxf", "layers.dxf", "polylines.dxf", "extrusion.dxf", "entities_lf.dxf",
                           "header_variants.dxf", "lwpolyline_bulge.dxf", "spline_short.dxf", "utf8_2007.dxf"}) {
    SCOPED_TRACE(name);
    TQZCmp2D streamed;
    open(streamed);
    {
      TQZCmp2D fresh;
      TDXF2DImport importer(DxfFixture(name), &fresh);
      ASSERT_TRUE(importer.ImportIntoDocument());
      TMemoryStream stream;
      fresh.SaveToStream(stream);
      stream.Seek(0);
      streamed.LoadFromStream(stream);
    }
    TQZCmp2D read;
    open(read);
    ReadDxfDrawing(DxfFixture(name), read);
    EXPECT_EQ(save(read), save(streamed));
    EXPECT_EQ(read.NextObjectID(), streamed.NextObjectID());
    EXPECT_EQ(read.NextBlockID(), streamed.NextBlockID());
    EXPECT_EQ(read.CurrentLayer, streamed.CurrentLayer);
    const auto a = read.ObjectsInOrder();
    const auto b = streamed.ObjectsInOrder();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_TRUE(a[i]->Box().Left() == b[i]->Box().Left() && a[i]->Box().Top() == b[i]->Box().Top()) << i;
      if (auto* block = dynamic_cast<TBlock2D*>(a[i])) {
        EXPECT_EQ(block->SourceBlock()->ID, static_cast<TBlock2D*>(b[i])->SourceBlock()->ID) << i;
      }
    }
  }
}

// Reading a drawing of thousands of entities tells how far it is (the bytes read) and stops when
// cancelled, leaving the document as it was.
TEST(DxfImport, ReadingReportsHowFarItIsAndStopsWhenCancelled) {
  test::TTempDir dir;
  const std::string path = dir.File("lines.dxf");
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 3000; ++i)
    text += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n" + std::to_string(i) + "\n21\n5\n";
  text += "0\nENDSEC\n0\nEOF\n";
  WriteFileAtomically(path, text);

  TProgress progress;
  TQZCmp2D doc;
  ReadDxfDrawing(path, doc, &progress);
  EXPECT_EQ(doc.ObjectsInOrder().size(), 3000u);
  // Checked every 1,024 entities: the last report came at 2,048 of 3,000 lines.
  EXPECT_GE(progress.Percent(), 60);
  EXPECT_LE(progress.Percent(), 100);

  TProgress cancelled;
  cancelled.Cancel();
  EXPECT_ANY_THROW(ReadDxfDrawing(path, doc, &cancelled));
  EXPECT_EQ(doc.ObjectsInOrder().size(), 3000u);
}

}  // namespace
}  // namespace vorlan
