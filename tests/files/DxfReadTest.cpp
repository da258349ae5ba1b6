// The pair reader: numbers without the locale, value typing, record slots, line endings, sections and
// the end of the file, and the text of string values.

#include <gtest/gtest.h>

#include <clocale>

#include "DxfTestSupport.h"
#include "files/DXFRead.h"
#include "files/DxfColors.h"
#include "files/DxfText.h"
#include "platform/Stream.h"

namespace vorlan {
namespace {

// Tests the DXF reader and its helpers with GoogleTest, using in-memory streams and one missing
// path. Number parsing runs under a comma-decimal locale, and value kinds and record slots are
// checked by group code. TDXFRead is driven through its constructor, ReadPair, NextSection and
// ReadRecord over LF, CRLF and CR text, a long value, truncated input and text that is not DXF.
// Text decoding is checked over code pages, \U+ escapes and %% control codes, and the color table
// against fixed entries and out-of-range indices.
TEST(DxfNumbers, RealsUseThePointOrElseTheCommaWhateverTheLocale) {
  // A comma-decimal locale must change nothing.
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // A point or a single comma is the decimal mark, and blanks and tabs around the number are
  // allowed. A comma beside a point, two commas, trailing letters, nan, inf and a value too large
  // for a double are all rejected.
  struct TCase {
    const char* Text;
    bool Converts;
    double Value;
  } cases[] = {
      {"1.5", true, 1.5},    {" 2,25 ", true, 2.25}, {"+3", true, 3},
      {"-1e3", true, -1000}, {".5", true, 0.5},      {"10", true, 10},
      {"1,234.5", false, 0}, {"1,2,3", false, 0},    {"abc", false, 0},
      {"", false, 0},        {"nan", false, 0},      {"inf", false, 0},
      {"1e999", false, 0},   {"12abc", false, 0},    {"\t-0,125\t", true, -0.125},
  };
  for (const TCase& c : cases) {
    // The 99 would survive a parse that never writes its output, while every failing row expects
    // 0, so a failure must also reset the value.
    double v = 99;
    EXPECT_EQ(ParseDxfFloat(c.Text, v), c.Converts) << c.Text;
    EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
  }
  std::int64_t i = 0;
  EXPECT_TRUE(ParseDxfInteger(" 42 ", i));
  EXPECT_EQ(i, 42);
  EXPECT_TRUE(ParseDxfInteger("2,6", i));  // a real is rounded
  EXPECT_EQ(i, 3);
  EXPECT_TRUE(ParseDxfInteger("1e300", i));  // and kept inside the 64-bit range
  // 1e300 lies far above the 64-bit limit of about 9.22e18, so the result must sit at the top of
  // the range rather than wrap to a negative number.
  EXPECT_GT(i, 9'000'000'000'000'000'000LL);
  // The failed parse sets i to 0 instead of keeping the value left by the call above.
  EXPECT_FALSE(ParseDxfInteger("x", i));
  EXPECT_EQ(i, 0);
  if (previous) std::setlocale(LC_NUMERIC, "C");
}

TEST(DxfValues, TypedByGroupCode) {
  EXPECT_EQ(DxfValueKindOfCode(0), TDxfValueKind::String);
  EXPECT_EQ(DxfValueKindOfCode(10), TDxfValueKind::Float);
  EXPECT_EQ(DxfValueKindOfCode(59), TDxfValueKind::Float);
  EXPECT_EQ(DxfValueKindOfCode(60), TDxfValueKind::Integer);
  // Code 90 is expected as String, not Integer, and code 65535 also falls back to String.
  EXPECT_EQ(DxfValueKindOfCode(90), TDxfValueKind::String);
  EXPECT_EQ(DxfValueKindOfCode(140), TDxfValueKind::Float);
  EXPECT_EQ(DxfValueKindOfCode(175), TDxfValueKind::Integer);
  EXPECT_EQ(DxfValueKindOfCode(230), TDxfValueKind::Float);
  EXPECT_EQ(DxfValueKindOfCode(1040), TDxfValueKind::Float);
  EXPECT_EQ(DxfValueKindOfCode(1071), TDxfValueKind::Integer);
  EXPECT_EQ(DxfValueKindOfCode(65535), TDxfValueKind::String);
  // Code 1005 has its blanks trimmed, while code 100 keeps them, as the last check of the
  // line-ending test also shows.
  EXPECT_TRUE(DxfCodeIsTrimmedString(1005));
  EXPECT_FALSE(DxfCodeIsTrimmedString(100));
}

TEST(DxfRecord, SlotsCoverCodes0To255And1000To1256Only) {
  EXPECT_EQ(TDxfRecord::SlotOfCode(0), 0);
  EXPECT_EQ(TDxfRecord::SlotOfCode(255), 255);
  EXPECT_EQ(TDxfRecord::SlotOfCode(256), -1);
  EXPECT_EQ(TDxfRecord::SlotOfCode(999), -1);
  // Codes 1000 to 1256 shift down by 744, so 1000 gives slot 256 and 1256 gives 512, the last of
  // 513 slots.
  EXPECT_EQ(TDxfRecord::SlotOfCode(1000), 256);
  EXPECT_EQ(TDxfRecord::SlotOfCode(1256), 512);
  EXPECT_EQ(TDxfRecord::SlotOfCode(1257), -1);
  EXPECT_EQ(TDxfRecord::SlotOfCode(65535), -1);

  TDxfRecord record;
  TDxfValue v;
  v.Kind = TDxfValueKind::Float;
  v.Float = 2.5;
  record.Store(10, v);
  record.Store(1257, v);  // ignored, not written anywhere
  // Code 300 has no slot either, so this store is dropped like the one above.
  record.Store(300, v);
  EXPECT_TRUE(record.Has(10));
  EXPECT_FALSE(record.Has(1257));
  EXPECT_FALSE(record.Has(300));
  record.Clear();
  EXPECT_FALSE(record.Has(10));
  // Float returns its second argument as the default when the code holds no value.
  EXPECT_DOUBLE_EQ(record.Float(10, 7), 7);
}

// Every pair of a text as "code=value;", read through a reader that stands in a section before it.
std::string Pairs(const std::string& text) {
  // The prefix opens a section named X, and the constructor reads past it, so the reader starts on
  // the first pair of text.
  TDXFRead reader(std::make_unique<TMemoryStream>("0\nSECTION\n2\nX\n" + text));
  EXPECT_FALSE(reader.OpenFailed);
  std::string out;
  // do-while is needed because the constructor has already loaded the first pair, and ReadPair
  // returning false ends the loop.
  do {
    out += std::to_string(reader.GroupCode) + "=";
    // Non-string values go through AsFloat and std::to_string, which prints six decimals, so 1.5
    // becomes "1.500000".
    out += reader.GroupValue.Kind == TDxfValueKind::String ? reader.GroupValue.Text
                                                           : std::to_string(reader.GroupValue.AsFloat());
    out += ";";
  } while (reader.ReadPair());
  return out;
}

TEST(DxfReader, LinesEndInLfCrLfOrCr) {
  const std::string lf = "  0\nLINE\n 10\n1.5\n  1\n  text  \n";
  // The two copies differ from lf only in line ends: "\n" becomes "\r\n" in one and "\r" in the
  // other.
  std::string crlf, cr;
  for (char c : lf) {
    if (c == '\n') {
      crlf += "\r\n";
      cr += '\r';
    } else {
      crlf += c;
      cr += c;
    }
  }
  // Codes written with leading blanks still parse, and the value of code 1 loses its surrounding
  // blanks.
  const std::string expected = "0=LINE;10=1.500000;1=text;";
  EXPECT_EQ(Pairs(lf), expected);
  EXPECT_EQ(Pairs(crlf), expected);
  EXPECT_EQ(Pairs(cr), expected);
  // The last line may lack its end; an untrimmed code keeps its blanks.
  EXPECT_EQ(Pairs("999\n  note \n100\n  AcDb  "), "999=note;100=  AcDb  ;");
}

TEST(DxfReader, LinesAcrossTheBlockBoundaryAndLongerThanTheBuffer) {
  // A value of 3 MB and a CRLF split over the buffer's end read like any other.
  const std::string big(3 << 20, 'x');
  std::string text = "1\n" + big + "\r\n10\n2.5\r\n";
  TDXFRead raw(std::make_unique<TMemoryStream>("0\nSECTION\n2\nX\n" + text));
  // The constructor has already read the first pair inside the section, so no ReadPair call comes
  // first.
  EXPECT_EQ(raw.GroupCode, 1);
  EXPECT_EQ(raw.GroupValue.Text.size(), big.size());
  ASSERT_TRUE(raw.ReadPair());
  EXPECT_EQ(raw.GroupCode, 10);
  EXPECT_DOUBLE_EQ(raw.GroupValue.Float, 2.5);
  // ReadPair returns false at the end of the file.
  EXPECT_FALSE(raw.ReadPair());
  EXPECT_EQ(raw.GroupCode, 10);  // the end of the file keeps the last pair
}

TEST(DxfReader, SectionsInOrderAndTheEndOfTheFile) {
  const std::string text = test::DxfText({{0, "SECTION"},
                                          {2, "HEADER"},
                                          {0, "ENDSEC"},
                                          {0, "SECTION"},
                                          {2, "OBJECTS"},
                                          {0, "DICTIONARY"},
                                          {0, "ENDSEC"},
                                          {0, "SECTION"},
                                          {2, "ENTITIES"},
                                          {0, "ENDSEC"},
                                          {0, "EOF"}});
  TDXFRead reader(std::make_unique<TMemoryStream>(text));
  ASSERT_FALSE(reader.OpenFailed);
  // The constructor stops in the first section, HEADER.
  EXPECT_EQ(reader.CurrentSection, DxfHeader);
  reader.NextSection();
  // OBJECTS counts as DxfOtherSection, and NextSection skips its DICTIONARY pair on the way to the
  // next section.
  EXPECT_EQ(reader.CurrentSection, DxfOtherSection);
  reader.NextSection();
  EXPECT_EQ(reader.CurrentSection, DxfEntities);
  reader.NextSection();
  // The EOF pair leaves DxfNoSection, and another call past the end changes nothing.
  EXPECT_EQ(reader.CurrentSection, DxfNoSection);
  reader.NextSection();
  EXPECT_EQ(reader.CurrentSection, DxfNoSection);
}

TEST(DxfReader, TheEndOfTheFileInsideASectionOrRecordIsTruncation) {
  // Inside a record, inside a section that is skipped, and in a record that waits for its end code.
  const std::string inRecord = test::DxfText({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "0"}});
  TDXFRead a(std::make_unique<TMemoryStream>(inRecord));
  TDxfRecord record;
  // The file ends after the layer pair, before the code 0 that would end the LINE record.
  EXPECT_THROW(a.ReadRecord(0, record), EDxfTruncated);

  const std::string inSkipped = test::DxfText({{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}});
  TDXFRead b(std::make_unique<TMemoryStream>(inSkipped));
  // Skipping OBJECTS reaches the end of the file before its ENDSEC.
  EXPECT_THROW(b.NextSection(), EDxfTruncated);

  const std::string header = test::DxfText({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}});
  TDXFRead c(std::make_unique<TMemoryStream>(header));
  // With 9 as the end code, the record waits for a next code 9 that never comes.
  EXPECT_THROW(c.ReadRecord(9, record), EDxfTruncated);
}

TEST(DxfReader, FilesThatAreNoDxfFailToOpenWithAMessage) {
  struct TCase {
    std::string Text;
    std::string Says;
  } cases[] = {
      {"hello world\nthis is text\n", "is not a group code"},
      {"AutoCAD Binary DXF\r\n\x1a", "binary DXF"},
      {"0\nSECTION\n\n2\nENTITIES\n", "group code is missing"},
      {"70000\nx\n", "is not a group code"},
      {"-1\nx\n", "is not a group code"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> messages;
    TDXFRead reader(std::make_unique<TMemoryStream>(c.Text), [&](const std::string& m) { messages.push_back(m); });
    EXPECT_TRUE(reader.OpenFailed) << c.Text;
    ASSERT_EQ(messages.size(), 1u) << c.Text;
    // rfind with position 0 only matches at the start, so the message must begin with this prefix.
    EXPECT_EQ(messages[0].rfind(" error raised, with message: ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(c.Says), std::string::npos) << messages[0];
  }
  std::vector<std::string> messages;
  // The path constructor reports a file it cannot open through the same callback, once.
  TDXFRead missing("/nonexistent/folder/drawing.dxf", [&](const std::string& m) { messages.push_back(m); });
  EXPECT_TRUE(missing.OpenFailed);
  EXPECT_EQ(messages.size(), 1u);
  // Blank lines after the last pair end the file quietly.
  TDXFRead trailing(std::make_unique<TMemoryStream>("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n\n\n  \n"));
  EXPECT_FALSE(trailing.OpenFailed);
  trailing.NextSection();
  EXPECT_EQ(trailing.CurrentSection, DxfNoSection);
}

TEST(DxfText, CodePagesEscapesAndControlCodes) {
  EXPECT_EQ(DecodeDxfText("plain", TDxfCodePage::Ansi1252), "plain");
  // In code page 1252, byte 0x80 decodes to the euro sign and 0xE9 to an accented e.
  EXPECT_EQ(DecodeDxfText("caf\xE9 \x80", TDxfCodePage::Ansi1252), "caf\u00E9 \u20AC");
  EXPECT_EQ(DecodeDxfText("\xD1\xF2\xE5\xED\xFB", TDxfCodePage::Ansi1251), "\u0421\u0442\u0435\u043D\u044B");
  EXPECT_EQ(DecodeDxfText("\xC4", TDxfCodePage::Dos437), "\u2500");
  EXPECT_EQ(DecodeDxfText("\u00D8 ok", TDxfCodePage::Utf8), "\u00D8 ok");
  // Each invalid UTF-8 byte becomes its own U+FFFD.
  EXPECT_EQ(DecodeDxfText("bad \xFF\xC3", TDxfCodePage::Utf8), "bad \uFFFD\uFFFD");
  // A high and low surrogate escape in a row join into one character above U+FFFF.
  EXPECT_EQ(DecodeDxfText("45\\U+00B0 \\U+D83D\\U+DE00", TDxfCodePage::Ansi1252), "45\u00B0 \U0001F600");
  // An escape with fewer than four hex digits and the \P code both stay as written.
  EXPECT_EQ(DecodeDxfText("a\\U+12 \\P", TDxfCodePage::Ansi1252), "a\\U+12 \\P");
  // A low surrogate alone becomes U+FFFD.
  EXPECT_EQ(DecodeDxfText("\\U+DE00", TDxfCodePage::Utf8), "\uFFFD");
  // %%c, %%p and %%d give the diameter, plus-minus and degree signs, %%% gives one percent sign,
  // and each %%u toggle is dropped from the text.
  EXPECT_EQ(ExpandDxfControlCodes("%%c10 %%p0.1 90%%d %%%%%uunder%%u"), "\u230010 \u00B10.1 90\u00B0 %under");
  EXPECT_EQ(DxfCodePageOfName("ansi_1251"), TDxfCodePage::Ansi1251);
  // Name matching ignores case, and an unknown code page such as 932 falls back to Ansi1252.
  EXPECT_EQ(DxfCodePageOfName("ANSI_932"), TDxfCodePage::Ansi1252);
  // The AC1021 and AC1032 versions count as UTF-8, while AC1018 and an empty string do not.
  EXPECT_TRUE(DxfVersionIsUtf8("AC1021"));
  EXPECT_TRUE(DxfVersionIsUtf8("AC1032"));
  EXPECT_FALSE(DxfVersionIsUtf8("AC1018"));
  EXPECT_FALSE(DxfVersionIsUtf8(""));
}

TEST(DxfColors, ThePaletteAndClampedNumbers) {
  const TDxfColorTable& t = DXFColorTable();
  struct TCase {
    int Index;
    TColor Color;
  } cases[] = {{0, RGBColor(0, 0, 0)},        {1, RGBColor(255, 0, 0)},      {3, RGBColor(0, 255, 0)},
               {7, RGBColor(255, 255, 255)},  {8, RGBColor(65, 65, 65)},     {9, RGBColor(128, 128, 128)},
               {10, RGBColor(255, 0, 0)},     {11, RGBColor(255, 170, 170)}, {12, RGBColor(189, 0, 0)},
               {13, RGBColor(189, 126, 126)}, {15, RGBColor(129, 86, 86)},   {17, RGBColor(104, 69, 69)},
               {19, RGBColor(79, 53, 53)},    {20, RGBColor(255, 63, 0)},    {30, RGBColor(255, 127, 0)},
               {50, RGBColor(255, 255, 0)},   {90, RGBColor(0, 255, 0)},     {250, RGBColor(51, 51, 51)},
               {255, RGBColor(255, 255, 255)}};
  // The table is indexed with std::size_t, hence the cast from int.
  for (const TCase& c : cases) EXPECT_EQ(t[static_cast<std::size_t>(c.Index)], c.Color) << c.Index;
  // A negative index uses its magnitude, so -3 gives entry 3. Any result above 255 clamps to 255,
  // as with 256, -100000 and even INT64_MIN.
  EXPECT_EQ(DxfColor(-3), t[3]);
  EXPECT_EQ(DxfColor(256), t[255]);
  EXPECT_EQ(DxfColor(-100000), t[255]);
  EXPECT_EQ(DxfColor(INT64_MIN), t[255]);
}

}  // namespace
}  // namespace vorlan
