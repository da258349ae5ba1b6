// The DXF writer, checked by reading what it writes: through our own importer (classes and geometry)
// and, where it is installed, through an independent DXF library that audits the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "DxfTestSupport.h"
#include "files/DxfExport.h"
#include "files/ExportGeometry.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/VectFont.h"
#include "platform/Stream.h"
#include "support/SampleDrawings.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

constexpr double Tol = 1e-9;

std::vector<TExportPiece> PiecesOf(TQZCmp2D& doc) {
  std::vector<TExportPiece> pieces;
  DocumentPieces(doc, true, [&pieces](TExportPiece&& p) { pieces.push_back(std::move(p)); });
  return pieces;
}

std::vector<TExportPiece> PiecesOf(TSourceBlock2D& block) {
  std::vector<TExportPiece> pieces;
  BlockPieces(block, [&pieces](TExportPiece&& p) { pieces.push_back(std::move(p)); });
  return pieces;
}

void ExpectNear(const TPointXY& a, const TPointXY& b, const std::string& what) {
  EXPECT_NEAR(a.X, b.X, Tol) << what;
  EXPECT_NEAR(a.Y, b.Y, Tol) << what;
}

// Two lists of pieces draw the same: same kinds, points, curves and (for inserts) the same blocks
// placed the same way. A text written as TEXT comes back as vector text, compared by its insertion
// point, height and characters.
void ExpectSamePieces(const std::vector<TExportPiece>& expected, const std::vector<TExportPiece>& actual,
                      const std::string& where) {
  ASSERT_EQ(expected.size(), actual.size()) << where;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TExportPiece& e = expected[i];
    const TExportPiece& a = actual[i];
    const std::string what = where + " piece " + std::to_string(i);
    ASSERT_EQ(int(e.Kind), int(a.Kind)) << what;
    EXPECT_EQ(e.Layer, a.Layer) << what;
    EXPECT_EQ(e.Closed, a.Closed) << what;
    ASSERT_EQ(e.Points.size(), a.Points.size()) << what;
    for (std::size_t j = 0; j < e.Points.size(); ++j) ExpectNear(e.Points[j], a.Points[j], what);
    if (e.Kind == TExportKind::Conic) {
      ExpectNear(e.Conic.Centre, a.Conic.Centre, what + " centre");
      ExpectNear(e.Conic.U, a.Conic.U, what + " U");
      ExpectNear(e.Conic.V, a.Conic.V, what + " V");
      EXPECT_NEAR(e.Conic.T1, a.Conic.T1, Tol) << what;
      EXPECT_NEAR(e.Conic.T2, a.Conic.T2, Tol) << what;
    }
    if (e.Kind == TExportKind::Spline) {
      EXPECT_EQ(e.Spline.Degree, a.Spline.Degree) << what;
      EXPECT_EQ(e.Spline.Knots, a.Spline.Knots) << what;
      EXPECT_EQ(e.Spline.Weights, a.Spline.Weights) << what;
    }
    if (e.Kind == TExportKind::Insert) {
      EXPECT_EQ(e.Block->Name.Text(), a.Block->Name.Text()) << what;
      EXPECT_NEAR(e.ScaleX, a.ScaleX, Tol) << what;
      EXPECT_NEAR(e.ScaleY, a.ScaleY, Tol) << what;
      EXPECT_NEAR(e.Rotation, a.Rotation, Tol) << what;
      ExpectSamePieces(PiecesOf(*e.Block), PiecesOf(*a.Block), what + " block");
    }
  }
}

std::string ClassOf(const TGraphicObject& o) {
  return std::string(o.ClassName());
}

struct TEveryEntity {
  TVectFontRegistry Fonts;
  TFontRegistryScope Scope{&Fonts};
  TQZCmp2D Doc;
  TEveryEntity() {
    Fonts.RegisterFont(0, std::make_unique<TVectFont>());
    test::FillEveryEntityDrawing(Doc, Fonts.FontAt(0));
  }
};

TEST(DxfExport, EveryEntityClassReadsBackAsTheClassItMapsTo) {
  TEveryEntity every;
  test::TTempDir dir;
  const std::string file = dir.File("every.dxf");
  const TDxfExportReport report = WriteDxfFile(file, every.Doc);
  EXPECT_EQ(report.Blocks, 1u);
  auto run = test::ImportDxfFile(file, every.Fonts.FontAt(0));
  ASSERT_TRUE(run->Complete) << run->Importer->LastError;
  EXPECT_TRUE(run->Importer->SkippedEntities.empty());
  EXPECT_EQ(run->Importer->DxfVersion, 2000);

  // Each object's entities come back in drawing order; the classes they come back as, by the class
  // that was written.
  const std::vector<TObject2D*> read = run->Objects();
  std::map<std::string, std::set<std::string>> table;
  std::size_t next = 0;
  auto it = every.Doc.ObjectsIterator();
  for (TGraphicObject* g : it) {
    auto& object = static_cast<TObject2D&>(*g);
    std::size_t count = 0;
    ObjectPieces(object, IdentityMatrix2D, object.Layer, true, [&count](TExportPiece&&) { ++count; });
    ASSERT_LE(next + count, read.size());
    for (std::size_t i = 0; i < count; ++i) {
      table[ClassOf(object)].insert(ClassOf(*read[next + i]));
      EXPECT_EQ(read[next + i]->Layer, object.Layer) << ClassOf(object);
    }
    next += count;
  }
  EXPECT_EQ(next, read.size());
  const std::map<std::string, std::set<std::string>> expected{
      {"TPunto2D", {"TPunto2D"}},
      {"TLine2D", {"TLine2D"}},
      {"TPolyline2D", {"TPolyline2D"}},
      {"TPolygon2D", {"TPolyline2D"}},
      {"TFrame2D", {"TPolyline2D"}},
      {"TRectangle2D", {"TPolyline2D"}},
      {"TCerchio2D", {"TCerchio2D"}},
      {"TFilledCerchio2D", {"TCerchio2D"}},
      {"TEllipse2D", {"TEllipseOpen2D"}},
      {"TFilledEllipse2D", {"TEllipseOpen2D"}},
      {"TEllipseOpen2D", {"TEllipseOpen2D"}},
      {"TArco2D", {"TArco2D"}},
      {"TBSpline2D", {"TQZBSpline2D"}},
      {"TQZBSpline2D", {"TQZBSpline2D"}},
      {"TText2D", {"TJustifiedVectText2D"}},
      {"TJustifiedVectText2D", {"TPolyline2D"}},
      {"TBitmap2D", {"TPolyline2D"}},
      {"TContainer2D", {"TPolyline2D", "TLine2D"}},
      {"TBlock2D", {"TBlock2D"}},
  };
  EXPECT_EQ(table, expected);

  // The same geometry: every piece but the text, which is checked on its own.
  std::vector<TExportPiece> written = PiecesOf(every.Doc);
  std::vector<TExportPiece> back = PiecesOf(run->Document);
  const auto text =
      std::find_if(written.begin(), written.end(), [](const TExportPiece& p) { return p.Kind == TExportKind::Text; });
  ASSERT_NE(text, written.end());
  const std::size_t textIndex = std::size_t(text - written.begin());
  auto* vectText = dynamic_cast<TJustifiedVectText2D*>(read[textIndex]);
  ASSERT_NE(vectText, nullptr);
  EXPECT_EQ(vectText->Text, "Label");
  EXPECT_NEAR(vectText->Height, 14, Tol);
  const std::vector<TPointXY> corner = test::WorldPoints(*vectText);
  ExpectNear(corner[0], text->Points[0], "text insertion");
  // The vector text read back gives strokes; its place in both lists is taken out.
  std::size_t strokes = 0;
  vectText->ForEachStroke(
      [&strokes](const TPoint2D*, std::size_t, bool, const TMatrix2D&, const TRect2D&) { ++strokes; });
  written.erase(written.begin() + std::ptrdiff_t(textIndex));
  back.erase(back.begin() + std::ptrdiff_t(textIndex), back.begin() + std::ptrdiff_t(textIndex + strokes));
  ExpectSamePieces(written, back, "every entity");

  // Layers keep their names and places.
  for (int layer : {1, 2, 3}) EXPECT_EQ(run->Document.Layers.Item(layer).Name(), every.Doc.Layers.Item(layer).Name());
}

TEST(DxfExport, ImportedDrawingsRoundTripClassByClass) {
  // Imported without a font: TEXT entities are left out both times, as a drawing opened that way has
  // no text.
  for (const char* name :
       {"arcfit.dxf", "blocks.dxf", "comma_decimals.dxf", "entities_cr.dxf", "entities_crlf.dxf", "entities_lf.dxf",
        "extrusion.dxf", "header_variants.dxf", "layers.dxf", "lwpolyline_bulge.dxf", "lwpolyline_closed.dxf",
        "lwpolyline_widths.dxf", "odd_codes.dxf", "polylines.dxf", "spline_short.dxf", "utf8_2007.dxf"}) {
    SCOPED_TRACE(name);
    auto first = test::ImportDxfFile(test::DxfFixture(name));
    ASSERT_FALSE(first->Importer->OpenFailed());
    auto second = test::ImportDxfText(DxfExportText(first->Document));
    ASSERT_TRUE(second->Complete) << second->Importer->LastError;
    EXPECT_TRUE(second->Importer->SkippedEntities.empty());
    const std::vector<TObject2D*> a = first->Objects(), b = second->Objects();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(ClassOf(*a[i]), ClassOf(*b[i])) << i;
    ExpectSamePieces(PiecesOf(first->Document), PiecesOf(second->Document), name);
  }
}

TEST(DxfExport, TransformsAreAppliedAndOddBlockPlacementsTakenApart) {
  TQZCmp2D doc;
  std::vector<std::unique_ptr<TObject2D>> members;
  members.push_back(std::make_unique<TArco2D>(0, MakePoint2D(0, 0), MakePoint2D(5, 0), 0, Pi / 2));
  auto* block = doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::move(members), "bad name?"));
  // Mirrored in X: the block stays a block with a negative scale.
  auto mirrored = std::make_unique<TBlock2D>(0, block);
  mirrored->Transform(ComposeMatrix2D(ScalingMatrix2D(-1, 1), TranslationMatrix2D(20, 0)));
  doc.AddObject(-1, std::move(mirrored));
  // Sheared: no INSERT can say that, so the arc is written on its own, as an elliptic arc.
  TMatrix2D shear = IdentityMatrix2D;
  shear.M[1][0] = 0.5;
  auto sheared = std::make_unique<TBlock2D>(0, block);
  sheared->Transform(shear);
  doc.AddObject(-1, std::move(sheared));
  // A circle squeezed by its own transform is an ellipse.
  auto circle = std::make_unique<TCerchio2D>(0, MakePoint2D(0, 0), MakePoint2D(10, 0));
  circle->Transform(ComposeMatrix2D(ScalingMatrix2D(1, 3), RotationMatrix2D(0.3)));
  doc.AddObject(-1, std::move(circle));

  TDxfExportReport report;
  const std::string text = DxfExportText(doc, &report);
  EXPECT_EQ(report.Entities["INSERT"], 1u);
  EXPECT_EQ(report.Entities["ELLIPSE"], 2u);
  EXPECT_NE(text.find("\nbad name_\n"), std::string::npos) << "a character DXF forbids is replaced";

  // Whatever form each took, the curves drawn are the same. The reader turns a turned ellipse into a
  // polyline of its own precision, so each outline's points must lie near the other's segments.
  auto run = test::ImportDxfText(text);
  ASSERT_TRUE(run->Complete);
  auto flat = [](TQZCmp2D& d) {
    std::vector<std::vector<TPointXY>> lines;
    DocumentPieces(d, false, [&lines](TExportPiece&& p) {
      for (auto& line : FlattenPiece(p, 1e-3)) lines.push_back(std::move(line));
    });
    return lines;
  };
  auto distance = [](const TPointXY& p, const std::vector<std::vector<TPointXY>>& lines) {
    double best = 1e300;
    for (const auto& line : lines)
      for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const TPointXY a = line[i], b = line[i + 1];
        const double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(p.X - a.X - t * dx, p.Y - a.Y - t * dy));
      }
    return best;
  };
  const auto a = flat(doc), b = flat(run->Document);
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 3u);
  double worst = 0;
  for (const auto& line : a)
    for (const TPointXY& p : line) worst = std::max(worst, distance(p, b));
  for (const auto& line : b)
    for (const TPointXY& p : line) worst = std::max(worst, distance(p, a));
  // 50 chords on an ellipse of 30 half-axis stay within 0.06 of it.
  EXPECT_LT(worst, 0.06);
}

TEST(DxfExport, NumbersIgnoreTheLocaleAndTextIsEscaped) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8")) GTEST_SKIP();
  TQZCmp2D doc;
  doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0.5, 1.25), MakePoint2D(1e-7, 12345678.125)));
  auto text = std::make_unique<TText2D>(0, MakeRect2D(0, 0, 10, 5), 2.5, "Größe");
  doc.AddObject(-1, std::move(text));
  const std::string dxf = DxfExportText(doc);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_NE(dxf.find("\n0.5\n"), std::string::npos);
  EXPECT_NE(dxf.find("\n12345678.125\n"), std::string::npos);
  EXPECT_NE(dxf.find("Gr\\U+00F6\\U+00DFe"), std::string::npos);
  EXPECT_EQ(dxf.find("0,5"), std::string::npos);
}

TEST(DxfExport, AFailedWriteKeepsTheFileThatWasThere) {
  test::TTempDir dir;
  TEveryEntity every;
  const std::string file = dir.File("keep.dxf");
  WriteFileAtomically(file, "old bytes");
  // A folder of that name where the temporary file would go makes the write fail.
  EXPECT_ANY_THROW(WriteDxfFile(dir.File("missing/drawing.dxf"), every.Doc));
  std::filesystem::create_directory(dir.File("blocked.dxf"));
  EXPECT_ANY_THROW(WriteDxfFile(dir.File("blocked.dxf"), every.Doc));
  EXPECT_EQ(ReadWholeFile(file), "old bytes");
  WriteDxfFile(file, every.Doc);
  EXPECT_EQ(ReadWholeFile(file).substr(0, 20).find("SECTION"), 4u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << "no temporary file is left";
}

TEST(DxfExport, PaletteColoursOfLayers) {
  EXPECT_EQ(NearestDxfColor(RGBColor(255, 0, 0)), 1);
  EXPECT_EQ(NearestDxfColor(RGBColor(0, 0, 255)), 5);
  EXPECT_EQ(NearestDxfColor(RGBColor(255, 255, 255)), 7);
  EXPECT_EQ(NearestDxfColor(RGBColor(0, 0, 0)), 250) << "black stays a dark grey, not white or a red";
  EXPECT_EQ(NearestDxfColor(RGBColor(128, 128, 128)), 9);
  EXPECT_EQ(NearestDxfColor(RGBColor(0, 0, 160)), 172) << "the blue of brightness 189";
}

// An independent reader: Debian's python3-ezdxf loads and audits the file. Skipped where it is missing.
TEST(DxfExport, AnIndependentReaderAuditsTheFileClean) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  TEveryEntity every;
  test::TTempDir dir;
  const std::string file = dir.File("every.dxf");
  const TDxfExportReport report = WriteDxfFile(file, every.Doc);
  const std::string script = dir.File("audit.py");
  std::ofstream(script) << R"(import sys, collections, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for e in auditor.errors: print("error", e.message)
for e in auditor.fixes: print("fix", e.message)
counts = collections.Counter(e.dxftype() for e in doc.modelspace())
print("version", doc.dxfversion)
for t, n in sorted(counts.items()): print("count", t, n)
print("layers", sorted(l.dxf.name for l in doc.layers))
print("blocks", sorted(b.name for b in doc.blocks if not b.name.startswith("*")))
sys.exit(1 if auditor.has_errors or auditor.has_fixes else 0)
)";
  const std::string out = dir.File("out.txt");
  const int status = std::system(("/usr/bin/python3 '" + script + "' '" + file + "' > '" + out + "' 2>&1").c_str());
  const std::string printed = ReadWholeFile(out);
  EXPECT_EQ(status, 0) << printed;
  EXPECT_NE(printed.find("version AC1015"), std::string::npos) << printed;
  for (const auto& [type, count] : report.Entities) {
    // Entities inside block definitions are not in model space.
    if (type == "CIRCLE" || type == "LINE") continue;
    EXPECT_NE(printed.find("count " + type + " " + std::to_string(count)), std::string::npos) << type << "\n"
                                                                                              << printed;
  }
  EXPECT_NE(printed.find("'Outlines'"), std::string::npos) << printed;
  EXPECT_NE(printed.find("blocks ['CROSS']"), std::string::npos) << printed;
}

}  // namespace
}  // namespace vorlan
