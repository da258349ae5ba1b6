#pragma once
// A V-carving as a user checks it: the operation is posted for LinuxCNC, rs274 must read the program
// without a word, and the solid simulation of the program, drawn as the window draws it, must cover the
// shapes carved: the image of the swept area against the same shapes filled in the same view.

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../nc/Rs274Run.h"
#include "display/SimViewDrawer.h"
#include "interaction/QZViewport2D.h"
#include "machining/OpManager.h"
#include "model/QZCmp2D.h"
#include "nc/ScriveGCode.h"
#include "render/ImageSurface.h"

namespace vorlan::test {

using TOutline = std::vector<TPointXY>;

struct TCarveCheck {
  std::string Program;
  int Rs274Exit = -1;
  std::string Rs274Errors;
  // The pixels of the filled shapes, of the swept area, and of both (rapids drawn over them not counted).
  long Shapes = 0, Swept = 0, Both = 0;
  double Overlap() const { return Shapes + Swept - Both > 0 ? double(Both) / double(Shapes + Swept - Both) : 0; }
  QImage Simulation;
};

inline bool SameColour(QRgb pixel, TColor colour) {
  return qRed(pixel) == int(colour & 0xFF) && qGreen(pixel) == int((colour >> 8) & 0xFF) &&
         qBlue(pixel) == int((colour >> 16) & 0xFF);
}

// Posts op with the shipped LinuxCNC definition, runs rs274 on the program, plays it with the solid
// simulation onto an image of width x height zoomed to the shapes (with a margin) and compares.
inline TCarveCheck CheckCarving(const TOpManagerField& op, const std::vector<TOutline>& shapes, int width, int height,
                                double simulTol = 0.005) {
  TCarveCheck check;
  TScriveGCode writer;
  if (!writer.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, "LinuxCNC_mm"), 0.0001)) return check;
  writer.SetOutputFile("carve.ngc");
  if (writer.PostOne(op) != TPostResult::Written) return check;
  check.Program = writer.ProgramText();
  const TInterpreted linuxcnc = Interpret(writer.Lines(), check.Program, false);
  check.Rs274Exit = linuxcnc.ExitCode;
  check.Rs274Errors = linuxcnc.Errors;

  // The view: zoomed to the shapes, black behind them.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const TOutline& shape : shapes)
    for (const TPointXY& p : shape) {
      x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y);
      x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
    }
  const double margin = 0.05 * std::max(x1 - x0, y1 - y0);
  TImageSurface surface(width, height);
  TQZCmp2D doc;
  TQZViewport2D view;
  view.SetBackGroundColor(ColorBlack);
  view.AspectRatio = 1;
  view.BeginUpdate();
  view.SetSurface(&surface);
  view.SetCADCmp2D(&doc);
  TRect2D box;
  box.Corner1 = MakePoint2D(x0 - margin, y0 - margin);
  box.Corner2 = MakePoint2D(x1 + margin, y1 + margin);
  view.ZoomWindow(box);
  view.EndUpdate();
  view.Repaint();

  TLeggeGCode reader(writer.Definition());
  TSimulatore2D simulator(reader);
  simulator.Solid = true;
  simulator.SimulTol = simulTol;
  simulator.StartSession(0);
  {
    TSimViewDrawer drawer(view, simulator);
    simulator.PlayText(check.Program);
  }
  check.Simulation = surface.Image().convertToFormat(QImage::Format_RGB32);
  view.SetCADCmp2D(nullptr);

  // The shapes filled even-odd (holes stay open), through the same view matrix.
  QImage filled(width, height, QImage::Format_RGB32);
  filled.fill(Qt::black);
  {
    QPainter painter(&filled);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const TOutline& shape : shapes) {
      for (std::size_t i = 0; i < shape.size(); ++i) {
        const TPoint2D s = ApplyMatrix2D(ToPoint2D(shape[i]), view.ViewMatrix());
        if (i == 0)
          path.moveTo(s.X, s.Y);
        else
          path.lineTo(s.X, s.Y);
      }
      path.closeSubpath();
    }
    painter.fillPath(path, Qt::white);
  }
  for (int y = 0; y < height; ++y) {
    const QRgb* sim = reinterpret_cast<const QRgb*>(check.Simulation.constScanLine(y));
    const QRgb* ref = reinterpret_cast<const QRgb*>(filled.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      if (SameColour(sim[x], ColorYellow)) continue;
      const bool swept = SameColour(sim[x], ColorSilver) || SameColour(sim[x], ColorAqua);
      const bool shape = qRed(ref[x]) > 127;
      check.Swept += swept;
      check.Shapes += shape;
      check.Both += swept && shape;
    }
  }
  return check;
}

}  // namespace vorlan::test
