// Tool library files: count and records, refusal of damaged files as a whole, where a library name
// leads, and the library shipped with the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "machining/ToolLibrary.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

// Three records that differ in name, type, size, coolant and spindle direction. The third has no
// name, so its record is the fixed part alone.
TToolList ThreeTools() {
  TToolList tools(3);
  tools[0].ToolName = "End mill 3";
  tools[0].ToolNumber = 1;
  tools[1].ToolName = "Ball 6";
  tools[1].ToolType = ToolType::Ball;
  tools[1].Diameter = 6;
  tools[1].CornerRadius = 3;
  tools[1].Coolant = true;
  tools[2].ToolType = ToolType::Drill;  // no name
  tools[2].SpindleDir = SpindleDirection::Off;
  return tools;
}

// Writes the list into a memory stream and returns the bytes, so the tests can compare whole files
// as strings.
std::string WrittenLibrary(const TToolList& tools) {
  TMemoryStream s;
  WriteToolLibrary(s, tools);
  return s.TakeBytes();
}

TToolList ReadLibrary(const std::string& bytes) {
  TMemoryStream s(bytes);
  return ReadToolLibrary(s);
}

TEST(ToolLibrary, AFileIsTheCountAndTheRecordsAndReadsBackInItsOrder) {
  const TToolList tools = ThreeTools();
  const std::string bytes = WrittenLibrary(tools);
  // A 4-byte count comes first, then the records. Each record is 157 fixed bytes plus its name:
  // "End mill 3" adds 10, "Ball 6" adds 6 and the unnamed drill adds nothing.
  ASSERT_EQ(bytes.size(), 4 + 3 * 157u + 10 + 6);
  // The leading count is a 32-bit integer holding 3, the number of records.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\x00\x00\x00", 4));
  EXPECT_EQ(ReadLibrary(bytes), tools);
  // Writing what was read gives the same bytes again, so a round trip loses and normalises
  // nothing.
  EXPECT_EQ(WrittenLibrary(ReadLibrary(bytes)), bytes);
  // An empty list writes just the count and reads back empty.
  EXPECT_TRUE(ReadLibrary(WrittenLibrary({})).empty());

  test::TTempDir dir;
  const std::string file = dir.File("Tools_mm.tlb");
  SaveToolLibrary(file, tools);
  // The saved file holds exactly the bytes the stream writer produces.
  EXPECT_EQ(ReadWholeFile(file), bytes);
  EXPECT_EQ(LoadToolLibrary(file), tools);
  // Saving again replaces the whole file and leaves no temporary file beside it.
  SaveToolLibrary(file, {tools[2]});
  EXPECT_EQ(LoadToolLibrary(file), TToolList{tools[2]});
  // After the second save the folder holds exactly one entry, the library file itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  // A file that cannot be opened fails as a stream error, not as an invalid library.
  EXPECT_THROW(LoadToolLibrary(dir.File("missing.tlb")), EStreamError);
}

TEST(ToolLibrary, ADamagedFileIsRefusedWhole) {
  const std::string bytes = WrittenLibrary(ThreeTools());
  // Replaces the leading count of the valid bytes and keeps the three records, so only the count
  // disagrees with the data.
  auto withCount = [&](std::int32_t count) {
    TMemoryStream s;
    s.WriteI32(count);
    return s.TakeBytes() + bytes.substr(4);
  };
  struct Row {
    const char* Name;
    std::string Bytes;
  };
  std::vector<Row> rows = {
      {"negative count", withCount(-1)},
      {"count beyond the bytes left", withCount(0x7FFFFFFF)},
      {"one record more than there are", withCount(4)},
      {"one record less than there are", withCount(2)},
      {"a byte after the last record", bytes + "x"},
  };
  // Every prefix shorter than the whole file, down to zero bytes, must be refused as well.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) rows.push_back({"truncated", bytes.substr(0, cut)});
  for (const Row& row : rows) {
    try {
      ReadLibrary(row.Bytes);
      // Reached only if reading did not throw, so a partial list coming back fails the test.
      ADD_FAILURE() << row.Name << " (" << row.Bytes.size() << " bytes): no error";
    } catch (const ECADFileNotValid& e) {
      EXPECT_STREQ(e.what(), "LoadFromStream: Invalid stream.") << row.Name;
    }
  }
}

TEST(ToolLibrary, FlippedBytesNeverCrashTheReader) {
  const std::string bytes = WrittenLibrary(ThreeTools());
  // Each byte is flipped with three masks. The result must either be refused with ECADFileNotValid
  // or be a list that survives a write and a second read unchanged; any other exception fails the
  // test.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    for (unsigned char mask : {0x01, 0x40, 0xFF}) {
      std::string damaged = bytes;
      damaged[i] = static_cast<char>(damaged[i] ^ mask);
      try {
        const TToolList tools = ReadLibrary(damaged);
        EXPECT_EQ(ReadLibrary(WrittenLibrary(tools)), tools) << i;
      } catch (const ECADFileNotValid&) {
      }
    }
  }
}

TEST(ToolLibrary, ARelativeLibraryNameLivesInTheUsersToolsFolder) {
  // A relative name is joined under a tools folder inside the given data folder; an absolute path
  // is returned as given.
  EXPECT_EQ(ToolLibraryPath("/home/u/.local/share/vorlan", "Tools_mm.tlb"),
            "/home/u/.local/share/vorlan/tools/Tools_mm.tlb");
  EXPECT_EQ(ToolLibraryPath("/home/u/.local/share/vorlan", "/mnt/shop/router.tlb"), "/mnt/shop/router.tlb");
}

TEST(ToolLibrary, TheShippedLibraryHoldsMetricEndMillsABallMillAVBitAndDrills) {
  // Reads the library file under tools in the program folder that VORLAN_PROGRAM_DIR names.
  const TToolList tools = LoadToolLibrary(std::string(VORLAN_PROGRAM_DIR) + "/tools/Tools_mm.tlb");
  auto count = [&](std::int32_t type) {
    return std::count_if(tools.begin(), tools.end(), [&](const TDatiUtensile& t) { return t.ToolType == type; });
  };
  EXPECT_GE(count(ToolType::Flat), 2);
  EXPECT_EQ(count(ToolType::Ball), 1);
  EXPECT_EQ(count(ToolType::Conical), 1);
  EXPECT_GE(count(ToolType::Drill), 2);
  for (std::size_t i = 0; i < tools.size(); ++i) {
    const TDatiUtensile& t = tools[i];
    // Tools are numbered 1, 2, 3 in file order, with no gap and no repeat.
    EXPECT_EQ(t.ToolNumber, static_cast<int>(i) + 1) << t.ToolName;
    EXPECT_FALSE(t.ToolName.empty());
    EXPECT_LE(t.ToolName.size(), MaxToolNameLength);
    // Sizes of a small router's tools in millimetres, not inches.
    EXPECT_GE(t.Diameter, 1) << t.ToolName;
    EXPECT_LE(t.Diameter, 12) << t.ToolName;
    EXPECT_GT(t.FeedRate, 0) << t.ToolName;
    EXPECT_GT(t.PlungeRate, 0) << t.ToolName;
    EXPECT_GT(t.PassZ, 0) << t.ToolName;
    if (t.ToolType == ToolType::Ball) {
      // A ball mill's corner radius is half its diameter, for example 3 for a 6 mm ball.
      EXPECT_EQ(t.CornerRadius, t.Diameter / 2) << t.ToolName;
    }
    if (t.ToolType == ToolType::Conical) {
      EXPECT_GT(t.Angle, 0) << t.ToolName;
    }
  }
}

}  // namespace
}  // namespace vorlan
