// Ramped and helical entries as a control reads them: a contour entered by ramps, a pocket entered by a
// helix and a hole bored by one, posted for LinuxCNC, read clean by its own interpreter, whose moves the
// simulation plays to the same points; no feed move below the top descends more steeply than the angle.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Rs274Run.h"
#include "geometry/Chains.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "nc/LeggeGCode.h"
#include "nc/ScriveGCode.h"
#include "nc/SimMove.h"
#include "nc/Simulatore2D.h"
#include "platform/Folders.h"

namespace vorlan {
namespace {

using test::TPiece;
using test::TPiecesByLine;

std::unique_ptr<TCatena> RectChain(double x0, double y0, double x1, double y1) {
  auto chain = std::make_unique<TCatena>();
  for (const TPointXY& p : {TPointXY{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}})
    AddVertex(*chain, StraightVertex(p));
  chain->Closed = true;
  chain->ID = 1;
  return chain;
}

struct TJob {
  std::string Name;
  std::uint8_t Kind;
  std::uint8_t Entry;
  std::int32_t DrillCycle = 0;
  std::uint8_t Expected;  // the entry every feature gets
};

TEST(EntryProgram, RampsAndHelicesReadCleanInLinuxCncAndPlayAsTheSimulation) {
  if (!std::filesystem::exists(test::Rs274)) GTEST_SKIP() << "LinuxCNC's rs274 is not installed";
  const double angle = 4;
  const TJob jobs[] = {{"ramped contour", OpKind::Contour, EntryKind::Ramp, 0, EntryKind::Ramp},
                       {"helical pocket", OpKind::Pocket, EntryKind::Helix, 0, EntryKind::Helix},
                       {"bored hole", OpKind::Drill, EntryKind::Plunge, DrillCycleHelicalBoring, EntryKind::Helix}};
  for (const TJob& job : jobs) {
    SCOPED_TRACE(job.Name);
    TOpManagerField op(job.Kind);
    TParametriOperazione& p = op.Params;
    p.Tool.ToolNumber = 1;
    p.Tool.Diameter = 6;
    p.Tool.FeedRate = 800;
    p.Tool.PlungeRate = 300;
    p.Tool.SpindleSpeed = 18000;
    p.TopStock = 0;
    p.DepthTotal = -3;
    p.PassCount = 2;
    p.PassDepth = 1.5;
    p.DepthIncrement = 1.5;
    p.ZRapid = 5;
    p.RoughCuts = 1;
    p.RampAngle = angle;
    SetEntry(p, job.Entry);
    if (job.Kind == OpKind::Drill) {
      p.DrillCycle = job.DrillCycle;
      auto holes = std::make_unique<TCatena>();
      TAVertice hole = StraightVertex({30, 20});
      SetPointChainDiameter(hole, 20);
      AddVertex(*holes, hole);
      AddVertex(*holes, StraightVertex({60, 20}));
      op.Chains.Add(std::move(holes));
    } else {
      p.CompSide = job.Kind == OpKind::Contour ? CompensationSide::Outside : CompensationSide::Inside;
      p.CompOffset = 3;
      p.Method = MethodZigZag;
      p.StepOverPercent = 40;
      p.FinishCuts = 1;
      op.Chains.Add(RectChain(0, 0, 50, 30));
    }
    TEntryNotes notes;
    ComputeToolpath(op, {}, &notes);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front().Kind, job.Expected) << notes.front().Reason;

    TScriveGCode writer;
    ASSERT_TRUE(writer.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, "LinuxCNC_mm"), 0.0001));
    writer.SetOutputFile("entry.ngc");
    ASSERT_EQ(writer.PostOne(op), TPostResult::Written);
    const std::vector<std::string> lines = writer.Lines();
    const std::string program = writer.ProgramText();
    const test::TInterpreted linuxcnc = test::Interpret(lines, program, false);
    ASSERT_EQ(linuxcnc.ExitCode, 0) << linuxcnc.Errors << "\n" << program;
    ASSERT_EQ(linuxcnc.Errors, "");

    // The control's moves, point by point, are the simulation's.
    const TPiecesByLine simulated = test::SimulateProgram(writer.Definition(), program).Pieces;
    ASSERT_EQ(simulated.size(), linuxcnc.Pieces.size());
    for (const auto& [line, want] : linuxcnc.Pieces) {
      const auto got = simulated.find(line);
      ASSERT_NE(got, simulated.end()) << lines[static_cast<std::size_t>(line)];
      ASSERT_EQ(got->second.size(), want.size()) << lines[static_cast<std::size_t>(line)];
      for (std::size_t i = 0; i < want.size(); ++i) {
        const TPiece& w = want[i];
        const TPiece& g = got->second[i];
        EXPECT_TRUE(w.Kind == g.Kind && std::fabs(w.X - g.X) <= 0.001 && std::fabs(w.Y - g.Y) <= 0.001 &&
                    std::fabs(w.Z - g.Z) <= 0.001 &&
                    (w.Kind != 'a' || (std::fabs(w.Cx - g.Cx) <= 0.001 && std::fabs(w.Cy - g.Cy) <= 0.001)))
            << lines[static_cast<std::size_t>(line)] << ": rs274 " << w << ", the simulation " << g;
      }
    }

    // Below the top, feed moves descend no steeper than the angle (the drilled hole's plunge aside);
    // the program says its helices as G2/G3 with Z.
    double x = 0, y = 0, z = 5;
    int helical = 0;
    for (const auto& [line, pieces] : linuxcnc.Pieces) {
      const bool drilled = lines[static_cast<std::size_t>(line)].find("G81") != std::string::npos;
      for (const TPiece& piece : pieces) {
        if (piece.Kind != 'r' && piece.Z < z - 1e-9 && piece.Z < 0 && !drilled) {
          // A straight or helical move descends evenly along its length in the plane.
          const double drop = z - piece.Z;
          const double plane = piece.Kind == 'a' ? std::sqrt(std::max(0.0, piece.Length * piece.Length - drop * drop))
                                                 : std::hypot(piece.X - x, piece.Y - y);
          EXPECT_LE(std::atan2(drop, plane) * 180 / Pi, angle + 0.1) << lines[static_cast<std::size_t>(line)];
        }
        if (piece.Kind == 'a' && std::fabs(piece.Z - z) > 1e-9) ++helical;
        x = piece.X;
        y = piece.Y;
        z = piece.Z;
      }
    }
    if (job.Expected == EntryKind::Helix) {
      EXPECT_GT(helical, 0);
    }
  }
}

}  // namespace
}  // namespace vorlan
