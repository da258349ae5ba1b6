// What the controller says, read line by line, and what the streamer sends in answer.

#include <gtest/gtest.h>

#include "machine/GrblProtocol.h"
#include "machine/GrblStreamer.h"

namespace vorlan {
namespace {

// Each case gives a raw line with its expected kind, code and text: the greeting is cut to its
// version, a feedback line loses its brackets, and a code that is not a number, an unknown status
// word or an empty line all give Other.
TEST(GrblProtocol, ReadsEveryKindOfLine) {
  struct TCase {
    const char* Line;
    TGrblMessageKind Kind;
    int Code;
    const char* Text;
  };
  const TCase cases[] = {
      {"ok", TGrblMessageKind::Ok, 0, "ok"},
      {"error:20", TGrblMessageKind::Error, 20, "error:20"},
      {"ALARM:3", TGrblMessageKind::Alarm, 3, "ALARM:3"},
      {"Grbl 1.1h ['$' for help]", TGrblMessageKind::Welcome, 0, "1.1h"},
      {"[MSG:'$H'|'$X' to unlock]", TGrblMessageKind::Feedback, 0, "MSG:'$H'|'$X' to unlock"},
      {"$110=500.000", TGrblMessageKind::Setting, 0, "$110=500.000"},
      {"error:x", TGrblMessageKind::Other, 0, "error:x"},
      {"Grbl is great", TGrblMessageKind::Other, 0, "Grbl is great"},
      {"<Nonsense|MPos:0,0,0>", TGrblMessageKind::Other, 0, "<Nonsense|MPos:0,0,0>"},
      {"", TGrblMessageKind::Other, 0, ""},
  };
  for (const TCase& c : cases) {
    const TGrblMessage m = ParseGrblLine(c.Line);
    EXPECT_EQ(m.Kind, c.Kind) << c.Line;
    EXPECT_EQ(m.Code, c.Code) << c.Line;
    EXPECT_EQ(m.Text, c.Text) << c.Line;
  }
}

TEST(GrblProtocol, ReadsStatusReportsAndWorksOutTheOtherPosition) {
  TGrblMessage m = ParseGrblLine(
      "<Hold:0|MPos:10.000,20.500,-3.000|Bf:15,128|FS:500,12000|Ov:100,50,110|"
      "WCO:1.000,2.000,-1.000|Pn:XZ|A:SF|Ln:42>");
  ASSERT_EQ(m.Kind, TGrblMessageKind::Status);
  const TGrblStatus& s = m.Status;
  EXPECT_EQ(s.State, TGrblState::Hold);
  EXPECT_EQ(GrblStateName(s.State), "Hold");
  EXPECT_EQ(s.SubState, 0);
  // The work position is the machine position minus WCO: 10−1=9, 20.5−2=18.5 and −3−(−1)=−2.
  ASSERT_TRUE(s.WorkPos);
  EXPECT_DOUBLE_EQ(s.WorkPos->X, 9);
  EXPECT_DOUBLE_EQ(s.WorkPos->Y, 18.5);
  EXPECT_DOUBLE_EQ(s.WorkPos->Z, -2);
  // FS carries feed then spindle, and Bf carries free planner blocks then free receive bytes.
  EXPECT_EQ(*s.Feed, 500);
  EXPECT_EQ(*s.Spindle, 12000);
  EXPECT_EQ(*s.PlannerFree, 15);
  EXPECT_EQ(*s.RxFree, 128);
  EXPECT_EQ(*s.LineNumber, 42);
  // Overrides are indexed in field order, so [1] is the second Ov value, 50.
  EXPECT_EQ((*s.Overrides)[1], 50);
  EXPECT_EQ(s.Pins, "XZ");
  EXPECT_EQ(s.Accessories, "SF");

  // Work position only, no offset: the machine position stays unknown. "F:" is the feed-only form.
  m = ParseGrblLine("<Run|WPos:1.5,2,3|F:300>");
  ASSERT_EQ(m.Kind, TGrblMessageKind::Status);
  EXPECT_FALSE(m.Status.MachinePos);
  EXPECT_DOUBLE_EQ(m.Status.WorkPos->Y, 2);
  EXPECT_EQ(*m.Status.Feed, 300);
  EXPECT_FALSE(m.Status.Spindle);
  // A broken field is left out, not taken as zero.
  m = ParseGrblLine("<Idle|MPos:1,2|Bf:x,1>");
  ASSERT_EQ(m.Kind, TGrblMessageKind::Status);
  EXPECT_FALSE(m.Status.MachinePos);
  EXPECT_FALSE(m.Status.RxFree);
}

TEST(GrblProtocol, NamesErrorsAndAlarmsInWords) {
  EXPECT_EQ(GrblErrorMeaning(20), "Unsupported or invalid g-code command found in block.");
  EXPECT_EQ(GrblErrorMeaning(22), "Feed rate has not yet been set or is undefined.");
  EXPECT_EQ(GrblAlarmMeaning(1).substr(0, 22), "Hard limit triggered. ");
  // Codes 18 and 19 have no text, and the fallback names the code, as it also does for error 0 and
  // alarm 10.
  EXPECT_NE(GrblErrorMeaning(18).find("does not list (code 18)"), std::string::npos);
  EXPECT_NE(GrblErrorMeaning(0).find("code 0"), std::string::npos);
  EXPECT_NE(GrblAlarmMeaning(10).find("code 10"), std::string::npos);
  // Every other error code from 1 to 38 has its own text.
  for (int code = 1; code <= 38; ++code)
    if (code != 18 && code != 19) {
      EXPECT_EQ(GrblErrorMeaning(code).find("does not list"), std::string::npos) << code;
    }
}

TEST(GrblStreamer, TakesCommentsSpacesAndEmptyLinesOut) {
  const auto lines = PrepareStreamLines("%\r\n(header)\nG0 X1 Y2 ; rapid\n\n  G1 X3 (cut) F100\r\nM30\n%\n;end");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Text, "G0X1Y2");
  EXPECT_EQ(lines[0].SourceLine, 3u);
  EXPECT_EQ(lines[1].Text, "G1X3F100");
  EXPECT_EQ(lines[1].SourceLine, 5u);
  EXPECT_EQ(lines[2].Text, "M30");
  EXPECT_EQ(lines[2].SourceLine, 6u);
}

// Each line is "G1X" followed by its index, padded with '0' to the given length and numbered from
// 1, so Numbered(10, 29) gives lines of 29 characters plus a newline, 30 bytes each.
std::vector<TStreamLine> Numbered(std::size_t count, std::size_t length) {
  std::vector<TStreamLine> lines;
  for (std::size_t i = 0; i < count; ++i) {
    std::string text = "G1X" + std::to_string(i);
    text.resize(length, '0');
    lines.push_back({text, i + 1});
  }
  return lines;
}

TEST(GrblStreamer, CountsCharactersAgainstTheReceiveBuffer) {
  // Lines of 30 bytes with their line end: four fit into 128 bytes, the fifth waits for an answer.
  TGrblStreamer s(Numbered(10, 29));
  EXPECT_TRUE(s.TakeToSend().empty()) << "nothing before the start";
  s.Start();
  // Four lines of 30 bytes make 120, which is within 128; a fifth would reach 150.
  EXPECT_EQ(s.TakeToSend().size(), 120u);
  EXPECT_EQ(s.InFlightBytes(), 120u);
  EXPECT_TRUE(s.TakeToSend().empty());
  // One ok frees the first line's 30 bytes, which room the fifth line takes.
  s.OnOk();
  EXPECT_EQ(s.TakeToSend().size(), 30u);
  s.Pause();
  // An ok during the pause still frees buffer space, but nothing is sent until Resume.
  s.OnOk();
  EXPECT_TRUE(s.TakeToSend().empty()) << "nothing while paused";
  s.Resume();
  EXPECT_EQ(s.TakeToSend().size(), 30u);
  while (s.State() == TStreamState::Running) {
    s.OnOk();
    s.TakeToSend();
  }
  EXPECT_EQ(s.State(), TStreamState::Finished);
  EXPECT_EQ(s.Answered(), 10u);
  EXPECT_EQ(s.InFlightBytes(), 0u);
  // An ok that arrives after all ten lines are answered matches no line and is only counted.
  s.OnOk();
  EXPECT_EQ(s.UnexpectedAnswers(), 1u);
}

TEST(GrblStreamer, SendResponseSendsOneLineAtATime) {
  // With a length of 5, indices 0 and 1 become "G1X00" and "G1X10"; the second waits for the first
  // one's ok.
  TGrblStreamer s(Numbered(3, 5), TStreamMode::SendResponse);
  s.Start();
  EXPECT_EQ(s.TakeToSend(), "G1X00\n");
  EXPECT_TRUE(s.TakeToSend().empty());
  s.OnOk();
  EXPECT_EQ(s.TakeToSend(), "G1X10\n");
}

TEST(GrblStreamer, AnErrorEndsTheStreamUnlessTheControllerOnlyChecks) {
  TGrblStreamer s(Numbered(6, 5));
  s.Start();
  s.TakeToSend();
  s.OnOk();
  s.OnError(22);
  EXPECT_EQ(s.State(), TStreamState::Failed);
  EXPECT_TRUE(s.TakeToSend().empty());
  ASSERT_EQ(s.Errors().size(), 1u);
  EXPECT_EQ(s.Errors()[0].SourceLine, 2u);
  EXPECT_EQ(s.FailureReason(), "line 2 (G1X10): error:22 Feed rate has not yet been set or is undefined.");

  TGrblStreamer check(Numbered(6, 5), TStreamMode::CharacterCounting, true);
  check.Start();
  check.TakeToSend();
  for (int i = 0; i < 6; ++i) i % 2 ? check.OnError(20) : check.OnOk();
  EXPECT_EQ(check.State(), TStreamState::Finished);
  ASSERT_EQ(check.Errors().size(), 3u);
  EXPECT_EQ(check.Errors()[2].SourceLine, 6u);
}

TEST(GrblStreamer, RefusesALineLongerThanTheBufferBeforeSendingAnything) {
  auto lines = Numbered(3, 5);
  // 128 characters plus the newline make 129 bytes, one more than the buffer, so Start fails
  // before any line goes out.
  lines[1].Text.assign(128, 'X');
  TGrblStreamer s(std::move(lines));
  s.Start();
  EXPECT_EQ(s.State(), TStreamState::Failed);
  EXPECT_TRUE(s.TakeToSend().empty());
  EXPECT_EQ(s.FailureReason(), "line 2 is longer than the controller's receive buffer (128 bytes)");
}

}  // namespace
}  // namespace vorlan
