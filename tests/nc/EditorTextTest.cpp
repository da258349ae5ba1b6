// The editor's text: bytes written back exactly as read when nothing was edited, edits and their undo
// across line breaks, find and replace, the word count and the line numbering, and the colouring of
// G-code words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nc/BaseConvert.h"
#include "nc/EditorText.h"
#include "nc/GCodeSyntax.h"

namespace vorlan {
namespace {

// Each input holds something a rewrite could lose: CRLF, LF, no final break, lone CR among mixed
// ends, only breaks, and bytes that are not valid UTF-8. Save must give back every byte, and
// loading alone must not count as a change.
TEST(EditorTextTest, UneditedTextSavesTheBytesItWasLoadedFrom) {
  const std::vector<std::string> files = {
      "",         "G0 X1\r\nG1 Y2\r\n", "G0 X1\nG1 Y2\n",         "G0 X1\nG1 Y2", "G0 X1\r\nG1 Y2\nG2 X3\rM30",
      "\n\n\r\n", "%\r\n\r\n",          "caf\xc3\xa9 \xff\xfe\n",
  };
  for (const std::string& bytes : files) {
    TEditorText text;
    text.Load(bytes);
    EXPECT_EQ(text.Save(), bytes);
    EXPECT_FALSE(text.Modified());
  }
}

TEST(EditorTextTest, LinesAndTheirCount) {
  TEditorText text;
  text.Load("G0 X1\r\nG1 Y2\r\n");
  // The file has two CRLF breaks.
  ASSERT_EQ(text.LineCount(), 3);  // the caret can stand after the last line break
  EXPECT_EQ(text.Line(1), "G1 Y2");
  // TextLineCount leaves out the empty position after the final break, so it gives 2 here while
  // LineCount gives 3; empty text gives 0, and one line without a break still gives 1.
  EXPECT_EQ(text.TextLineCount(), 2u);
  EXPECT_EQ(text.UsualEnd(), TLineEnd::CRLF);
  text.Load("");
  EXPECT_EQ(text.TextLineCount(), 0u);
  text.Load("a");
  EXPECT_EQ(text.TextLineCount(), 1u);
}

TEST(EditorTextTest, NewLineBreaksTakeTheFilesLineEndAndOtherLinesKeepTheirs) {
  TEditorText text;
  text.Load("A\r\nB\nC");
  text.Insert({1, 1}, "x\ny");
  EXPECT_EQ(text.Save(), "A\r\nBx\r\ny\nC");
  EXPECT_TRUE(text.Modified());
  // Pasted text with other line ends is made to fit as well.
  text.Insert(text.End(), "\r\nD\nE");
  // The pasted CRLF and LF both come out as CRLF.
  EXPECT_EQ(text.Save(), "A\r\nBx\r\ny\nC\r\nD\r\nE");
}

TEST(EditorTextTest, UndoAndRedoRestoreTheExactBytes) {
  const std::string original = "N1 G0 X1\r\nN2 G1 Y2\nN3 M30";
  TEditorText text;
  text.Load(original);
  text.Remove({0, 3}, {2, 3});  // across both kinds of line end
  EXPECT_EQ(text.Save(), "N1 M30");
  // No break is left in the text, yet the new one is saved as CRLF.
  text.Insert({0, 0}, "%\n");
  text.Replace({1, 0}, {1, 2}, "N9");
  EXPECT_EQ(text.Save(), "%\r\nN9 M30");
  TTextPos caret;
  EXPECT_TRUE(text.Undo(&caret));
  EXPECT_EQ(text.Save(), "%\r\nN1 M30");
  EXPECT_EQ(caret, (TTextPos{1, 0}));
  EXPECT_TRUE(text.Undo());
  // The remaining two steps take back the inserted "%" line and then the removal, giving back both
  // kinds of line end.
  EXPECT_TRUE(text.Undo());
  EXPECT_EQ(text.Save(), original);
  EXPECT_FALSE(text.Undo());
  EXPECT_TRUE(text.Redo());
  EXPECT_TRUE(text.Redo());
  EXPECT_TRUE(text.Redo());
  EXPECT_EQ(text.Save(), "%\r\nN9 M30");
  EXPECT_FALSE(text.Redo());
  // A new edit after an undo drops what could have been redone.
  text.Undo();
  text.Insert({0, 0}, "x");
  EXPECT_FALSE(text.CanRedo());
}

// Characters typed with the flag set join one undo step; a line break ends it. Two undos take back
// "\n" and "M", and the third takes back all of "G0 X" at once.
TEST(EditorTextTest, TypedCharactersUndoTogetherUpToALineBreak) {
  TEditorText text;
  TTextPos caret{0, 0};
  for (const char* c : {"G", "0", " ", "X"}) caret = text.Insert(caret, c, true);
  caret = text.Insert(caret, "\n", true);
  caret = text.Insert(caret, "M", true);
  EXPECT_EQ(text.AllText(), "G0 X\nM");
  text.Undo();
  text.Undo();
  EXPECT_EQ(text.AllText(), "G0 X");
  text.Undo();
  EXPECT_EQ(text.AllText(), "");
}

TEST(EditorTextTest, PositionsStepOverWholeUtf8Characters) {
  TEditorText text;
  // The first line starts with a two-byte UTF-8 character. Next and Prior jump over it whole, Next
  // at the end of a line goes to the start of the next one, and Clamp moves a column inside the
  // character back to its start.
  text.Load("\xc3\xa9x\nb");
  EXPECT_EQ(text.Next({0, 0}), (TTextPos{0, 2}));
  EXPECT_EQ(text.Prior({0, 2}), (TTextPos{0, 0}));
  EXPECT_EQ(text.Next({0, 3}), (TTextPos{1, 0}));
  EXPECT_EQ(text.Prior({1, 0}), (TTextPos{0, 3}));
  EXPECT_EQ(text.Clamp({0, 1}), (TTextPos{0, 0}));
  EXPECT_EQ(text.Clamp({9, 9}), (TTextPos{1, 1}));
}

TEST(EditorTextTest, FindForwardBackwardWithCaseAndWholeWords) {
  TEditorText text;
  text.Load("G0 X10\ng1 x1\nG1 X1");
  TTextPos s, e;
  // By default case is ignored and parts of words match, so the first hit is inside "X10".
  ASSERT_TRUE(text.Find("x1", {0, 0}, {}, s, e));
  EXPECT_EQ(s, (TTextPos{0, 3}));
  // Searching on from the end of the last match finds the next one.
  ASSERT_TRUE(text.Find("x1", e, {}, s, e));
  EXPECT_EQ(s, (TTextPos{1, 3}));
  ASSERT_TRUE(text.Find("x1", {0, 0}, {.MatchCase = true}, s, e));
  EXPECT_EQ(s, (TTextPos{1, 3}));
  ASSERT_TRUE(text.Find("X1", {0, 0}, {.MatchCase = true, .WholeWord = true}, s, e));
  EXPECT_EQ(s, (TTextPos{2, 3}));
  ASSERT_TRUE(text.Find("g1", {2, 5}, {.Backward = true}, s, e));
  EXPECT_EQ(s, (TTextPos{2, 0}));
  ASSERT_TRUE(text.Find("g1", s, {.Backward = true}, s, e));
  EXPECT_EQ(s, (TTextPos{1, 0}));
  // The search does not wrap, so "G0" at the very start is not found from column 1.
  EXPECT_FALSE(text.Find("G0", {0, 1}, {}, s, e));
  EXPECT_FALSE(text.Find("", {0, 0}, {}, s, e));
}

TEST(EditorTextTest, ReplaceAllIsOneUndoStep) {
  TEditorText text;
  text.Load("G1 X1\r\nG1 X12\r\n");
  // Whole word leaves "X12" alone, so only one word is replaced.
  EXPECT_EQ(text.ReplaceAll("x1", "X5", {.WholeWord = true}), 1u);
  EXPECT_EQ(text.Save(), "G1 X5\r\nG1 X12\r\n");
  EXPECT_EQ(text.ReplaceAll("G1", "G01", {}), 2u);
  EXPECT_EQ(text.Save(), "G01 X5\r\nG01 X12\r\n");
  EXPECT_EQ(text.ReplaceAll("Q", "R", {}), 0u);
  // Two undos give back the loaded text, so the call that replaced nothing added no undo step.
  text.Undo();
  text.Undo();
  EXPECT_EQ(text.Save(), "G1 X1\r\nG1 X12\r\n");
}

TEST(EditorTextTest, WordCount) {
  EXPECT_EQ(TEditorText::CountWords("G0 X1.5 Y-2"), 4u);  // the point separates, the minus does not
  // Brackets, braces, quotes and punctuation each split words, giving ten.
  EXPECT_EQ(TEditorText::CountWords("(a,b)[c]{d}\"e\"'f'!g?h:i;j"), 10u);
  // The tab and the line break separate words, and the non-ASCII bytes stay part of the first
  // word.
  EXPECT_EQ(TEditorText::CountWords("caf\xc3\xa9\tx\r\n"), 2u);
  EXPECT_EQ(TEditorText::CountWords(""), 0u);
  TEditorText text;
  TWordCount count = text.Count();
  EXPECT_EQ(count.Lines, 0u);
  EXPECT_EQ(count.Words, 0u);
  text.Load("G0 X1\nM30\n");
  count = text.Count();
  EXPECT_EQ(count.Lines, 2u);
  EXPECT_EQ(count.Words, 3u);
}

TEST(EditorTextTest, LineNumbersArePaddedByTheNumberOfLines) {
  struct TCase {
    int Lines;
    std::string First, Last;
  };
  // The padding grows with the number of lines: one digit up to 9 lines, two up to 99, three up to
  // 999, but five for 1000.
  for (const TCase& c : std::vector<TCase>{{1, "1: ", "1: "},
                                           {9, "1: ", "9: "},
                                           {10, "01: ", "10: "},
                                           {99, "01: ", "99: "},
                                           {100, "001: ", "100: "},
                                           {999, "001: ", "999: "},
                                           {1000, "00001: ", "01000: "}}) {
    std::string bytes;
    for (int i = 0; i < c.Lines; ++i) bytes += "G1 X" + std::to_string(i) + "\r\n";
    TEditorText text;
    text.Load(bytes);
    ASSERT_TRUE(text.AddLineNumbers());
    EXPECT_EQ(text.Line(0), c.First + "G1 X0") << c.Lines;
    EXPECT_EQ(text.Line(c.Lines - 1), c.Last + "G1 X" + std::to_string(c.Lines - 1)) << c.Lines;
    EXPECT_EQ(text.Line(c.Lines), "") << "the line after the final break stays unnumbered";
    // Taking the numbers off gives back the loaded bytes; the two undos then step back through the
    // removal and the adding, ending at the same bytes.
    EXPECT_TRUE(text.RemoveLineNumbers());
    EXPECT_EQ(text.Save(), bytes);
    text.Undo();
    text.Undo();
    EXPECT_EQ(text.Save(), bytes);
  }
  TEditorText empty;
  // With no lines nothing is numbered and no undo step is left.
  EXPECT_FALSE(empty.AddLineNumbers());
  EXPECT_FALSE(empty.Modified());
  EXPECT_FALSE(empty.CanUndo());
  TEditorText mixed;
  mixed.Load("1: a\nb");
  // Only the first line has a number, so removal is refused and the text is left as it was.
  EXPECT_FALSE(mixed.RemoveLineNumbers());
  EXPECT_EQ(mixed.Save(), "1: a\nb");
}

TEST(GCodeSyntaxTest, WordsAndCommentsAreClassed) {
  std::vector<TGCodeSpan> spans;
  ClassifyGCodeLine("N10 G01 X1.5 Y-2 F300 S1200 M3 G90 (cut) I1 ; end", spans);
  std::vector<TGCodeClass> classes;
  for (const TGCodeSpan& s : spans) classes.push_back(s.Class);
  EXPECT_EQ(classes, (std::vector<TGCodeClass>{TGCodeClass::BlockNumber, TGCodeClass::Motion, TGCodeClass::Coordinate,
                                               TGCodeClass::Coordinate, TGCodeClass::FeedSpeed, TGCodeClass::FeedSpeed,
                                               TGCodeClass::Code, TGCodeClass::Code, TGCodeClass::Comment,
                                               TGCodeClass::Coordinate, TGCodeClass::Comment}));
  // Start counts from the line's first character: "N10 G01 " is 8 characters.
  EXPECT_EQ(spans[2].Start, 8);
  EXPECT_EQ(spans[2].Length, 4);  // "X1.5" without the blank after it
  EXPECT_EQ(spans[8].Length, 5);  // "(cut)"
  // The semicolon comment runs to the end of the line: "; end".
  EXPECT_EQ(spans.back().Length, 5);
  // Leading zeros, lower case and a ".0" decimal still count as G0 to G3 moves; G1.5 below does
  // not.
  for (const char* motion : {"G0", "g00", "G1", "G2", "G03", "G1.0"}) {
    ClassifyGCodeLine(motion, spans);
    ASSERT_EQ(spans.size(), 1u) << motion;
    EXPECT_EQ(spans[0].Class, TGCodeClass::Motion) << motion;
  }
  for (const char* other : {"G4", "G17", "G10", "G1.5", "G81"}) {
    ClassifyGCodeLine(other, spans);
    ASSERT_EQ(spans.size(), 1u) << other;
    EXPECT_EQ(spans[0].Class, TGCodeClass::Code) << other;
  }
  // A bracket that is never closed makes a comment to the end of the line, 16 characters.
  ClassifyGCodeLine("(open comment G0", spans);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].Length, 16);
  ClassifyGCodeLine("GOTO", spans);
  // A letter followed by letters instead of a number gives no span at all.
  EXPECT_TRUE(spans.empty());
}

}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {

// Leading zeros are dropped, hex comes out in capitals, and the largest 64-bit value still
// converts.
TEST(BaseConvertTest, EachBaseFillsTheOtherTwo) {
  struct TCase {
    const char* Text;
    int Base;
    std::string Dec, Bin, Hex;
  };
  for (const TCase& c :
       std::vector<TCase>{{"255", 10, "255", "11111111", "FF"},
                          {"0", 10, "0", "0", "0"},
                          {"000101", 2, "5", "101", "5"},
                          {"00ff", 16, "255", "11111111", "FF"},
                          {"FFFFFFFFFFFFFFFF", 16, "18446744073709551615", std::string(64, '1'), "FFFFFFFFFFFFFFFF"}}) {
    const auto numbers = ConvertBase(c.Text, c.Base);
    ASSERT_TRUE(numbers) << c.Text;
    EXPECT_EQ(numbers->Dec, c.Dec);
    EXPECT_EQ(numbers->Bin, c.Bin);
    EXPECT_EQ(numbers->Hex, c.Hex);
  }
  // Failures: empty text, a digit the base lacks, a sign, and one more than the largest 64-bit
  // value.
  for (const auto& [text, base] : std::vector<std::pair<const char*, int>>{
           {"", 10}, {"12a", 10}, {"102", 2}, {"G", 16}, {"-1", 10}, {"18446744073709551616", 10}})
    EXPECT_FALSE(ConvertBase(text, base)) << text;
}

}  // namespace
}  // namespace vorlan
