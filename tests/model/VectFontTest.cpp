/*
 * Checks reading and writing of .fnd vector fonts, glyph extents and the default glyph. It checks
 * that damaged files are refused with EStreamError or ECADOutOfBound, and it covers the indexed
 * font registry with its default-font fallback and its program-folder scan. TFndBytes writes
 * records field by field. A glyph record is an I32 code and an I32 stroke count; each stroke is a
 * U16 point count followed by its points. An I32 -1 ends the file.
 */
#include "model/VectFont.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "model/TesrakException.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

// The bytes of .fnd records, written field by field so that a test can build damaged files.
class TFndBytes {
 public:
  TFndBytes& I32(std::int32_t v) {
    Stream.WriteI32(v);
    return *this;
  }
  TFndBytes& U16(std::uint16_t v) {
    Stream.WriteU16(v);
    return *this;
  }
  TFndBytes& Point(double x, double y) {
    Stream.WriteValue(MakePoint2D(x, y));
    return *this;
  }
  // A whole glyph record of one stroke.
  TFndBytes& Glyph(std::int32_t code, std::initializer_list<std::pair<double, double>> stroke) {
    // Code, a stroke count of 1, then the point count of that one stroke.
    I32(code).I32(1).U16(static_cast<std::uint16_t>(stroke.size()));
    for (const auto& [x, y] : stroke) Point(x, y);
    return *this;
  }
  std::string Bytes() const { return Stream.Bytes(); }

 private:
  TMemoryStream Stream;
};

// Loads from memory; any exception from LoadFromStream reaches the caller, which the damaged-file
// cases rely on.
std::unique_ptr<TVectFont> FontOf(const std::string& bytes) {
  TMemoryStream stream(bytes);
  auto font = std::make_unique<TVectFont>();
  font->LoadFromStream(stream);
  return font;
}

void WriteFile(const std::string& name, const std::string& bytes) {
  // Parent folders are made first so that nested paths such as SFonts/x.fnd can be written.
  std::filesystem::create_directories(std::filesystem::path(name).parent_path());
  std::ofstream(name, std::ios::binary) << bytes;
}

TEST(VectChar, ExtentStartsAtTheOriginAndHoldsEveryStroke) {
  TVectChar glyph;
  glyph.AddStroke({MakePoint2D(1, 1), MakePoint2D(2, 3)});
  glyph.AddStroke({MakePoint2D(0.5, -0.25), MakePoint2D(1, 0.5)});
  EXPECT_EQ(glyph.StrokesCount(), 2);
  // The extent always includes the origin: left stays 0 although the smallest X is 0.5.
  EXPECT_DOUBLE_EQ(glyph.Extent().Left(), 0);
  EXPECT_DOUBLE_EQ(glyph.Extent().Bottom(), -0.25);
  EXPECT_DOUBLE_EQ(glyph.Extent().Right(), 2);
  EXPECT_DOUBLE_EQ(glyph.Extent().Top(), 3);
}

TEST(VectChar, TheDefaultGlyphIsABar) {
  const TVectChar& bar = DefaultVectChar();
  ASSERT_EQ(bar.StrokesCount(), 1);
  ASSERT_EQ(bar.Stroke(0).Count(), 2);
  EXPECT_DOUBLE_EQ(bar.Stroke(0)[0].X, 0);
  EXPECT_DOUBLE_EQ(bar.Stroke(0)[0].Y, 0);
  EXPECT_DOUBLE_EQ(bar.Stroke(0)[1].X, 0);
  EXPECT_DOUBLE_EQ(bar.Stroke(0)[1].Y, 0.8);
  EXPECT_DOUBLE_EQ(bar.Extent().Right(), 0);
  EXPECT_DOUBLE_EQ(bar.Extent().Top(), 0.8);
}

TEST(VectFont, ReadsWhatItWritesAndALaterRecordReplacesTheGlyph) {
  const std::string bytes = TFndBytes()
                                .Glyph('A', {{0, 0}, {0.3, 1}, {0.6, 0}})
                                .Glyph(255, {{0, 0}, {0.5, 0.5}})
                                .Glyph('A', {{0, 0}, {0.7, 1}})
                                .I32(-1)
                                .Bytes();
  auto font = FontOf(bytes);
  // Two records for 'A' leave one glyph, taken from the later record; hence two glyphs, and 'A'
  // has two points and right edge 0.7.
  EXPECT_EQ(font->GlyphCount(), 2);
  const TVectChar* a = font->GetChar('A');
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->StrokesCount(), 1);
  EXPECT_EQ(a->Stroke(0).Count(), 2);
  EXPECT_DOUBLE_EQ(a->Extent().Right(), 0.7);
  // char(255) is negative as a signed char, yet it still finds code 255.
  EXPECT_NE(font->GetChar(char(255)), nullptr);  // codes above 127 through a signed char
  EXPECT_EQ(font->GetChar('B'), nullptr);

  TMemoryStream written;
  font->SaveToStream(written);
  auto again = FontOf(written.Bytes());
  EXPECT_EQ(again->GlyphCount(), 2);
  ASSERT_NE(again->GetChar('A'), nullptr);
  EXPECT_DOUBLE_EQ(again->GetChar('A')->Stroke(0)[1].X, 0.7);
  // Written in code order with one record per glyph: writing again gives the same bytes.
  TMemoryStream rewritten;
  again->SaveToStream(rewritten);
  EXPECT_EQ(rewritten.Bytes(), written.Bytes());
}

TEST(VectFont, AFileHoldingOnlyTheEndRecordHasNoGlyphs) {
  auto font = FontOf(TFndBytes().I32(-1).Bytes());
  EXPECT_EQ(font->GlyphCount(), 0);
  for (int code = 0; code < 256; ++code) EXPECT_EQ(font->GetChar(std::int32_t(code)), nullptr);
}

TEST(VectFont, DamagedFilesAreRefusedWithoutCrashOrHugeAllocation) {
  const std::string good = TFndBytes().Glyph('A', {{0, 0}, {1, 1}}).Bytes();
  struct Case {
    const char* What;
    std::string Bytes;
    bool OutOfBound;  // ECADOutOfBound rather than EStreamError
  };
  const Case cases[] = {
      {"empty file", "", false},
      {"no closing record", good, false},
      {"closing record cut short", good + std::string("\xff\xff", 2), false},
      {"code cut short", std::string("\x41\x00", 2), false},
      {"stroke count missing", TFndBytes().I32('A').Bytes(), false},
      {"negative stroke count", TFndBytes().I32('A').I32(-1).I32(-1).Bytes(), false},
      {"stroke count beyond the file", TFndBytes().I32('A').I32(INT_MAX).U16(0).I32(-1).Bytes(), false},
      {"point count beyond the file", TFndBytes().I32('A').I32(1).U16(65535).Point(0, 0).I32(-1).Bytes(), false},
      {"points cut short", TFndBytes().I32('A').I32(1).U16(2).Point(0, 0).Bytes().substr(0, 30), false},
      {"second stroke missing", TFndBytes().I32('A').I32(2).U16(1).Point(0, 0).Bytes(), false},
      {"code 256", TFndBytes().Glyph(256, {{0, 0}}).I32(-1).Bytes(), true},
      {"negative code", TFndBytes().Glyph(-2, {{0, 0}}).I32(-1).Bytes(), true},
      {"most negative code", TFndBytes().Glyph(INT_MIN, {{0, 0}}).I32(-1).Bytes(), true},
      {"bad code after a good glyph", good + TFndBytes().I32(1000).Bytes(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    if (c.OutOfBound)
      EXPECT_THROW(FontOf(c.Bytes), ECADOutOfBound);
    else
      EXPECT_THROW(FontOf(c.Bytes), EStreamError);
  }
}

TEST(VectFont, FileErrorsNameTheFile) {
  test::TTempDir dir;
  const std::string name = dir.File("bad.fnd");
  WriteFile(name, TFndBytes().Glyph(300, {{0, 0}}).I32(-1).Bytes());
  try {
    TVectFont::LoadFromFile(name);
    FAIL() << "a glyph code of 300 was accepted";
  } catch (const ECADOutOfBound& e) {
    // The loader's error text carries both the file path and the bad code.
    EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("300"), std::string::npos) << e.what();
  }
}

struct TFontMessages {
  std::vector<std::string> Texts;
  // The sink captures this object, so the messages must outlive the registry that uses the sink.
  TVectFontMessageSink Sink() {
    return [this](const std::string& text) { Texts.push_back(text); };
  }
};

TEST(VectFontRegistry, RegistersFindsAndRefuses) {
  TFontMessages messages;
  TVectFontRegistry registry(messages.Sink());
  test::TTempDir dir;
  const std::string file = dir.File("one.fnd");
  WriteFile(file, TFndBytes().Glyph('A', {{0, 0}, {1, 1}}).I32(-1).Bytes());

  // Index 512 is accepted; 513 and -1 are refused.
  EXPECT_TRUE(registry.RegisterFontFromFile(512, file));
  const TVectFont* font = registry.FontAt(512);
  ASSERT_NE(font, nullptr);
  EXPECT_NE(font->GetChar('A'), nullptr);
  EXPECT_EQ(registry.FindFontIndex(font), 512);
  EXPECT_EQ(registry.FindFontByIndex(512), font);

  struct Refusal {
    int Index;
    const char* Text;
  };
  for (const Refusal& r : {Refusal{513, "TesrakRegisterFontFromFile: Out of bound registration index"},
                           Refusal{-1, "TesrakRegisterFontFromFile: Out of bound registration index"}}) {
    try {
      registry.RegisterFontFromFile(r.Index, file);
      ADD_FAILURE() << "index " << r.Index << " was accepted";
    } catch (const ECADOutOfBound& e) {
      EXPECT_STREQ(e.what(), r.Text);
    }
  }
  try {
    registry.RegisterFontFromFile(512, file);
    ADD_FAILURE() << "an occupied index was accepted";
  } catch (const ECADObjClassNotFound& e) {
    EXPECT_STREQ(e.what(), "TesrakRegisterFontFromFile: Font index already allocated");
  }
  // A refused second registration leaves the first font in place.
  EXPECT_EQ(registry.FontAt(512), font);

  TVectFont stranger;
  try {
    registry.FindFontIndex(&stranger);
    ADD_FAILURE() << "an unregistered font was found";
  } catch (const ECADObjClassNotFound& e) {
    EXPECT_STREQ(e.what(), "TesrakFindFontIndex: Font not found");
  }
  EXPECT_THROW(registry.FindFontIndex(nullptr), ECADObjClassNotFound);
  EXPECT_TRUE(messages.Texts.empty());
}

TEST(VectFontRegistry, AMissingFileIsReportedAndRegistersNothing) {
  TFontMessages messages;
  TVectFontRegistry registry(messages.Sink());
  test::TTempDir dir;
  const std::string missing = dir.File("nowhere.fnd");
  EXPECT_FALSE(registry.RegisterFontFromFile(0, missing));
  EXPECT_FALSE(registry.IsRegistered(0));
  ASSERT_EQ(messages.Texts.size(), 1u);
  // A missing file is reported through the sink and returns false rather than throwing.
  EXPECT_EQ(messages.Texts[0], "File not found!\r\n" + missing);

  // A damaged file raises and leaves the slot free for a good one.
  const std::string damaged = dir.File("damaged.fnd");
  WriteFile(damaged, TFndBytes().Glyph('A', {{0, 0}}).Bytes());
  // A file without its end record throws EStreamError, and the slot stays free.
  EXPECT_THROW(registry.RegisterFontFromFile(0, damaged), EStreamError);
  EXPECT_FALSE(registry.IsRegistered(0));
}

TEST(VectFontRegistry, EmptySlotsAndOutOfRangeIndicesFallBackToTheDefaultFont) {
  TVectFontRegistry registry;
  // Without a default font, empty and out-of-range indices alike throw.
  for (int index : {0, 7, 512, 513, -1, INT_MIN}) {
    SCOPED_TRACE(index);
    try {
      registry.FindFontByIndex(index);
      ADD_FAILURE() << "no font, yet one was found";
    } catch (const ECADObjClassNotFound& e) {
      EXPECT_STREQ(e.what(), "TesrakFindFontByIndex: Font not registered");
    }
  }
  registry.RegisterFont(3, std::make_unique<TVectFont>());
  registry.SetDefaultFontIndex(3);
  const TVectFont* standIn = registry.FontAt(3);
  // Once index 3 is the default, every unresolved index, in range or not, returns that font.
  for (int index : {0, 7, 512, 513, -1, INT_MIN}) EXPECT_EQ(registry.FindFontByIndex(index), standIn);
}

// The program folder as a test builds it: SFonts files whose names sort differently from the order in
// which they were made (and from any folder order).
TEST(VectFontRegistry, SingleLineFontsAreRegisteredInSortedFileNameOrder) {
  test::TTempDir dir;
  const auto sfonts = dir.Path() / "SFonts";
  auto fontWithGlyph = [](std::int32_t code) { return TFndBytes().Glyph(code, {{0, 0}, {1, 1}}).I32(-1).Bytes(); };
  WriteFile((sfonts / "b.fnd").string(), fontWithGlyph('b'));
  WriteFile((sfonts / "Z.fnd").string(), fontWithGlyph('Z'));
  WriteFile((sfonts / "a.fnd").string(), fontWithGlyph('a'));
  WriteFile((sfonts / "c.FND").string(), fontWithGlyph('c'));
  WriteFile((sfonts / "broken.fnd").string(), "\x01");
  WriteFile((sfonts / "notes.txt").string(), fontWithGlyph('n'));
  std::filesystem::create_directories(sfonts / "folder.fnd");
  WriteFile(dir.File("RomanC.fnd"), fontWithGlyph('R'));

  TFontMessages messages;
  TVectFontRegistry registry(messages.Sink());
  // RomanC.fnd in the folder itself becomes font 0. Files ending in .fnd under SFonts, matched
  // regardless of case, become 1, 2, … in byte order of their names. The text file and the folder
  // named folder.fnd are skipped.
  const auto entries = RegisterProgramFonts(registry, dir.Path());

  ASSERT_NE(registry.FontAt(0), nullptr);
  EXPECT_NE(registry.FontAt(0)->GetChar('R'), nullptr);
  // Byte order: capitals before small letters; the broken file keeps its place.
  const std::vector<std::pair<std::string, std::int32_t>> expected{
      {"Z", 'Z'}, {"a", 'a'}, {"b", 'b'}, {"broken", 0}, {"c", 'c'}};
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(entries[i].Index, int(i) + 1);
    EXPECT_EQ(entries[i].Name, expected[i].first);
    // The broken file keeps an entry and its index but is not registered, and it is the only one
    // reported.
    EXPECT_EQ(entries[i].Registered, expected[i].second != 0);
    const TVectFont* font = registry.FontAt(int(i) + 1);
    if (expected[i].second) {
      ASSERT_NE(font, nullptr);
      EXPECT_NE(font->GetChar(expected[i].second), nullptr);
    } else {
      EXPECT_EQ(font, nullptr);
    }
  }
  EXPECT_FALSE(registry.IsRegistered(6));
  ASSERT_EQ(messages.Texts.size(), 1u);
  EXPECT_NE(messages.Texts[0].find("broken.fnd"), std::string::npos) << messages.Texts[0];
}

TEST(VectFontRegistry, AProgramFolderWithoutFontsRegistersNothingAndSaysSo) {
  test::TTempDir dir;
  TFontMessages messages;
  TVectFontRegistry registry(messages.Sink());
  EXPECT_TRUE(RegisterProgramFonts(registry, dir.Path()).empty());
  EXPECT_FALSE(registry.IsRegistered(0));
  ASSERT_EQ(messages.Texts.size(), 1u);
  // An empty folder yields no entries and one message naming the missing RomanC.fnd.
  EXPECT_EQ(messages.Texts[0], "File not found!\r\n" + dir.File("RomanC.fnd"));
}

// The fonts the build makes from the Hershey data: a capital is 1 high on the baseline y = 0, the ink
// starts at x = 0, and the printable ASCII characters but the space have glyphs (the Greek simplex face
// has none for Y and Z).
TEST(GeneratedVectFonts, AreScaledToACapitalOfOneOnTheBaseline) {
  TFontMessages messages;
  TVectFontRegistry registry(messages.Sink());
  const auto entries = RegisterProgramFonts(registry, VORLAN_PROGRAM_DIR);
  EXPECT_TRUE(messages.Texts.empty()) << messages.Texts.front();
  ASSERT_GE(entries.size(), 5u);
  EXPECT_EQ(entries.front().Name, "Block");  // font 1 is the plain engraving face
  // The bound is inclusive because font 0 (RomanC) has no entry, so entries run from index 1 to
  // size.
  for (int index = 0; index <= int(entries.size()); ++index) {
    SCOPED_TRACE(index == 0 ? std::string("RomanC") : entries[std::size_t(index) - 1].Name);
    const TVectFont* font = registry.FontAt(index);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetChar(' '), nullptr);
    int printable = 0;
    for (int code = 33; code <= 126; ++code) {
      const TVectChar* glyph = font->GetChar(std::int32_t(code));
      if (!glyph) continue;
      ++printable;
      double minX = 1e9;
      for (std::int32_t s = 0; s < glyph->StrokesCount(); ++s)
        for (std::uint32_t i = 0; i < glyph->Stroke(s).Count(); ++i) minX = std::min(minX, glyph->Stroke(s)[i].X);
      EXPECT_NEAR(minX, 0, 1e-12) << code;
    }
    // At least 90 of the 94 codes from 33 to 126 must have glyphs.
    EXPECT_GE(printable, 90);
    for (char capital : {'E', 'T', 'L'}) {
      const TRect2D e = font->GetChar(capital)->Extent();
      EXPECT_NEAR(e.Top(), 1, 1e-12) << capital;
      EXPECT_NEAR(e.Bottom(), 0, 1e-12) << capital;
      EXPECT_GT(e.Right(), 0.4) << capital;
    }
  }
}

}  // namespace
}  // namespace vorlan
