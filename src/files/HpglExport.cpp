#include "files/HpglExport.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "files/ExportGeometry.h"
#include "model/QZCmp2D.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

// Plotter units are 16-bit numbers on older plotters and 32-bit ones on the rest; coordinates are kept
// inside the latter.
long long PlotterUnits(double millimetres) {
  const double units = std::round(millimetres * HpglUnitsPerMillimetre);
  constexpr double Limit = 1073741823.0;
  if (!(units > -Limit)) return units != units ? 0 : static_cast<long long>(-Limit);
  return static_cast<long long>(std::min(units, Limit));
}

class THpglWriter {
 public:
  THpglWriter(const THpglOptions& options, THpglReport& report) : Options(options), Report(report) {}

  void Piece(const TExportPiece& piece) {
    SelectPen(piece.Layer % 8 + 1);
    if (piece.Kind == TExportKind::Text) {
      Label(piece);
      return;
    }
    for (const std::vector<TPointXY>& line : FlattenPiece(piece, Options.Tolerance)) Stroke(line);
  }

  std::string Finish() {
    Out += "PU;SP0;\n";
    return std::move(Out);
  }

 private:
  void SelectPen(int pen) {
    if (pen == Pen) return;
    Pen = pen;
    fmt::format_to(std::back_inserter(Out), "PU;SP{};\n", pen);
  }

  void Stroke(const std::vector<TPointXY>& line) {
    if (line.empty()) return;
    fmt::format_to(std::back_inserter(Out), "PU{},{};", PlotterUnits(line[0].X), PlotterUnits(line[0].Y));
    if (line.size() == 1) {
      // A point: the pen goes down where it stands.
      Out += "PD;PU;\n";
      ++Report.Strokes;
      return;
    }
    Out += "PD";
    long long lastX = PlotterUnits(line[0].X), lastY = PlotterUnits(line[0].Y);
    bool first = true;
    for (std::size_t i = 1; i < line.size(); ++i) {
      const long long x = PlotterUnits(line[i].X), y = PlotterUnits(line[i].Y);
      // Moves shorter than a plotter unit vanish; the last one always goes out so that the run ends
      // where it should.
      if (x == lastX && y == lastY && i + 1 < line.size()) continue;
      fmt::format_to(std::back_inserter(Out), "{}{},{}", first ? "" : ",", x, y);
      first = false;
      lastX = x;
      lastY = y;
    }
    Out += ";\n";
    ++Report.Strokes;
  }

  void Label(const TExportPiece& piece) {
    // Desktop-font text has no strokes of its own: the plotter writes it in its own font, at the text's
    // height (SI takes centimetres) along its base line.
    const double heightCm = piece.Height / 10;
    fmt::format_to(std::back_inserter(Out), "PU{},{};DI{},{};SI{},{};LB", PlotterUnits(piece.Points[0].X),
                   PlotterUnits(piece.Points[0].Y), std::cos(piece.Rotation), std::sin(piece.Rotation), heightCm * 0.6,
                   heightCm);
    for (const char c : piece.Text) Out += static_cast<unsigned char>(c) < 32 || c == '\x7f' ? ' ' : c;
    Out += "\x03;\n";
    ++Report.Labels;
  }

  const THpglOptions& Options;
  THpglReport& Report;
  std::string Out = "IN;PA;\n";
  int Pen = 0;
};

}  // namespace

std::string HpglExportText(TQZCmp2D& document, const THpglOptions& options, THpglReport* report) {
  THpglReport local;
  THpglWriter writer(options, report ? *report : local);
  DocumentPieces(document, false, [&writer](TExportPiece&& piece) { writer.Piece(piece); });
  return writer.Finish();
}

THpglReport WriteHpglFile(const std::string& fileName, TQZCmp2D& document, const THpglOptions& options) {
  THpglReport report;
  const std::string text = HpglExportText(document, options, &report);
  WriteFileAtomically(fileName, text);
  return report;
}

}  // namespace vorlan
