// The HPGL writer, read back by a small plotter of the tests: it follows PU, PD, SP and LB and records
// where the pen drew.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "DxfTestSupport.h"
#include "files/DxfExport.h"
#include "files/HpglExport.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/VectFont.h"
#include "support/SampleDrawings.h"

namespace vorlan {
namespace {

struct TPlot {
  std::vector<std::vector<TPointXY>> Runs;  // pen-down runs in millimetres, each from where the pen went down
  std::set<int> Pens;
  int Labels = 0;
  TRect2D Extent{{1e300, 1e300, 1}, {-1e300, -1e300, 1}};
};

TPlot Plot(const std::string& text) {
  TPlot plot;
  TPointXY at{0, 0};
  bool down = false;
  auto mark = [&plot](const TPointXY& p) {
    plot.Extent.Corner1.X = std::min(plot.Extent.Corner1.X, p.X);
    plot.Extent.Corner1.Y = std::min(plot.Extent.Corner1.Y, p.Y);
    plot.Extent.Corner2.X = std::max(plot.Extent.Corner2.X, p.X);
    plot.Extent.Corner2.Y = std::max(plot.Extent.Corner2.Y, p.Y);
    plot.Runs.back().push_back(p);
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ';') {
      ++i;
      continue;
    }
    const std::string command = text.substr(i, 2);
    i += 2;
    if (command == "LB") {
      const std::size_t end = text.find('\x03', i);
      EXPECT_NE(end, std::string::npos);
      i = end + 1;
      ++plot.Labels;
      continue;
    }
    const std::size_t end = text.find(';', i);
    EXPECT_NE(end, std::string::npos) << command;
    const std::string args = text.substr(i, end - i);
    i = end + 1;
    std::vector<double> numbers;
    std::stringstream in(args);
    for (std::string part; std::getline(in, part, ',');)
      if (!part.empty()) numbers.push_back(std::stod(part));
    if (command == "SP") {
      if (!numbers.empty() && numbers[0] != 0) plot.Pens.insert(int(numbers[0]));
    } else if (command == "PU" || command == "PD") {
      const bool wasDown = down;
      down = command == "PD";
      if (down) {
        plot.Runs.emplace_back();
        mark(at);
      }
      for (std::size_t k = 0; k + 1 < numbers.size(); k += 2) {
        at = {numbers[k] / HpglUnitsPerMillimetre, numbers[k + 1] / HpglUnitsPerMillimetre};
        if (down) mark(at);
      }
      (void)wasDown;
    } else {
      EXPECT_TRUE(command == "IN" || command == "PA" || command == "DI" || command == "SI") << command;
    }
  }
  return plot;
}

TEST(HpglExport, EveryEntityPlotsOverTheDrawingsExtent) {
  TVectFontRegistry fonts;
  TFontRegistryScope scope(&fonts);
  fonts.RegisterFont(0, std::make_unique<TVectFont>());
  TQZCmp2D doc;
  test::FillEveryEntityDrawing(doc, fonts.FontAt(0));
  THpglReport report;
  const std::string hpgl = HpglExportText(doc, {}, &report);
  const TPlot plot = Plot(hpgl);
  EXPECT_EQ(plot.Labels, 1);
  EXPECT_EQ(report.Labels, 1u);
  EXPECT_EQ(plot.Pens, (std::set<int>{2, 3, 4})) << "layers 1 to 3";

  // The extent the drawing has when its outlines are read back as drawing objects (the vector text by
  // its strokes, not its box): the DXF of the same drawing, imported.
  auto run = test::ImportDxfText(DxfExportText(doc));
  ASSERT_TRUE(run->Complete);
  TRect2D expected{};
  run->Document.GetExtent(expected);
  const double unit = 1 / HpglUnitsPerMillimetre;
  EXPECT_NEAR(plot.Extent.Left(), expected.Left(), unit);
  EXPECT_NEAR(plot.Extent.Bottom(), expected.Bottom(), unit);
  EXPECT_NEAR(plot.Extent.Right(), expected.Right(), unit);
  EXPECT_NEAR(plot.Extent.Top(), expected.Top(), unit);
}

TEST(HpglExport, CurvesStayWithinTheTolerance) {
  struct TCase {
    double Tolerance;
    std::size_t MinMoves;
  };
  const TCase cases[] = {{1.0, 8}, {0.1, 20}, {0.01, 70}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tolerance);
    TQZCmp2D doc;
    doc.CurrentLayer = 9;
    doc.AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(100, 50), MakePoint2D(140, 50)));
    doc.AddObject(-1, std::make_unique<TEllipseOpen2D>(0, MakePoint2D(0, 0), MakePoint2D(80, 30), 0.5, 4));
    const TPlot plot = Plot(HpglExportText(doc, {c.Tolerance}));
    EXPECT_EQ(plot.Pens, (std::set<int>{2})) << "layer 9 draws with pen 2";
    ASSERT_EQ(plot.Runs.size(), 2u);
    const std::vector<TPointXY>& circle = plot.Runs[0];
    EXPECT_GE(circle.size(), c.MinMoves);
    EXPECT_LE(circle.size(), c.MinMoves * 3);
    EXPECT_NEAR(circle.front().X, circle.back().X, 1e-12);
    EXPECT_NEAR(circle.front().Y, circle.back().Y, 1e-12);
    // Every vertex on the circle (within half a plotter unit each way), and every chord's middle within
    // the tolerance of it.
    const double unit = 1 / HpglUnitsPerMillimetre;
    for (std::size_t k = 0; k + 1 < circle.size(); ++k) {
      const TPointXY a = circle[k], b = circle[k + 1];
      EXPECT_NEAR(std::hypot(a.X - 100, a.Y - 50), 40, unit);
      const double mid = std::hypot((a.X + b.X) / 2 - 100, (a.Y + b.Y) / 2 - 50);
      EXPECT_LE(40 - mid, c.Tolerance + unit);
    }
    // The elliptic arc runs from its start angle to its end angle.
    const std::vector<TPointXY>& arc = plot.Runs[1];
    EXPECT_NEAR(arc.front().X, 40 + 40 * std::cos(0.5), unit);
    EXPECT_NEAR(arc.front().Y, 15 + 15 * std::sin(0.5), unit);
    EXPECT_NEAR(arc.back().X, 40 + 40 * std::cos(4.0), unit);
    EXPECT_NEAR(arc.back().Y, 15 + 15 * std::sin(4.0), unit);
  }
}

}  // namespace
}  // namespace vorlan
