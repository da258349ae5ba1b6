#pragma once
// Helpers of the DXF tests: fixture paths, an import that records the messages, and the objects of a
// document in order.

#include <memory>
#include <string>
#include <vector>

#include "files/DXF2DImport.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"

namespace vorlan::test {

std::string DxfFixture(const std::string& name);

struct TDxfImportRun {
  TQZCmp2D Document;
  std::vector<std::string> Messages;
  std::unique_ptr<TDXF2DImport> Importer;
  bool Complete = false;

  std::vector<TObject2D*> Objects();
  template <typename T>
  std::vector<T*> ObjectsOf() {
    std::vector<T*> found;
    for (TObject2D* o : Objects())
      if (auto* t = dynamic_cast<T*>(o); t && typeid(*o) == typeid(T)) found.push_back(t);
    return found;
  }
};

// Imports a fixture file (or, with FromText, the given text) into a fresh document.
std::unique_ptr<TDxfImportRun> ImportDxfFile(const std::string& fileName, const TVectFont* font = nullptr);
std::unique_ptr<TDxfImportRun> ImportDxfText(const std::string& text, const TVectFont* font = nullptr);

// A DXF text from group code / value pairs, one per line pair.
std::string DxfText(const std::vector<std::pair<int, std::string>>& pairs, const std::string& eol = "\n");

// The world points of a primitive's control points.
std::vector<TPointXY> WorldPoints(const TPrimitive2D& primitive);

}  // namespace vorlan::test
