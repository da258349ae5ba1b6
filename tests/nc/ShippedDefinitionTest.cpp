// Every shipped definition of ISO words is proven against the interpreter that runs its programs: the
// job of SmallMachineJob.h (a contour with arcs, a pocket, a drilling with every cycle the definition
// writes and two tool changes) is posted and read by LinuxCNC's rs274, which must take it without an
// error and whose canonical moves (end points, arc centres and directions, feeds) must equal the
// simulator's, line by line; the time the simulation estimates must lie within 5 % of the time of those
// moves at their feeds. The GRBL definitions also pass GRBL 1.1's word table line by line, and a cycle
// a definition refuses stops the posting with its reason. Ramps and helices (paths that move in Z) read
// the same in rs274 and in the simulation, and the 3D view draws each helix on its circle.
//
// rs274 comes with Debian's linuxcnc-uspace, which scripts/setup installs; without it these tests skip.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "nc/GrblWords.h"
#include "Rs274Run.h"
#include "SmallMachineJob.h"
#include "nc/LeggeGCode.h"
#include "nc/ScriveGCode.h"
#include "nc/SimPath3D.h"
#include "nc/Simulatore2D.h"
#include "nc/TimeEstimate.h"
#include "platform/Process.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using test::ArcLength;
using test::Interpret;
using test::Rs274;
using test::TInterpreted;
using test::TPiece;
using test::TPiecesByLine;
using test::TSimulated;

struct TPosted {
  std::string Program;  // CR LF lines, as saved
  std::vector<std::string> Lines;
};

// The time of pieces: feed lengths over their feeds, rapid lengths over the definition's rapid speed.
double Minutes(const TPiecesByLine& pieces, double rapidFeedrate) {
  double minutes = 0;
  for (const auto& [line, list] : pieces)
    for (const TPiece& p : list) minutes += p.Length / (p.Kind == 'r' ? rapidFeedrate : p.Feed);
  return minutes;
}

void ExpectSameMoves(const TPiecesByLine& expected, const TPiecesByLine& actual, const std::vector<std::string>& lines,
                     double tol) {
  std::map<int, bool> all;
  for (const auto& [line, list] : expected) all[line] = true;
  for (const auto& [line, list] : actual) all[line] = true;
  int reported = 0;
  for (const auto& [line, unused] : all) {
    const auto e = expected.find(line);
    const auto a = actual.find(line);
    const std::vector<TPiece> none;
    const std::vector<TPiece>& want = e == expected.end() ? none : e->second;
    const std::vector<TPiece>& got = a == actual.end() ? none : a->second;
    const std::string where = "line " + std::to_string(line + 1) + ": " + lines[static_cast<std::size_t>(line)];
    if (want.size() != got.size()) {
      ADD_FAILURE() << where << ": rs274 makes " << want.size() << " moves, the simulation " << got.size();
      if (++reported > 10) return;
      continue;
    }
    for (std::size_t i = 0; i < want.size(); ++i) {
      const TPiece& w = want[i];
      const TPiece& g = got[i];
      const bool same = w.Kind == g.Kind && std::fabs(w.X - g.X) <= tol && std::fabs(w.Y - g.Y) <= tol &&
                        std::fabs(w.Z - g.Z) <= tol &&
                        (w.Kind != 'a' || (std::fabs(w.Cx - g.Cx) <= tol && std::fabs(w.Cy - g.Cy) <= tol &&
                                           w.Rotation == g.Rotation)) &&
                        (w.Kind == 'r' || std::fabs(w.Feed - g.Feed) <= 1e-6 * std::max(1.0, w.Feed));
      if (!same) {
        ADD_FAILURE() << where << ", move " << i + 1 << ": rs274 " << w << ", the simulation " << g;
        if (++reported > 10) return;
      }
    }
  }
}

struct TCompared {
  TSimulated Simulation;
  double LinuxCncMinutes = 0;  // the time rs274's moves take at their feeds
};

// The posted program read by rs274 without a complaint and played by the simulation, move for move the
// same; both are returned for the caller's own checks.
TCompared ExpectReadAsSimulated(const TScriveGCode& writer, bool inch) {
  const std::string program = writer.ProgramText();
  const std::vector<std::string> lines = writer.Lines();
  const TInterpreted linuxcnc = Interpret(lines, program, inch);
  EXPECT_EQ(linuxcnc.ExitCode, 0) << linuxcnc.Errors << "\n" << program;
  EXPECT_TRUE(linuxcnc.Errors.empty()) << linuxcnc.Errors;
  TCompared compared{test::SimulateProgram(writer.Definition(), program),
                     Minutes(linuxcnc.Pieces, writer.Definition().RapidFeedrate)};
  ExpectSameMoves(linuxcnc.Pieces, compared.Simulation.Pieces, lines, inch ? 0.0001 : 0.001);
  return compared;
}

void ExpectGrblTakes(const TScriveGCode& writer) {
  const std::vector<std::string> lines = writer.Lines();
  for (const TGrblRefusal& r : CheckGrblProgram(writer.ProgramText()))
    ADD_FAILURE() << "GRBL refuses line " << r.Line << " (" << lines[static_cast<std::size_t>(r.Line - 1)]
                  << "): " << r.Reason;
}

std::vector<std::string> IsoDefinitions() {
  std::vector<std::string> names;
  for (const std::string& name : ListPostNames(PostFolder(VORLAN_PROGRAM_DIR))) {
    TPostProcessor definition;
    definition.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, name), 0.0001);
    if (definition.DialectCode == PostDialect::Iso) names.push_back(name);
  }
  return names;
}

class ShippedIsoDefinition : public testing::TestWithParam<std::string> {};

TEST(ShippedIsoDefinition, TheSmallMachineDefinitionsAreAmongThem) {
  const std::vector<std::string> names = IsoDefinitions();
  for (const char* name : SmallMachinePosts)
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_NE(std::find(names.begin(), names.end(), "Fanuc_mm"), names.end());
}

TEST_P(ShippedIsoDefinition, PostsWhatLinuxCncReadsAsTheSimulationPlaysIt) {
  if (!fs::exists(Rs274)) GTEST_SKIP() << "LinuxCNC's rs274 is not installed (scripts/setup installs linuxcnc-uspace)";
  const std::string name = GetParam();
  TScriveGCode writer;
  ASSERT_TRUE(writer.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, name), 0.0001));
  const bool grbl = name.rfind("GRBL", 0) == 0;
  const bool inch = name.find("inch") != std::string::npos;
  int posted = 0;
  bool postedWithoutDrilling = false;
  for (const std::int32_t cycle : {NcCycle::SimpleDrilling, NcCycle::PeckDrilling, NcCycle::Tapping}) {
    SCOPED_TRACE(name + " with drilling cycle " + std::to_string(cycle));
    TGestioneID ids;
    TOpManager ops(ids);
    test::AddSmallMachineJob(ops, cycle, writer.Definition().PowerMax);
    writer.SetOutputFile("job." + writer.Definition().FileExtension);
    const std::string& refused = writer.Definition().CycleRefused[static_cast<std::size_t>(cycle - NcCycle::CycleBase)];
    if (!refused.empty()) {
      // Refused with the definition's reason, and the job without the drilling posts.
      try {
        writer.PostList(ops);
        ADD_FAILURE() << "the refused cycle was posted";
      } catch (const ENcWriteError& e) {
        EXPECT_NE(std::string(e.what()).find(refused), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Operation 3"), std::string::npos) << e.what();
      }
      ops.DeleteOperation(2);
      if (postedWithoutDrilling) continue;
      postedWithoutDrilling = true;
    }
    ASSERT_EQ(writer.PostList(ops), TPostResult::Written);
    ++posted;
    const std::vector<std::string> lines = writer.Lines();
    const auto [simulation, expected] = ExpectReadAsSimulated(writer, inch);
    if (HasFailure()) return;

    const double estimated = EstimateProgram(writer.Definition(), lines, 0.0001).Minutes();
    EXPECT_NEAR(estimated, expected, 0.05 * expected)
        << FormatDuration(estimated) << " for " << FormatDuration(expected);
    EXPECT_EQ(simulation.Counts.UntimedLength, 0);
    EXPECT_NEAR(simulation.Counts.Minutes(), estimated, 1e-9);
    if (grbl) ExpectGrblTakes(writer);
    // The tool changes are in the program.
    std::size_t changes = 0;
    for (const std::string& line : lines) changes += line.find("(FLAT END MILL 4)") != std::string::npos;
    EXPECT_EQ(changes, 1u);
  }
  EXPECT_GE(posted, 1);
}

// Where a helix of the simulation is drawn in 3D: every node on the circle of the move, at the height
// that falls linearly with the angle swept.
void ExpectNodesOnTheHelix(const TSimMove& move) {
  TSimPath3D path;
  path.AddMove(move);
  const TPointXY c = move.Centre;
  const double radius = std::hypot(move.From.X - c.X, move.From.Y - c.Y);
  const double sweep = SimArcSweep(move.From, move.To, c, move.ArcKind);
  const double a0 = std::atan2(move.From.Y - c.Y, move.From.X - c.X);
  for (std::size_t k = 1; k < path.Count(); ++k) {
    const TPathNode3D& node = path.Nodes()[k];
    EXPECT_NEAR(std::hypot(node.X - c.X, node.Y - c.Y), radius, 0.001);
    double swept = (std::atan2(node.Y - c.Y, node.X - c.X) - a0) * (move.ArcKind > 0 ? 1 : -1);
    while (swept < -1e-6) swept += 2 * std::numbers::pi;
    if (k + 1 == path.Count()) swept = sweep;  // the end of a whole turn is its start again
    EXPECT_NEAR(node.Z, move.FromZ + (move.ToZ - move.FromZ) * swept / sweep, 0.001) << "node " << k;
  }
}

TEST_P(ShippedIsoDefinition, RampsAndHelicesReadInLinuxCncAsTheSimulationPlaysThem) {
  if (!fs::exists(Rs274)) GTEST_SKIP() << "LinuxCNC's rs274 is not installed (scripts/setup installs linuxcnc-uspace)";
  const std::string name = GetParam();
  TScriveGCode writer;
  ASSERT_TRUE(writer.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, name), 0.0001));
  if (writer.Definition().OmitZ) GTEST_SKIP() << "a definition without Z posts the paths flat";
  const bool inch = name.find("inch") != std::string::npos;
  TGestioneID ids;
  TOpManager ops(ids);
  test::AddRampedJob(ops, writer.Definition().PowerMax);
  writer.SetOutputFile("ramps." + writer.Definition().FileExtension);
  ASSERT_EQ(writer.PostList(ops), TPostResult::Written);
  const TSimulated simulation = ExpectReadAsSimulated(writer, inch).Simulation;
  if (HasFailure()) return;
  // The ramp is one feed move in X and Z; the six arcs that descend are helices.
  int ramps = 0, helices = 0;
  for (const TSimMove& move : simulation.Moves) {
    if (move.FromZ == move.ToZ) continue;
    if (move.Kind == TSimMoveKind::Feed && (move.From.X != move.To.X || move.From.Y != move.To.Y)) ++ramps;
    if (move.Kind != TSimMoveKind::Arc) continue;
    ++helices;
    ExpectNodesOnTheHelix(move);
  }
  EXPECT_EQ(ramps, 1);
  EXPECT_EQ(helices, 6);
  if (name.rfind("GRBL", 0) == 0) ExpectGrblTakes(writer);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedIsoDefinition, testing::ValuesIn(IsoDefinitions()),
                         [](const testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace
}  // namespace vorlan
