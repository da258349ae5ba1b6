/*
 * Picks the reader for a file from its name alone and dispatches the read. Projects and block
 * libraries are loaded by the document itself, while DXF and SVG go through their importers.
 * FileKindOfName is the only source of the kind, so a file's contents never change which reader is
 * chosen.
 */
#include "files/DocumentFiles.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "files/DXF2DImport.h"
#include "files/SvgImport.h"
#include "model/QZCmp2D.h"
#include "platform/Stream.h"

namespace vorlan {

TFileKind FileKindOfName(const std::string& fileName) {
  // Only the last extension counts, and case is ignored: "plan.backup.DXF" gives ".dxf". A name
  // without an extension gives an empty string and so None.
  std::string extension = std::filesystem::path(fileName).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".fwp") return TFileKind::Project;
  if (extension == ".dxf") return TFileKind::Dxf;
  if (extension == ".bmp") return TFileKind::Bmp;
  if (extension == ".jpg" || extension == ".jpeg") return TFileKind::Jpeg;
  if (extension == ".svg") return TFileKind::Svg;
  if (extension == ".blk") return TFileKind::BlockLibrary;
  return TFileKind::None;
}

const char* FileKindName(TFileKind kind) {
  switch (kind) {
    case TFileKind::Project:
      return "project";
    case TFileKind::Dxf:
      return "dxf";
    case TFileKind::Bmp:
      return "bmp";
    case TFileKind::Jpeg:
      return "jpeg";
    case TFileKind::Svg:
      return "svg";
    case TFileKind::BlockLibrary:
      return "library";
    case TFileKind::Failed:
      return "failed";
    default:
      return "none";
  }
}

// BMP and JPEG names, though FileKindOfName recognizes them, fall to the default branch and raise,
// as do None and unknown extensions. Only the SVG reader receives onProgress.
TFileKind ReadDrawingFile(const std::string& fileName, TQZCmp2D& document,
                          const std::function<void(int percent)>& onProgress) {
  const TFileKind kind = FileKindOfName(fileName);
  switch (kind) {
    case TFileKind::Project:
      document.LoadFromFile(fileName);
      return kind;
    case TFileKind::Dxf:
      ReadDxfDrawing(fileName, document);
      return kind;
    case TFileKind::Svg:
      ReadSvgDrawing(fileName, document, onProgress);
      return kind;
    case TFileKind::BlockLibrary: {
      TFileStream file(fileName, TFileStream::TMode::Read);
      document.LoadLibrary(file);
      return kind;
    }
    default:
      throw std::runtime_error(fmt::format("{}: not a file kind this program reads", fileName));
  }
}

}  // namespace vorlan
