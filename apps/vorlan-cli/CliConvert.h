#pragma once
// The files vorlan-cli convert writes: projects, DXF drawings and HPGL plots.

#include <optional>
#include <string>

namespace vorlan {
class TQZCmp2D;
}

namespace vorlan::cli {

enum class TConvertTarget { Project, Dxf, Hpgl };

// By the extension: .fwp, .dxf, and .hgl, .hpgl or .plt; none for any other.
std::optional<TConvertTarget> ConvertTargetOf(const std::string& fileName);

// Writes the drawing; on failure prints one line to stderr and returns 1, leaving the file that was
// there. The DXF and HPGL writers report what they wrote on stderr.
int WriteConverted(TConvertTarget target, const std::string& fileName, TQZCmp2D& doc);

}  // namespace vorlan::cli
