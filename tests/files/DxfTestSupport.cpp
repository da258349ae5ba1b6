/*
 * Builds the DXF test runs. Each import gets a fresh TDxfImportRun on the heap that holds the
 * document, the message list and the importer together, so the message callback's pointer into the
 * run stays valid while the unique_ptr is moved. Both entry points finish in Run, which skips the
 * import when opening failed and otherwise sets the text font before importing. Objects lists the
 * document's objects in iteration order.
 */
#include "DxfTestSupport.h"

#include "platform/Stream.h"

namespace vorlan::test {

std::string DxfFixture(const std::string& name) {
  return std::string(VORLAN_TEST_DATA_DIR) + "/files/" + name;
}

std::vector<TObject2D*> TDxfImportRun::Objects() {
  std::vector<TObject2D*> objects;
  auto it = Document.ObjectsIterator();
  for (TGraphicObject* o : it) objects.push_back(static_cast<TObject2D*>(o));
  return objects;
}

namespace {

// When the importer could not open its source, the run comes back with Complete still false and no
// font set.
std::unique_ptr<TDxfImportRun> Run(std::unique_ptr<TDxfImportRun> run, const TVectFont* font) {
  if (run->Importer->OpenFailed()) return run;
  run->Importer->SetTextFont(font);
  run->Complete = run->Importer->ImportIntoDocument();
  return run;
}

}  // namespace

std::unique_ptr<TDxfImportRun> ImportDxfFile(const std::string& fileName, const TVectFont* font) {
  auto run = std::make_unique<TDxfImportRun>();
  // The run lives on the heap, so this address still holds after the unique_ptr is moved into Run.
  auto* messages = &run->Messages;
  run->Importer = std::make_unique<TDXF2DImport>(fileName, &run->Document,
                                                 [messages](const std::string& m) { messages->push_back(m); });
  return Run(std::move(run), font);
}

std::unique_ptr<TDxfImportRun> ImportDxfText(const std::string& text, const TVectFont* font) {
  auto run = std::make_unique<TDxfImportRun>();
  auto* messages = &run->Messages;
  run->Importer = std::make_unique<TDXF2DImport>(std::make_unique<TMemoryStream>(text), &run->Document,
                                                 [messages](const std::string& m) { messages->push_back(m); });
  return Run(std::move(run), font);
}

std::string DxfText(const std::vector<std::pair<int, std::string>>& pairs, const std::string& eol) {
  std::string text;
  // Each pair becomes two lines, code then value: {{0, "SECTION"}} with "\n" gives "0\nSECTION\n".
  for (const auto& [code, value] : pairs) text += std::to_string(code) + eol + value + eol;
  return text;
}

std::vector<TPointXY> WorldPoints(const TPrimitive2D& primitive) {
  std::vector<TPointXY> points;
  for (std::uint32_t i = 0; i < primitive.ControlPoints().Count(); ++i) {
    const TPoint2D p = NormalizePoint2D(primitive.WorldPoint(i));
    points.push_back({p.X, p.Y});
  }
  return points;
}

}  // namespace vorlan::test
