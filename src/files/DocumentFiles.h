#pragma once
// Reading any drawing file the program knows into a document, for the opener, the command-line tool
// and tests. The kind comes from the file name's extension.

#include <functional>
#include <string>

namespace vorlan {

class TQZCmp2D;

// The kinds of the opened-file state: 0 none, 1 project, 2 DXF, 3 BMP, 4 JPEG, 5 SVG, 6 failed. A
// block library is read like a project but is not one of the opener's kinds.
enum class TFileKind { None = 0, Project = 1, Dxf = 2, Bmp = 3, Jpeg = 4, Svg = 5, Failed = 6, BlockLibrary = 100 };

TFileKind FileKindOfName(const std::string& fileName);
const char* FileKindName(TFileKind kind);

// Reads the file into the document (replacing the drawing by a project's, a DXF's or an SVG's, adding a
// library's blocks). Raises with a clear message when the file cannot be read or is not valid; the
// document is then left as it was. Returns the kind read. Long reads (SVG) report their progress in
// percent.
TFileKind ReadDrawingFile(const std::string& fileName, TQZCmp2D& document,
                          const std::function<void(int percent)>& onProgress = {});

}  // namespace vorlan
