// vorlan-cli convert: the writer of the output file, chosen by its extension.

#include <cstdio>
#include <exception>

#include "CliConvert.h"
#include "files/DxfExport.h"
#include "files/HpglExport.h"
#include "model/QZCmp2D.h"

namespace vorlan::cli {

namespace {

// Gives the extension from the last dot, dot included, with ASCII capitals lowered, so "Out.DXF"
// gives ".dxf"; a name with no dot, or whose only dot is in a folder as in "a.b/plot", gives an
// empty string.
std::string LowerExtension(const std::string& fileName) {
  const std::size_t slash = fileName.find_last_of('/');
  const std::size_t dot = fileName.find_last_of('.');
  // A last dot that lies before the last slash belongs to a folder name, not to the file.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = fileName.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

}  // namespace

std::optional<TConvertTarget> ConvertTargetOf(const std::string& fileName) {
  const std::string ext = LowerExtension(fileName);
  if (ext == ".fwp") return TConvertTarget::Project;
  if (ext == ".dxf") return TConvertTarget::Dxf;
  if (ext == ".hgl" || ext == ".hpgl" || ext == ".plt") return TConvertTarget::Hpgl;
  return std::nullopt;
}

int WriteConverted(TConvertTarget target, const std::string& fileName, TQZCmp2D& doc) {
  try {
    switch (target) {
      case TConvertTarget::Project:
        doc.SaveToFile(fileName);
        break;
      case TConvertTarget::Dxf: {
        const TDxfExportReport report = WriteDxfFile(fileName, doc);
        std::string counts;
        // Each entity type is followed by its count and the pairs are joined by ", "; when the
        // report lists no entities, the "; " and the list are left out of the line.
        for (const auto& [type, count] : report.Entities)
          counts += (counts.empty() ? "" : ", ") + type + " " + std::to_string(count);
        std::fprintf(stderr, "DXF written: %llu layers, %llu blocks%s%s\n",
                     static_cast<unsigned long long>(report.Layers), static_cast<unsigned long long>(report.Blocks),
                     counts.empty() ? "" : "; ", counts.c_str());
        break;
      }
      case TConvertTarget::Hpgl: {
        const THpglReport report = WriteHpglFile(fileName, doc);
        std::fprintf(stderr, "HPGL written: %llu strokes, %llu labels\n",
                     static_cast<unsigned long long>(report.Strokes), static_cast<unsigned long long>(report.Labels));
        break;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan-cli: %s: %s\n", fileName.c_str(), e.what());
    return 1;
  }
  return 0;
}

}  // namespace vorlan::cli
