// The G-code reader line by line: the words of each dialect, modal motion, comments, tool information,
// incremental mode, and the words of other systems, which are reported and skipped.

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "nc/LeggeGCode.h"
#include "support/NcTestSupport.h"

namespace vorlan {
namespace {

struct TReadCase {
  const char* Line;
  bool Read;
  int Motion;
  double X, Y, Z;
  std::uint8_t Kind;
};

// Lines read in turn by one reader with the default definition: each row sees the state the rows
// before it left.
TEST(LeggeGCode, IsoLinesInTurn) {
  TLeggeGCode reader;
  const std::vector<TReadCase> cases{
      {"G1 X10 Y-5.5", true, 1, 10, -5.5, 0, ReadResult::Values},
      {"X20", true, 1, 20, -5.5, 0, ReadResult::Values},                 // motion and Y are modal
      {"G0 X1 (back to X99)", true, 0, 1, -5.5, 0, ReadResult::Values},  // the comment is cut first
      {"N10 G28 X0", false, 0, 1, -5.5, 0, ReadResult::Nothing},         // nothing after G28 is read
      {"G17 G90 G1 X1", true, 1, 1, -5.5, 0, ReadResult::Values},        // 17 and 90 are ignored
      {"X+5", false, 1, 1, -5.5, 0, ReadResult::Nothing},                // no "+" in a number
      {"G01Z-2.5", true, 1, 1, -5.5, -2.5, ReadResult::Values},          // words without blanks
      {"G0 X1.2.3 Y4", true, 0, 1, 4, -2.5, ReadResult::Values},         // a run that is not one number
      {"M3 S1000 F200", false, 0, 1, 4, -2.5, ReadResult::Nothing},
      {"", false, 0, 1, 4, -2.5, ReadResult::Nothing},
  };
  for (const TReadCase& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(reader.ParseLine(c.Line), c.Read);
    EXPECT_EQ(reader.Block().Motion, c.Motion);
    EXPECT_DOUBLE_EQ(reader.State().X, c.X);
    EXPECT_DOUBLE_EQ(reader.State().Y, c.Y);
    EXPECT_DOUBLE_EQ(reader.State().Z, c.Z);
    EXPECT_EQ(reader.Block().Result, c.Kind);
  }
  EXPECT_DOUBLE_EQ(reader.State().Feed, 200);
}

TEST(LeggeGCode, ArcsCyclesAndToolInformation) {
  TLeggeGCode reader;
  ASSERT_TRUE(reader.ParseLine("G2 X0 Y10 I0 J5"));
  EXPECT_EQ(reader.Block().Motion, 2);
  EXPECT_DOUBLE_EQ(reader.State().I, 0);
  EXPECT_DOUBLE_EQ(reader.State().J, 5);
  EXPECT_DOUBLE_EQ(reader.State().R, 0);
  ASSERT_TRUE(reader.ParseLine("G3 X0 Y10 R5"));
  EXPECT_EQ(reader.Block().Motion, 3);
  EXPECT_DOUBLE_EQ(reader.State().R, 5);
  ASSERT_TRUE(reader.ParseLine("G2 X4 I2"));  // a centre word left out is 0, and so is the radius
  EXPECT_DOUBLE_EQ(reader.State().J, 0);
  EXPECT_DOUBLE_EQ(reader.State().R, 0);
  ASSERT_TRUE(reader.ParseLine("G81 X5 Y5 Z-3 R2"));
  EXPECT_EQ(reader.Block().Motion, 81);
  EXPECT_DOUBLE_EQ(reader.State().Z, -3);
  EXPECT_DOUBLE_EQ(reader.State().CycleR, 2);

  ASSERT_TRUE(reader.ParseLine("(TOOL 3 TLDIA=6.35)"));
  EXPECT_EQ(reader.Block().Result, ReadResult::ToolInfo);
  EXPECT_DOUBLE_EQ(reader.State().ToolDiameter, 6.35);
  ASSERT_TRUE(reader.ParseLine("G1 X2 (TLDIA=3)"));  // a coordinate as well reports values
  EXPECT_EQ(reader.Block().Result, ReadResult::Values);
  EXPECT_DOUBLE_EQ(reader.State().ToolDiameter, 3);
  EXPECT_FALSE(reader.ParseLine("(TLDIA=)"));
  EXPECT_DOUBLE_EQ(reader.State().ToolDiameter, 3);

  // A V-bit's angle and flat tip follow in the same comment; the next tool without them has none, and
  // an angle in another comment of the line is not the tool's.
  ASSERT_TRUE(reader.ParseLine("(TLDIA=6 TLANG=60 TLFLAT=0.5)"));
  EXPECT_DOUBLE_EQ(reader.State().ToolAngle, 60);
  EXPECT_DOUBLE_EQ(reader.State().ToolFlatDiameter, 0.5);
  ASSERT_TRUE(reader.ParseLine("(TLDIA=3) (TLANG=90)"));
  EXPECT_DOUBLE_EQ(reader.State().ToolAngle, 0);
  EXPECT_DOUBLE_EQ(reader.State().ToolFlatDiameter, 0);
}

TEST(LeggeGCode, ConversationalDialect) {
  TLeggeGCode reader;
  test::LoadDefinition(reader, "[Default]\nDialect=HEI\nStartComment=;\n[Feed]\nRapid=FMAX\n");
  ASSERT_TRUE(reader.ParseLine("L X10 Y0 FMAX"));
  EXPECT_EQ(reader.Block().Motion, 0);
  ASSERT_TRUE(reader.ParseLine("L X10 Y2 F300"));
  EXPECT_EQ(reader.Block().Motion, 1);
  // The centre is consumed: it moves nothing.
  EXPECT_FALSE(reader.ParseLine("CC X5 Y5"));
  EXPECT_DOUBLE_EQ(reader.State().I, 5);
  EXPECT_DOUBLE_EQ(reader.State().J, 5);
  EXPECT_DOUBLE_EQ(reader.State().X, 10);
  EXPECT_DOUBLE_EQ(reader.State().Y, 2);
  ASSERT_TRUE(reader.ParseLine("C X10 Y5 DR-"));
  EXPECT_EQ(reader.Block().Motion, 2);
  EXPECT_EQ(reader.State().ModalMotion, 2);
  ASSERT_TRUE(reader.ParseLine("C X0 DR+"));
  EXPECT_EQ(reader.Block().Motion, 3);
  // G words are not read in this dialect, and the number after L is no G code.
  ASSERT_TRUE(reader.ParseLine("L1 G0 X3"));
  EXPECT_EQ(reader.Block().Motion, 1);
  EXPECT_FALSE(reader.ParseLine("X+4"));  // this definition writes no signs
  // "TOOL CALL" holds no L of a line, "FMAX" no X.
  reader.ParseLine("L Z5 FMAX");
  EXPECT_FALSE(reader.ParseLine("7 TOOL CALL 2 Z S300"));
  EXPECT_EQ(reader.Block().Motion, 0);
  EXPECT_TRUE(reader.UnknownWords().empty());
  reader.ParseLine("8 LBL 1");
  EXPECT_EQ(reader.UnknownWords(), "LBL 1");
}

TEST(LeggeGCode, SignedFormatsAreReadWithTheirSign) {
  TLeggeGCode reader;
  test::LoadDefinition(reader, "[X Axis]\nFormat=+1.3\n[Default]\nDialect=HEI\n");
  ASSERT_TRUE(reader.ParseLine("L X+60.000 Y-3.000"));
  EXPECT_DOUBLE_EQ(reader.State().X, 60);
  EXPECT_DOUBLE_EQ(reader.State().Y, -3);
}

TEST(LeggeGCode, UnknownDialectReadsAsIso) {
  TLeggeGCode reader;
  test::LoadDefinition(reader, "[Default]\nDialect=iso\n");
  ASSERT_EQ(reader.Definition().DialectCode, PostDialect::Other);
  ASSERT_TRUE(reader.ParseLine("G2 X10 Y0 R5"));
  EXPECT_EQ(reader.Block().Motion, 2);
  EXPECT_DOUBLE_EQ(reader.State().X, 10);
  EXPECT_DOUBLE_EQ(reader.State().R, 5);
}

TEST(LeggeGCode, IncrementalModeAccumulates) {
  TLeggeGCode reader;
  test::LoadDefinition(reader, "[Default]\nIncremental_mode=1\n");
  reader.ParseLine("G1 X5 Y1 Z-1");
  reader.ParseLine("X5");
  reader.ParseLine("Y-3 Z-1");
  EXPECT_DOUBLE_EQ(reader.State().X, 10);
  EXPECT_DOUBLE_EQ(reader.State().Y, -2);
  EXPECT_DOUBLE_EQ(reader.State().Z, -2);
}

TEST(LeggeGCode, XilWordsAndSuffixes) {
  TLeggeGCode reader;
  test::LoadDefinition(
      reader,
      "[X Axis]\nPref=X=\n[Y Axis]\nPref=Y=\n[Z Axis]\nPref=Z=\n[ArcDef]\nIPref=I=\nJPref=J=\n"
      "[Feed]\nPref=F=\n[GCode]\nRapid=XG0\nLinear=XL2P\nCircular_CW=XA2P\nCircular_CCW=XA2P\nXILSuffix_CW=G=2\n"
      "XILSuffix_CCW=G=3\n[Default]\nDialect=XIL\nStartComment=;\n");
  EXPECT_FALSE(reader.ParseLine("H DX=0 DY=10 DZ=20 -A C=0 T=0 R=1 *MM"));  // no DX is an X
  ASSERT_TRUE(reader.ParseLine("XG0 X=0.000 Y=-3.000 Z=5.000 T=1 S18000"));
  EXPECT_EQ(reader.Block().Motion, 0);
  EXPECT_DOUBLE_EQ(reader.State().X, 0);
  EXPECT_DOUBLE_EQ(reader.State().Y, -3);
  ASSERT_TRUE(reader.ParseLine("XL2P Z=-1.500 F=300"));
  EXPECT_EQ(reader.Block().Motion, 1);
  EXPECT_DOUBLE_EQ(reader.State().Feed, 300);
  ASSERT_TRUE(reader.ParseLine("XA2P X=63.000 Y=0.000 I=60.000 J=0.000 G=3"));
  EXPECT_EQ(reader.Block().Motion, 3);
  EXPECT_DOUBLE_EQ(reader.State().I, 60);
  ASSERT_TRUE(reader.ParseLine("XA2P X=60.000 Y=3.000 I=60.000 J=0.000 G=2"));
  EXPECT_EQ(reader.Block().Motion, 2);
  EXPECT_TRUE(reader.UnknownWords().empty());
  reader.ParseLine("XB X=1");
  EXPECT_EQ(reader.UnknownWords(), "XB X=1");
}

TEST(LeggeGCode, ShopBotCommands) {
  TLeggeGCode reader;
  test::LoadDefinition(reader, "[GCode]\nRapid=J3\nLinear=M3\n[Default]\nDialect=SBO\nStartComment='\n");
  ASSERT_TRUE(reader.ParseLine("J3,0.000,-3.000"));
  EXPECT_EQ(reader.Block().Motion, 0);
  EXPECT_DOUBLE_EQ(reader.State().Y, -3);
  ASSERT_TRUE(reader.ParseLine("M3,,,-1.500"));
  EXPECT_EQ(reader.Block().Motion, 1);
  EXPECT_DOUBLE_EQ(reader.State().Y, -3);
  EXPECT_DOUBLE_EQ(reader.State().Z, -1.5);
  ASSERT_TRUE(reader.ParseLine("CG,,63.000,0.000,0.000,3.000,T,-1"));
  EXPECT_EQ(reader.Block().Motion, 3);
  EXPECT_DOUBLE_EQ(reader.State().X, 63);
  EXPECT_DOUBLE_EQ(reader.State().J, 3);
  ASSERT_TRUE(reader.ParseLine("CG,,60,0,-3,0,T,1"));
  EXPECT_EQ(reader.Block().Motion, 2);
  ASSERT_TRUE(reader.ParseLine("MX 7"));
  EXPECT_DOUBLE_EQ(reader.State().X, 7);
  ASSERT_TRUE(reader.ParseLine("JH"));
  EXPECT_DOUBLE_EQ(reader.State().X, 0);
  for (const char* quiet : {"SA", "PAUSE 2", "C6", "'FLAT END MILL 6'TLDIA=6", "MS,2,1"}) {
    reader.ParseLine(quiet);
    EXPECT_TRUE(reader.UnknownWords().empty()) << quiet;
  }
  EXPECT_FALSE(reader.ParseLine("&depth = 5"));
  EXPECT_EQ(reader.UnknownWords(), "&depth");
  EXPECT_FALSE(reader.ParseLine("M3,abc"));
  EXPECT_EQ(reader.UnknownWords(), "abc");
}

// Programs of other controls: parameters, expressions, subroutines and words this reader does not know
// are reported with what could be read around them.
TEST(LeggeGCode, WordsOfOtherSystemsAreReported) {
  struct TCase {
    const char* Line;
    const char* Unknown;
  };
  const std::vector<TCase> cases{
      {"#1 = 5", "#1 = 5"},
      {"G1 X[#1+2] Y3", "X[#1+2]"},
      {"o100 sub", "sub"},
      {"G1 X2 E0.5", "E0.5"},
      {"X+5", "X+5"},
      {"G64 P0.01 G43.1", ""},
      {"N10 G21 G17 G40 G49 G80 G90", ""},
      {"%", ""},
      {"T01 M6", ""},
      {"G0 X#<x>", "X#<x>"},
      {"g0 x1", ""},  // ISO words in either case
      {"o100 call [2]", "call [2]"},
  };
  TLeggeGCode reader;
  for (const TCase& c : cases) {
    reader.ParseLine(c.Line);
    EXPECT_EQ(reader.UnknownWords(), c.Unknown) << c.Line;
  }
  reader.ResetState();
  EXPECT_TRUE(reader.ParseLine("G1 X[#1+2] Y3"));
  EXPECT_DOUBLE_EQ(reader.State().X, 0);
  EXPECT_DOUBLE_EQ(reader.State().Y, 3);
}

// Numbers are converted by a short path for the common "-12.345" and the library's for the rest; both
// must give the same double, bit for bit.
TEST(LeggeGCode, NumbersConvertAsTheLibraryConverts) {
  auto expectSame = [](const std::string& run) {
    double read = 0;
    ASSERT_TRUE(ReadNumberRun(run, false, read)) << run;
    double library = 0;
    const auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), library);
    ASSERT_TRUE(ec == std::errc() && end == run.data() + run.size()) << run;
    EXPECT_EQ(std::memcmp(&read, &library, sizeof read), 0) << run << ": " << read << " != " << library;
  };
  for (const char* run : {"12.345", "-0.000", "0.1", "5.", ".5", "-.5", "123456789012345", "1234567890123456",
                          "0.000000000000001", "9007199254740993", "-99999.99999", "000000000000001.5"})
    expectSame(run);
  std::uint64_t state = 42;
  auto next = [&] { return state = state * 6364136223846793005ULL + 1442695040888963407ULL; };
  for (int i = 0; i < 20000; ++i) {
    std::string run = (next() >> 63) ? "-" : "";
    const int digits = 1 + static_cast<int>((next() >> 33) % 17);
    const int point = static_cast<int>((next() >> 33) % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) run += '.';
      run += static_cast<char>('0' + (next() >> 33) % 10);
    }
    expectSame(run);
  }
}

// A line of any length and content is read in one pass: a quadratic walk over these would not finish.
TEST(LeggeGCode, LongAndHostileLinesAreReadToTheEnd) {
  TLeggeGCode reader;
  std::string manyG;
  for (int i = 0; i < 200000; ++i) manyG += "G1";
  EXPECT_FALSE(reader.ParseLine(manyG));
  EXPECT_EQ(reader.Block().Motion, 1);
  std::string garbage(500000, '#');
  garbage += " X5";
  EXPECT_TRUE(reader.ParseLine(garbage));
  EXPECT_LE(reader.UnknownWords().size(), 200u);
  EXPECT_FALSE(reader.ParseLine(std::string(300000, '-')));
  EXPECT_FALSE(reader.ParseLine(std::string("G1 X") + std::string(400, '9')));  // no finite number
  EXPECT_FALSE(reader.ParseLine(std::string("\0X\0", 3)));
}

// A line is a block: its words in order, the modal groups it sets, and what a control would refuse,
// recorded while the reader still takes the last of two motion words.
TEST(LeggeGCode, BlocksHoldWordsModalGroupsAndErrors) {
  TLeggeGCode reader;
  ASSERT_TRUE(reader.ParseLine("N10 g21 G1 X1.5 Y-2 F300 (cut)"));
  const TGCodeBlock& block = reader.Block();
  std::string letters;
  for (const TGCodeWord& w : block.Words) letters += w.Letter;
  EXPECT_EQ(letters, "NGGXYF");
  ASSERT_NE(block.Word('X'), nullptr);
  EXPECT_DOUBLE_EQ(block.Word('X')->Value, 1.5);
  EXPECT_EQ(block.Word('X')->Column, 11u);
  EXPECT_DOUBLE_EQ(block.Word('Y')->Value, -2);
  EXPECT_EQ(block.Word('Z'), nullptr);
  EXPECT_EQ(block.ModalCode(TModalGroup::Motion), 1);
  EXPECT_EQ(block.ModalCode(TModalGroup::Units), 21);
  EXPECT_EQ(block.ModalCode(TModalGroup::FeedMode), -1);
  EXPECT_TRUE(block.Errors.empty());

  struct TCase {
    std::string Line;
    int Motion;  // what the reader moves with: the last motion word
    std::vector<std::string> Errors;
  };
  const std::vector<TCase> cases{
      {"G0 G1 X2", 1, {"two motion words: G0 and G1"}},
      {"G1 G81 X2 Z-1 R1 G0", 0, {"two motion words: G1 and G81"}},  // one error per group
      {"G20 G21 G94 G95 X1", 0, {"two unit words: G20 and G21", "two feed mode words: G94 and G95"}},
      {"G98 G99 X1", 0, {"two cycle return words: G98 and G99"}},
      {"G0 X1 G28 G1", 0, {}},                           // nothing after the return to the reference point is read
      {"g0 x1 g1", 1, {"two motion words: G0 and G1"}},  // every word read by the scan
      {"G0 X1 G1" + std::string(400, '9') + " G1", 1, {"two motion words: G0 and G1"}},  // a code too long
      {"G1 X2 #5 G0", 0, {"two motion words: G1 and G0"}},  // codes around a word of another system
      {"X3", 0, {}},                                        // a block without codes sets no group
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    reader.ParseLine(c.Line);
    EXPECT_EQ(reader.Block().Motion, c.Motion);
    std::vector<std::string> errors;
    for (const TGCodeBlockError& e : reader.Block().Errors) errors.push_back(e.Text);
    EXPECT_EQ(errors, c.Errors);
  }
  EXPECT_EQ(reader.Block().ModalCode(TModalGroup::Motion), -1);
  // A hostile line of many motion words keeps one error.
  std::string many;
  for (int k = 0; k < 1000; ++k) many += k % 2 ? "G1 " : "G0 ";
  reader.ParseLine(many + "X1");
  EXPECT_EQ(reader.Block().Errors.size(), 1u);
  EXPECT_EQ(reader.Block().Motion, 1);
}

// A line of plain ISO words is read in one pass; whatever it is, the reader must come to what its
// general reading comes to. A rapid word no line holds sends every line the general way and changes
// nothing else, so the two readers side by side read the same random program, plain lines and others.
TEST(LeggeGCode, PlainLinesReadInOnePassAsTheGeneralReadingReadsThem) {
  const std::vector<std::string> pieces{"N120",
                                        "G0",
                                        "G1",
                                        "G01",
                                        "G2",
                                        "G3",
                                        "G81",
                                        "G83",
                                        "G80",
                                        "G20",
                                        "G21",
                                        "G94",
                                        "G95",
                                        "G98",
                                        "G99",
                                        "G28",
                                        "G94.1",
                                        "X12.5",
                                        "Y-3.25",
                                        "Z-.5",
                                        "Z5.",
                                        "I1.25",
                                        "J-2",
                                        "R0.75",
                                        "U1.5",
                                        "Q0.5",
                                        "F1200",
                                        "S18000",
                                        "M3",
                                        "M5",
                                        "T2",
                                        "x4.5",
                                        "g1",
                                        "(cut)",
                                        "#5",
                                        "X1-2",
                                        "X1..2",
                                        "X",
                                        "%",
                                        "E3",
                                        "X1234567890123456",
                                        "Y0.000000000000001",
                                        "G1X2Y3",
                                        "X-0"};
  for (bool incremental : {false, true}) {
    SCOPED_TRACE(incremental ? "incremental" : "absolute");
    TPostProcessor plain;
    plain.IncrementalMode = incremental;
    TPostProcessor general = plain;
    general.RapidWord = "~never~";
    TLeggeGCode one(plain), other(general);
    std::uint64_t state = 99;
    auto next = [&state](std::size_t n) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return static_cast<std::size_t>(state >> 33) % n;
    };
    for (int line = 0; line < 20000; ++line) {
      std::string text;
      const std::size_t words = next(6);
      // Most lines plain, as a program has them; one in four with anything at all.
      const bool anything = next(4) == 0;
      for (std::size_t w = 0; w < words; ++w) {
        std::string piece = pieces[next(anything ? pieces.size() : 30)];
        text += (w > 0 && next(5) > 0 ? " " : "") + piece;
      }
      SCOPED_TRACE(text);
      ASSERT_EQ(one.ParseLine(text), other.ParseLine(text));
      const TGCodeBlock& a = one.Block();
      const TGCodeBlock& b = other.Block();
      ASSERT_EQ(a.Words.size(), b.Words.size());
      for (std::size_t k = 0; k < a.Words.size(); ++k) {
        EXPECT_EQ(a.Words[k].Letter, b.Words[k].Letter);
        EXPECT_EQ(std::memcmp(&a.Words[k].Value, &b.Words[k].Value, sizeof(double)), 0);
        EXPECT_EQ(a.Words[k].Column, b.Words[k].Column);
      }
      EXPECT_EQ(a.Modal, b.Modal);
      ASSERT_EQ(a.Errors.size(), b.Errors.size());
      for (std::size_t k = 0; k < a.Errors.size(); ++k) EXPECT_EQ(a.Errors[k].Text, b.Errors[k].Text);
      EXPECT_EQ(a.Motion, b.Motion);
      EXPECT_EQ(a.Result, b.Result);
      EXPECT_EQ(a.Unknown, b.Unknown);
      const TGCodeState& p = one.State();
      const TGCodeState& q = other.State();
      for (auto field :
           {&TGCodeState::X, &TGCodeState::Y, &TGCodeState::Z, &TGCodeState::I, &TGCodeState::J, &TGCodeState::R,
            &TGCodeState::CycleR, &TGCodeState::Feed, &TGCodeState::SpindleSpeed, &TGCodeState::Peck})
        EXPECT_EQ(std::memcmp(&(p.*field), &(q.*field), sizeof(double)), 0);
      EXPECT_EQ(p.ModalMotion, q.ModalMotion);
      EXPECT_EQ(p.FeedPerTurn, q.FeedPerTurn);
      EXPECT_EQ(p.RetractToStart, q.RetractToStart);
      EXPECT_EQ(p.Inch, q.Inch);
      if (HasFailure()) return;
    }
  }
}

// The definition is the reader's own: a copy, changed only by replacing it whole.
TEST(LeggeGCode, HoldsItsDefinition) {
  TPostProcessor definition = test::Definition("[Default]\nDialect=HEI\nStartComment=;\n");
  TLeggeGCode reader(definition);
  definition.DialectCode = PostDialect::Iso;
  EXPECT_EQ(reader.Definition().DialectCode, PostDialect::Heidenhain);
  ASSERT_TRUE(reader.ParseLine("5 L X10 Y5 ; note"));
  EXPECT_DOUBLE_EQ(reader.State().X, 10);
  EXPECT_TRUE(reader.Block().Words.empty());  // conversational blocks are no letter words
  reader.SetDefinition(definition);
  ASSERT_TRUE(reader.ParseLine("G1 X3"));
  EXPECT_DOUBLE_EQ(reader.State().X, 3);
}

}  // namespace
}  // namespace vorlan
