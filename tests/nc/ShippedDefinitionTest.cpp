// Every shipped definition of ISO words is proven against the interpreter that runs its programs: the
// job of SmallMachineJob.h (a contour with arcs, a pocket, a drilling with every cycle the definition
// writes and two tool changes) is posted and read by LinuxCNC's rs274, which must take it without an
// error and whose canonical moves (end points, arc centres and directions, feeds) must equal the
// simulator's, line by line; the time the simulation estimates must lie within 5 % of the time of those
// moves at their feeds. The GRBL definitions also pass GRBL 1.1's word table line by line, and a cycle
// a definition refuses stops the posting with its reason.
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

#include "GrblWords.h"
#include "SmallMachineJob.h"
#include "nc/LeggeGCode.h"
#include "nc/ScriveGCode.h"
#include "nc/Simulatore2D.h"
#include "nc/TimeEstimate.h"
#include "platform/Process.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

constexpr const char* Rs274 = "/usr/bin/rs274";

// One straight or circular move of a program line.
struct TPiece {
  char Kind = 'r';  // r rapid, f feed, a arc
  double X = 0, Y = 0, Z = 0;
  double Cx = 0, Cy = 0;
  int Rotation = 0;  // 1 counter-clockwise, -1 clockwise
  double Feed = 0;   // units per minute
  double Length = 0;
};

std::ostream& operator<<(std::ostream& out, const TPiece& p) {
  out << p.Kind << " to (" << p.X << ", " << p.Y << ", " << p.Z << ")";
  if (p.Kind == 'a') out << " about (" << p.Cx << ", " << p.Cy << ") turning " << p.Rotation;
  if (p.Kind != 'r') out << " at F" << p.Feed;
  return out;
}

double ArcLength(double x0, double y0, double z0, const TPiece& p) {
  const double a0 = std::atan2(y0 - p.Cy, x0 - p.Cx);
  const double a1 = std::atan2(p.Y - p.Cy, p.X - p.Cx);
  double sweep = p.Rotation > 0 ? a1 - a0 : a0 - a1;
  while (sweep <= 1e-12) sweep += 2 * std::numbers::pi;
  const double along = std::hypot(x0 - p.Cx, y0 - p.Cy) * sweep;
  return std::hypot(along, p.Z - z0);
}

// The pieces of each program line (by its 0-based index); pieces of no length are left out.
using TPiecesByLine = std::map<int, std::vector<TPiece>>;

struct TPosted {
  std::string Program;  // CR LF lines, as saved
  std::vector<std::string> Lines;
};

struct TInterpreted {
  int ExitCode = -1;
  std::string Errors;
  TPiecesByLine Pieces;
  double RapidLength = 0;
};

// A copy of the program whose lines each carry their number, so that rs274's output names the line of
// every move. Lines that already have a number keep it, and lines that cannot take one (the program's
// "%", its O number, comments) make no moves.
std::string NumberedCopy(const std::vector<std::string>& lines, std::map<std::string, int>& lineOfNumber) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    const std::size_t first = line.find_first_not_of(' ');
    const char c = first == std::string::npos ? '\0' : line[first];
    if (c == 'N' && first + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[first + 1]))) {
      std::size_t end = first + 1;
      while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
      lineOfNumber[line.substr(first + 1, end - first - 1)] = static_cast<int>(i);
    } else if (c != '\0' && c != '%' && c != 'O' && c != '(') {
      const std::string number = std::to_string(20000 + i);
      lineOfNumber[number] = static_cast<int>(i);
      line = "N" + number + " " + line;
    }
    text += line + "\n";
  }
  return text;
}

std::vector<double> Arguments(const std::string& text) {
  std::vector<double> values;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) values.push_back(std::stod(item));
  return values;
}

// The machine's reference point in Z (where G28 goes) is put at the job's feed plane, 5, which rs274
// takes in inches.
int RunRs274(const test::TTempDir& dir, const std::string& program, bool inch, std::string& out, std::string& err) {
  WriteFileAtomically(dir.File("program.ngc"), program);
  std::ostringstream home;
  home.precision(17);
  home << "5163 " << (inch ? 5 : 5 / 25.4) << "\n";
  WriteFileAtomically(dir.File("home.var"), home.str());
  // Tools 1 to 9 with no length, so that positions after G43 are the program's own.
  std::string table;
  for (int t = 1; t <= 9; ++t) table += "T" + std::to_string(t) + " P" + std::to_string(t) + " Z0 D1 ;\n";
  WriteFileAtomically(dir.File("tools.tbl"), table);
  TSystemProcessRunner runner;
  TProcessOptions options;
  options.StdoutFile = dir.File("out.txt");
  options.StderrFile = dir.File("err.txt");
  auto process = runner.Start(
      Rs274, {"-t", dir.File("tools.tbl"), "-v", dir.File("home.var"), "-g", dir.File("program.ngc")}, options);
  if (!process->Wait(std::chrono::seconds(60))) {
    process->Kill();
    return -1;
  }
  out = ReadWholeFile(dir.File("out.txt"));
  err = ReadWholeFile(dir.File("err.txt"));
  // rs274 says it is "executing" on its error stream; what follows there are its errors.
  if (err.rfind("executing\n", 0) == 0) err.erase(0, 10);
  return process->ExitCode();
}

// rs274's canonical moves of the program, by line; lines that return to the reference point (G28) are
// left out, since where that is belongs to the machine and the simulation does not know it.
TInterpreted Interpret(const std::vector<std::string>& lines, const std::string& program, bool inch) {
  TInterpreted result;
  test::TTempDir dir;
  std::string out, err;
  // The program as posted must pass as it is.
  result.ExitCode = RunRs274(dir, program, inch, out, err);
  result.Errors = err;
  if (result.ExitCode != 0) result.Errors += out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
  if (result.ExitCode != 0 || !err.empty()) return result;

  std::map<std::string, int> lineOfNumber;
  const int numberedExit = RunRs274(dir, NumberedCopy(lines, lineOfNumber), inch, out, err);
  if (numberedExit != 0) {
    result.ExitCode = numberedExit;
    result.Errors = "the numbered copy: " + err + out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    return result;
  }
  static const std::regex call(R"(^\s*\d+\s+N(\d+|\.+)\s*([A-Z_]+)\((.*)\)\s*$)");
  double x = 0, y = 0, z = 0, rate = 0, spindle = 0;
  bool perTurn = false;
  std::istringstream in(out);
  std::string text;
  while (std::getline(in, text)) {
    std::smatch m;
    if (!std::regex_match(text, m, call)) continue;
    const std::string name = m[2];
    if (name == "SET_FEED_RATE") {
      rate = std::stod(m[3]);
      continue;
    }
    if (name == "SET_FEED_MODE") {
      perTurn = Arguments(m[3]).at(1) != 0;
      continue;
    }
    if (name == "SET_SPINDLE_SPEED") {
      spindle = Arguments(m[3]).at(1);
      continue;
    }
    if (name != "STRAIGHT_TRAVERSE" && name != "STRAIGHT_FEED" && name != "ARC_FEED") continue;
    const std::vector<double> a = Arguments(m[3]);
    TPiece p;
    if (name == "ARC_FEED") {
      p.Kind = 'a';
      p.X = a.at(0);
      p.Y = a.at(1);
      p.Cx = a.at(2);
      p.Cy = a.at(3);
      p.Rotation = a.at(4) > 0 ? 1 : -1;
      p.Z = a.at(5);
      p.Length = ArcLength(x, y, z, p);
    } else {
      p.Kind = name == "STRAIGHT_TRAVERSE" ? 'r' : 'f';
      p.X = a.at(0);
      p.Y = a.at(1);
      p.Z = a.at(2);
      p.Length = std::sqrt((p.X - x) * (p.X - x) + (p.Y - y) * (p.Y - y) + (p.Z - z) * (p.Z - z));
    }
    if (p.Kind != 'r') p.Feed = perTurn ? rate * spindle : rate;
    x = p.X;
    y = p.Y;
    z = p.Z;
    if (p.Length < 1e-9) continue;
    const auto line = lineOfNumber.find(m[1]);
    if (line == lineOfNumber.end()) {
      result.Errors += "a move of no numbered line: " + text + "\n";
      continue;
    }
    if (lines[static_cast<std::size_t>(line->second)].find("G28") != std::string::npos) continue;
    result.Pieces[line->second].push_back(p);
  }
  return result;
}

struct TSimulated {
  TPiecesByLine Pieces;
  TSimCounts Counts;
};

TSimulated Simulate(const TPostProcessor& definition, const std::string& program) {
  TSimulated result;
  TLeggeGCode reader;
  static_cast<TPostProcessor&>(reader) = definition;
  TSimulatore2D sim(reader);
  sim.StartSession(0);
  std::vector<TSimSegment> segments;
  sim.OnMove = [&](const TSimMove& move) {
    SimMoveSegments(move, segments);
    double x = move.From.X, y = move.From.Y, z = move.FromZ;
    for (const TSimSegment& s : segments) {
      TPiece p;
      p.Kind = s.Arc ? 'a' : s.Rapid ? 'r' : 'f';
      p.X = s.End.X;
      p.Y = s.End.Y;
      p.Z = s.EndZ;
      p.Feed = s.Feed;
      if (s.Arc) {
        p.Cx = s.Centre.X;
        p.Cy = s.Centre.Y;
        p.Rotation = s.ArcKind;
        p.Length = ArcLength(x, y, z, p);
      } else {
        p.Length = std::sqrt((p.X - x) * (p.X - x) + (p.Y - y) * (p.Y - y) + (p.Z - z) * (p.Z - z));
      }
      x = p.X;
      y = p.Y;
      z = p.Z;
      if (p.Length >= 1e-9) result.Pieces[move.Line].push_back(p);
    }
  };
  sim.PlayText(program);
  result.Counts = sim.Counts;
  return result;
}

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
    test::AddSmallMachineJob(ops, cycle, writer.PowerMax);
    writer.OutputFile = "job." + writer.FileExtension;
    const std::string& refused = writer.CycleRefused[static_cast<std::size_t>(cycle - NcCycle::CycleBase)];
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
    const std::string program = writer.ProgramText();
    const std::vector<std::string> lines = writer.Lines;

    const TInterpreted linuxcnc = Interpret(lines, program, inch);
    ASSERT_EQ(linuxcnc.ExitCode, 0) << linuxcnc.Errors << "\n" << program;
    ASSERT_TRUE(linuxcnc.Errors.empty()) << linuxcnc.Errors;
    const TSimulated simulation = Simulate(writer, program);
    ExpectSameMoves(linuxcnc.Pieces, simulation.Pieces, lines, inch ? 0.0001 : 0.001);

    const double expected = Minutes(linuxcnc.Pieces, writer.RapidFeedrate);
    const double estimated = EstimateProgram(writer, lines, 0.0001).Minutes();
    EXPECT_NEAR(estimated, expected, 0.05 * expected)
        << FormatDuration(estimated) << " for " << FormatDuration(expected);
    EXPECT_EQ(simulation.Counts.UntimedLength, 0);
    EXPECT_NEAR(simulation.Counts.Minutes(), estimated, 1e-9);

    if (grbl) {
      for (const test::TGrblRefusal& r : test::CheckGrblProgram(program))
        ADD_FAILURE() << "GRBL refuses line " << r.Line << " (" << lines[static_cast<std::size_t>(r.Line - 1)]
                      << "): " << r.Reason;
    }
    // The tool changes are in the program.
    std::size_t changes = 0;
    for (const std::string& line : lines) changes += line.find("(FLAT END MILL 4)") != std::string::npos;
    EXPECT_EQ(changes, 1u);
  }
  EXPECT_GE(posted, 1);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedIsoDefinition, testing::ValuesIn(IsoDefinitions()),
                         [](const testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace
}  // namespace vorlan
