// The tool record: its exact bytes, the name limit, the refusal of damaged records and the shape rules
// of the tool types.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machining/DatiUtensile.h"
#include "model/TesrakException.h"
#include "platform/AppConfig.h"
#include "platform/Stream.h"

namespace vorlan {
namespace {

// Little-endian fields appended by hand, so that the layout is checked against the record's own
// description and not against the writer.
struct TBytes {
  std::string Data;
  template <typename T>
  TBytes& Put(T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    Data.append(raw, sizeof(T));
    return *this;
  }
  // Appends the text without a length; the caller writes the length field before it.
  TBytes& Text(const std::string& text) {
    Data += text;
    return *this;
  }
};

// A record with every field set to a value of its own.
std::string RecordBytes(const std::string& name, std::int32_t nameLength, std::int32_t spindleDir = 1,
                        std::uint8_t coolant = 1, std::int32_t toolType = 3) {
  // Field order: number 7, spindle speed 18000, spindle direction, feed 650.5, plunge 120.25,
  // coolant byte, name length, name, tool type, five doubles (diameter, corner radius, angle, flat
  // diameter, pass Z), then the zero reserved block. nameLength is written as given, so it may
  // disagree with the name.
  TBytes b;
  b.Put<std::int32_t>(7).Put<std::int32_t>(18000).Put<std::int32_t>(spindleDir);
  b.Put<double>(650.5).Put<double>(120.25).Put<std::uint8_t>(coolant);
  b.Put<std::int32_t>(nameLength).Text(name);
  b.Put<std::int32_t>(toolType);
  for (double v : {6.35, 0.5, 60.0, 0.2, 1.5}) b.Put<double>(v);
  b.Data += std::string(ToolReservedBytes, '\0');
  return b.Data;
}

// Besides filling the fields, checks that ReadTool consumed exactly the whole record, leaving no
// byte unread.
TDatiUtensile Read(const std::string& bytes) {
  TMemoryStream s(bytes);
  TDatiUtensile tool;
  ReadTool(s, tool);
  EXPECT_EQ(s.Position(), bytes.size());
  return tool;
}

std::string WrittenTool(const TDatiUtensile& tool) {
  TMemoryStream s;
  WriteTool(s, tool);
  return s.TakeBytes();
}

TEST(ToolRecord, AHandBuiltRecordReadsIntoEveryFieldAndWritesBackByteForByte) {
  // The default spindle direction 1 and type 3 read back as CounterClockwise and Conical.
  const std::string bytes = RecordBytes("V-bit", 5);
  const TDatiUtensile tool = Read(bytes);
  EXPECT_EQ(tool.ToolNumber, 7);
  EXPECT_EQ(tool.SpindleSpeed, 18000);
  EXPECT_EQ(tool.SpindleDir, SpindleDirection::CounterClockwise);
  EXPECT_EQ(tool.FeedRate, 650.5);
  EXPECT_EQ(tool.PlungeRate, 120.25);
  EXPECT_TRUE(tool.Coolant);
  EXPECT_EQ(tool.ToolName, "V-bit");
  EXPECT_EQ(tool.ToolType, ToolType::Conical);
  EXPECT_EQ(tool.Diameter, 6.35);
  EXPECT_EQ(tool.CornerRadius, 0.5);
  EXPECT_EQ(tool.Angle, 60);
  EXPECT_EQ(tool.FlatDiameter, 0.2);
  EXPECT_EQ(tool.PassZ, 1.5);
  // Byte-for-byte equality also covers the reserved block.
  EXPECT_EQ(WrittenTool(tool), bytes);
}

TEST(ToolRecord, TheRecordIs157BytesPlusTheName) {
  TDatiUtensile tool;
  // A default tool has an empty name, so this is the fixed part alone: 77 bytes of fields plus 80
  // reserved.
  EXPECT_EQ(WrittenTool(tool).size(), 157u);
  tool.ToolName = "T1";
  const std::string bytes = WrittenTool(tool);
  ASSERT_EQ(bytes.size(), 159u);
  // From offset 29 come the name length 2 as four bytes, then the two name bytes.
  EXPECT_EQ(bytes.substr(29, 6), std::string("\x02\x00\x00\x00T1", 6));
  // The reserved block starts after the 77 field bytes plus the 2-byte name, and runs to the end.
  EXPECT_EQ(bytes.substr(77 + 2), std::string(80, '\0'));  // the reserved block
  // Whatever the reserved block holds (a later version's values) goes back as it was, and means nothing
  // to the tool.
  std::string dirty = RecordBytes("", 0);
  // With an empty name the fields end at offset 77, so offset 100 lies inside the reserved block.
  dirty[100] = 'x';
  EXPECT_EQ(WrittenTool(Read(dirty)), dirty);
  // The two tools compare equal, so equality does not look at the kept reserved bytes.
  EXPECT_EQ(Read(dirty), Read(RecordBytes("", 0)));
}

TEST(ToolRecord, NamesAreStoredUpToFiftyBytes) {
  const std::string sixty(60, 'n');
  TDatiUtensile tool;
  tool.ToolName = sixty;
  const std::string bytes = WrittenTool(tool);
  // A 60-byte name is written as 50 bytes, so the record is 207 bytes long.
  EXPECT_EQ(bytes.size(), 157u + 50);
  EXPECT_EQ(Read(bytes).ToolName, std::string(50, 'n'));
  // A record of an older writer with a longer name: the name is cut, the rest still read.
  const TDatiUtensile longer = Read(RecordBytes(sixty, 60));
  EXPECT_EQ(longer.ToolName, std::string(50, 'n'));
  EXPECT_EQ(longer.PassZ, 1.5);
  // A length below 1 is an empty name.
  EXPECT_EQ(Read(RecordBytes("", -4)).ToolName, "");
  // A character is never split at the limit; bytes that are not UTF-8 are cut at the limit.
  EXPECT_EQ(CutToolName(std::string(49, 'a') + "\xC3\xA9" + "b"), std::string(49, 'a'));
  // 48 bytes plus two makes exactly 50, so the character stays.
  EXPECT_EQ(CutToolName(std::string(48, 'a') + "\xC3\xA9" + "b"), std::string(48, 'a') + "\xC3\xA9");
  EXPECT_EQ(CutToolName(std::string(49, 'a') + "\xE2\x82\xAC"), std::string(49, 'a'));
  // Lone 0xE9 bytes are not valid UTF-8, so the plain 50-byte limit applies.
  EXPECT_EQ(CutToolName(std::string(60, '\xE9')), std::string(50, '\xE9'));
}

TEST(ToolRecord, ValuesBeyondTheListsAreKeptAsReadAndWrittenBackUnchanged) {
  struct Row {
    const char* Name;
    std::string Bytes;
  };
  std::string reserved = RecordBytes("", 0);
  // A byte near the end of the reserved block, which is the last part of the record.
  reserved[reserved.size() - 3] = '\x5A';
  const Row rows[] = {
      {"spindle direction 3", RecordBytes("", 0, 3)},
      {"spindle direction -1", RecordBytes("", 0, -1)},
      {"spindle direction 2^31-1", RecordBytes("", 0, 0x7FFFFFFF)},
      {"coolant 2", RecordBytes("", 0, 1, 2)},
      {"coolant 0xFF", RecordBytes("", 0, 1, 0xFF)},
      {"tool type 6", RecordBytes("", 0, 1, 1, 6)},
      {"tool type -1", RecordBytes("", 0, 1, 1, -1)},
      {"a reserved byte", reserved},
  };
  for (const Row& row : rows) {
    TDatiUtensile tool = Read(row.Bytes);
    // Out-of-range spindle, coolant and type values, and a set reserved byte, all come back byte
    // for byte.
    EXPECT_EQ(WrittenTool(tool), row.Bytes) << row.Name;
    // A coolant byte above 1 is on; switching it off writes 0, on again writes 1.
    if (row.Bytes[28] != 0 && row.Bytes[28] != 1) {
      EXPECT_TRUE(tool.Coolant) << row.Name;
      tool.Coolant = false;
      EXPECT_EQ(WrittenTool(tool)[28], 0) << row.Name;
      tool.Coolant = true;
      // The kept raw coolant byte is now 0, which disagrees with Coolant being on, so the writer
      // writes 1 instead of the kept value.
      tool.AsRead.Coolant = 0;
      EXPECT_EQ(WrittenTool(tool)[28], 1) << row.Name;
    }
  }
}

TEST(ToolRecord, DamagedRecordsAreRefusedAndLeaveTheToolAsItWas) {
  const std::string good = RecordBytes("Ball 6", 6);
  struct Row {
    const char* Name;
    std::string Bytes;
  };
  std::vector<Row> rows = {
      {"name longer than the bytes left", RecordBytes("ab", 0x7FFFFFFF)},
      {"name eating the fields after it", RecordBytes("ab", 2 + 40)},
  };
  // Every truncation of a good record, from empty to one byte short.
  for (std::size_t cut = 0; cut < good.size(); ++cut) rows.push_back({"truncated", good.substr(0, cut)});
  for (const Row& row : rows) {
    TMemoryStream s(row.Bytes);
    TDatiUtensile tool;
    // A marker name that a refused read must leave in place, so no partly read record reaches the
    // tool's name.
    tool.ToolName = "kept";
    try {
      ReadTool(s, tool);
      ADD_FAILURE() << row.Name << " (" << row.Bytes.size() << " bytes): no error";
    } catch (const ECADFileNotValid& e) {
      EXPECT_STREQ(e.what(), "LoadFromStream: Invalid stream.") << row.Name;
    }
    EXPECT_EQ(tool.ToolName, "kept") << row.Name;
  }
}

TEST(ToolRecord, FlippedBytesGiveAToolThatWritesAsReadOrTheStreamError) {
  const std::string good = RecordBytes("Flat 3", 6);
  // Offset of the name length field, after the 29 bytes of fields before it.
  const std::size_t nameLength = 29;
  int refused = 0;
  for (std::size_t i = 0; i < good.size(); ++i) {
    for (unsigned char mask : {0x01, 0x80, 0xFF}) {
      std::string bytes = good;
      bytes[i] = static_cast<char>(bytes[i] ^ mask);
      TMemoryStream s(bytes);
      TDatiUtensile tool;
      try {
        ReadTool(s, tool);
      } catch (const ECADFileNotValid&) {
        ++refused;
        continue;
      }
      // Whatever was read must be stable under a write and a second read.
      EXPECT_EQ(Read(WrittenTool(tool)), tool) << i;
      // Outside the name length every byte is kept.
      if (i < nameLength || i >= nameLength + 4) {
        EXPECT_EQ(WrittenTool(tool), bytes) << i;
      }
    }
  }
  // Some flips, such as those in the name length, must really be refused, so the loop cannot pass
  // just because nothing is ever rejected.
  EXPECT_GT(refused, 0);
}

TEST(ToolShape, EachTypeOffersItsOwnFields) {
  struct Row {
    std::int32_t Type;
    bool CornerShown, CornerEditable, CornerFromDiameter, AngleShown;
  };
  const Row rows[] = {
      {ToolType::Flat, false, false, false, false},  {ToolType::Toroidal, true, true, false, false},
      {ToolType::Ball, true, false, true, false},    {ToolType::Conical, false, false, false, true},
      {ToolType::Drill, false, false, false, false}, {ToolType::Undefined, false, false, false, false},
  };
  for (const Row& row : rows) {
    // Which form fields each tool type uses. Only Toroidal lets the corner radius be typed, Ball
    // shows it derived from the diameter, and only Conical shows the angle.
    const TToolShapeFields f = ShapeFieldsFor(row.Type);
    EXPECT_EQ(f.CornerRadiusShown, row.CornerShown) << row.Type;
    EXPECT_EQ(f.CornerRadiusEditable, row.CornerEditable) << row.Type;
    EXPECT_EQ(f.CornerRadiusFromDiameter, row.CornerFromDiameter) << row.Type;
    EXPECT_EQ(f.AngleShown, row.AngleShown) << row.Type;
  }
}

TEST(ToolCaption, NameThenTheDiameterInParentheses) {
  TAppConfig config("unused.ini", TIniFile());
  TDatiUtensile tool;
  tool.ToolName = "End mill";
  tool.Diameter = 2.5;
  EXPECT_EQ(ToolCaption(tool, "diameter", config), "End mill (diameter 2.5)");
  tool.Diameter = 4;
  EXPECT_EQ(ToolCaption(tool, "D", config), "End mill (D 4)");
  tool.ToolName = "End mill  ";  // no double blank
  // Trailing blanks of the name are dropped before the parenthesis, so a single blank separates
  // them.
  EXPECT_EQ(ToolCaption(tool, "D", config), "End mill (D 4)");
  tool.ToolName.clear();
  // An empty name leaves the parenthesised part alone, with no leading blank.
  EXPECT_EQ(ToolCaption(tool, "D", config), "(D 4)");
  tool.ToolName = "End mill";
  config.SetUnit(false);
  tool.Diameter = 0.125;
  // After SetUnit(false) the diameter still prints as 0.125, not rounded to fewer places.
  EXPECT_EQ(ToolCaption(tool, "diameter", config), "End mill (diameter 0.125)");
}

}  // namespace
}  // namespace vorlan
