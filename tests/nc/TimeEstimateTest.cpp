// The estimated machining time: lengths over the programmed feeds (per minute or per turn of the
// spindle), rapids over the definition's rapid speed, cut without a feed kept apart, and the drilling
// cycles run as LinuxCNC runs them (the moves below are those rs274 gives for the same blocks).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "nc/LeggeGCode.h"
#include "nc/Simulatore2D.h"
#include "nc/TimeEstimate.h"
#include "support/NcTestSupport.h"

namespace vorlan {
namespace {

TSimCounts Estimate(const std::vector<std::string>& lines,
                    const std::string& ini = "[Feed]\nRapidFeedrate=1000\n[ArcDef]\nArcCenter=2\n") {
  TPostProcessor definition;
  test::LoadDefinition(definition, ini);
  return EstimateProgram(definition, lines, 0.0001);
}

TEST(TimeEstimate, LengthsOverTheirFeeds) {
  const TSimCounts c = Estimate({"G21 G90", "G0 X0 Y0 Z5", "G1 Z-1 F100", "G1 X10 F200", "G2 X20 Y0 I5 J0", "G0 Z5"});
  EXPECT_NEAR(c.RapidMinutes, (5 + 6) / 1000.0, 1e-12);
  EXPECT_NEAR(c.FeedMinutes, 6 / 100.0 + 10 / 200.0 + 5 * std::numbers::pi / 200, 1e-12);
  EXPECT_NEAR(c.Minutes(), c.RapidMinutes + c.FeedMinutes, 1e-15);
  EXPECT_EQ(c.UntimedLength, 0);
  EXPECT_EQ(FormatDuration(c.Minutes()), "0:00:12");

  // Per turn: 0.1 a turn at 1000 turns a minute; back per minute afterwards.
  const TSimCounts turn = Estimate({"S1000 M3", "G95 G1 X20 F0.1", "G94 X30 F50"});
  EXPECT_NEAR(turn.FeedMinutes, 20 / 100.0 + 10 / 50.0, 1e-12);
  // A cut before any feed, and rapids of a definition without a rapid speed, are not timed.
  const TSimCounts untimed = Estimate({"G1 X10", "G0 X20"}, "[Feed]\nRapidFeedrate=0\n");
  EXPECT_EQ(untimed.Minutes(), 0);
  EXPECT_DOUBLE_EQ(untimed.UntimedLength, 20);
}

TEST(TimeEstimate, DrillingCyclesRunAsLinuxCncRunsThem) {
  struct TCase {
    const char* Name;
    TSimMove Hole;
    std::vector<std::pair<char, double>> Moves;  // r rapid or f feed, to Z (the first one also moves across)
  };
  auto hole = [](std::int32_t cycle, double fromZ, double r, double bottom, double peck, bool old, bool inch) {
    TSimMove m;
    m.Kind = TSimMoveKind::Hole;
    m.From = {0, 0};
    m.To = {10, 10};
    m.FromZ = m.StartZ = fromZ;
    m.CycleZ = r;
    m.ToZ = bottom;
    m.Cycle = cycle;
    m.Peck = peck;
    m.RetractToStart = old;
    m.Inch = inch;
    m.Feed = 100;
    return m;
  };
  const TCase cases[] = {
      {"G81 G99 from above", hole(81, 5, 2, -4, 0, false, false), {{'r', 5}, {'r', 2}, {'f', -4}, {'r', 2}}},
      {"G81 G98 from above", hole(81, 5, 2, -4, 0, true, false), {{'r', 5}, {'r', 2}, {'f', -4}, {'r', 5}}},
      {"G81 from below the rapid plane",
       hole(81, -1, 2, -4, 0, false, false),
       {{'r', 2}, {'r', 2}, {'f', -4}, {'r', 2}}},
      {"G83 G98, Q1",
       hole(83, 5, 2, -4, 1, true, false),
       {{'r', 5},
        {'r', 2},
        {'f', 1},
        {'r', 2},
        {'r', 1.254},
        {'f', 0},
        {'r', 2},
        {'r', 0.254},
        {'f', -1},
        {'r', 2},
        {'r', -0.746},
        {'f', -2},
        {'r', 2},
        {'r', -1.746},
        {'f', -3},
        {'r', 2},
        {'r', -2.746},
        {'f', -4},
        {'r', 5}}},
      {"G83 G99 from below, Q2.5",
       hole(83, -1, 2, -4, 2.5, false, false),
       {{'r', 2},
        {'r', 2},
        {'f', -0.5},
        {'r', 2},
        {'r', -0.246},
        {'f', -3},
        {'r', 2},
        {'r', -2.746},
        {'f', -4},
        {'r', 2}}},
      {"G83 in inches",
       hole(83, 0.5, 0.1, -0.2, 0.1, false, true),
       {{'r', 0.5},
        {'r', 0.1},
        {'f', 0},
        {'r', 0.1},
        {'r', 0.01},
        {'f', -0.1},
        {'r', 0.1},
        {'r', -0.09},
        {'f', -0.2},
        {'r', 0.1}}},
      {"G84 feeds out", hole(84, 5, 5, -4, 0, true, false), {{'r', 5}, {'f', -4}, {'f', 5}}},
      // More pecks than any program means: one feed, not millions of moves.
      {"G83 with a hostile Q", hole(83, 5, 2, -4, 1e-9, false, false), {{'r', 5}, {'r', 2}, {'f', -4}, {'r', 2}}},
  };
  std::vector<TSimSegment> segments;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SimMoveSegments(c.Hole, segments);
    // Moves of no length are left out, as the comparison with rs274 leaves them out.
    std::vector<std::pair<char, double>> got;
    TPointXY at = c.Hole.From;
    double z = c.Hole.FromZ;
    for (const TSimSegment& s : segments) {
      if (std::fabs(s.End.X - at.X) + std::fabs(s.End.Y - at.Y) + std::fabs(s.EndZ - z) > 1e-12)
        got.push_back({s.Rapid ? 'r' : 'f', s.EndZ});
      EXPECT_EQ(s.Feed, s.Rapid ? 0 : 100);
      at = s.End;
      z = s.EndZ;
    }
    // The first move goes across at its height, all others stay over the hole.
    ASSERT_EQ(got.size(), c.Moves.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, c.Moves[i].first) << i;
      EXPECT_NEAR(got[i].second, c.Moves[i].second, 1e-9) << i;
    }
  }
  // After a hole the tool is at its retract height, not at the hole's depth.
  const TSimCounts counts = Estimate({"G0 X0 Y0 Z5", "G98 G81 X10 Y0 Z-5 R1 F100", "X20", "G80", "G0 Z5"});
  EXPECT_NEAR(counts.FeedMinutes, 2 * 6 / 100.0, 1e-12);
  EXPECT_NEAR(counts.RapidMinutes, (5 + 10 + 4 + 10 + 10 + 4 + 10) / 1000.0, 1e-12);
}

TEST(TimeEstimate, TheReaderKeepsTheModesTheTimeDependsOn) {
  TLeggeGCode reader;
  reader.ParseLine("G20 G95 G98 S1200 M3");
  EXPECT_TRUE(reader.State().Inch);
  EXPECT_TRUE(reader.State().FeedPerTurn);
  EXPECT_TRUE(reader.State().RetractToStart);
  EXPECT_EQ(reader.State().SpindleSpeed, 1200);
  reader.ParseLine("G83 X1 Y1 Z-1 R1 Q0.25 F0.01");
  EXPECT_EQ(reader.State().Peck, 0.25);
  EXPECT_DOUBLE_EQ(reader.State().FeedPerMinute(), 12);
  reader.ParseLine("G21 G94.1 G99");  // G94.1 is another code
  EXPECT_FALSE(reader.State().Inch);
  EXPECT_TRUE(reader.State().FeedPerTurn);
  EXPECT_FALSE(reader.State().RetractToStart);
  reader.ResetState();
  EXPECT_FALSE(reader.State().FeedPerTurn);
  EXPECT_EQ(reader.State().SpindleSpeed, 0);

  // The conversational dialect gives its feed with the block; FMAX is no feed.
  TLeggeGCode hei;
  test::LoadDefinition(hei, "[Default]\nDialect=HEI\n[Feed]\nRapid=FMAX\n");
  hei.ParseLine("5 L Z-1.500 F300");
  EXPECT_EQ(hei.State().Feed, 300);
  hei.ParseLine("6 L X+10.000 FMAX");
  EXPECT_EQ(hei.State().Feed, 300);
}

TEST(TimeEstimate, TheTimeTakenByTheEndOfEachLine) {
  TPostProcessor definition;
  test::LoadDefinition(definition, "[Feed]\nRapidFeedrate=1000\n");
  // CR LF and LF lines, a comment and an empty line: one element for each line, the last one included.
  const std::string text = "G21 G90\r\n(a contour)\nG0 X0 Y0 Z5\r\nG1 Z-1 F100\nG1 X10 F200\n\nG0 Z5\n";
  const std::vector<double> minutes = EstimateLineMinutes(definition, text, 0.0001);
  const double rapid = 5 / 1000.0, plunge = 6 / 100.0, cut = 10 / 200.0, up = 6 / 1000.0;
  const std::vector<double> expected = {
      0, 0, rapid, rapid + plunge, rapid + plunge + cut, rapid + plunge + cut, rapid + plunge + cut + up};
  ASSERT_EQ(minutes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(minutes[i], expected[i], 1e-12) << "line " << i + 1;
  EXPECT_DOUBLE_EQ(minutes.back(), EstimateProgramText(definition, text, 0.0001).Minutes());
  EXPECT_TRUE(EstimateLineMinutes(definition, "", 0.0001).empty());
}

TEST(TimeEstimate, Durations) {
  EXPECT_EQ(FormatDuration(0), "0:00:00");
  EXPECT_EQ(FormatDuration(61.5), "1:01:30");
  EXPECT_EQ(FormatDuration(59.999), "1:00:00");
  EXPECT_EQ(FormatDuration(-1), "0:00:00");
  EXPECT_EQ(FormatDuration(600 * 60), "600:00:00");
}

}  // namespace
}  // namespace vorlan
