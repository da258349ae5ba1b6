/*
 * Tests the binary stream layer. Fixed-size fields are written in little-endian order and read
 * back from memory. A read past the end raises EStreamError without allocating the requested
 * length. File streams round-trip their data, and atomic whole-file writes keep the file's
 * permissions and leave the old file, with no temporaries, when they fail.
 */
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "support/TempDir.h"

namespace vorlan {
namespace {

TEST(Stream, FieldsAreLittleEndianWithoutPadding) {
  TMemoryStream s;
  s.WriteU8(2);
  s.WriteU16(0x0102);
  s.WriteI32(-2);
  s.WriteF64(1.0);
  // One, two, four and eight bytes add up to 15, so any padding between fields would make the
  // string longer.
  EXPECT_EQ(s.Bytes(), std::string("\x02\x02\x01\xFE\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00\xF0\x3F", 15));
  s.Seek(0);
  EXPECT_EQ(s.ReadU8(), 2);
  EXPECT_EQ(s.ReadU16(), 0x0102);
  EXPECT_EQ(s.ReadI32(), -2);
  EXPECT_EQ(s.ReadF64(), 1.0);
  // All 15 bytes have been consumed, so even a single further byte is past the end.
  EXPECT_THROW(s.ReadU8(), EStreamError);
}

TEST(Stream, AReadPastTheEndNeverAllocatesTheClaimedLength) {
  TMemoryStream s(std::string("abc"));
  // A request far beyond the three bytes must throw before reserving that much, and it must not
  // move the position, since the next read still returns all three bytes.
  EXPECT_THROW(s.ReadBytes(0x7FFFFFFF), EStreamError);
  EXPECT_EQ(s.ReadBytes(3), "abc");
}

TEST(Stream, FilesRoundTrip) {
  test::TTempDir dir;
  {
    TFileStream out(dir.File("a.bin"), TFileStream::TMode::Create);
    out.WriteI32(42);
    out.WriteBytes("xyz");
    // The writer is closed before the reader opens the file, which then holds seven bytes: four
    // for the integer and three for the text.
    out.Close();
  }
  TFileStream in(dir.File("a.bin"), TFileStream::TMode::Read);
  EXPECT_EQ(in.Size(), 7u);
  EXPECT_EQ(in.ReadI32(), 42);
  EXPECT_EQ(in.ReadBytes(3), "xyz");
  EXPECT_THROW(in.ReadU8(), EStreamError);
  EXPECT_THROW(TFileStream(dir.File("missing"), TFileStream::TMode::Read), EStreamError);
}

TEST(Stream, AtomicWriteReplacesOrLeavesTheOldFile) {
  test::TTempDir dir;
  const std::string target = dir.File("drawing.fwp");
  WriteFileAtomically(target, "old");
  // These 0640 permissions must survive the replacement, which is what the check below expects.
  chmod(target.c_str(), 0640);
  WriteFileAtomically(target, "new contents");
  EXPECT_EQ(ReadWholeFile(target), "new contents");
  EXPECT_EQ(
      std::filesystem::status(target).permissions() & std::filesystem::perms::all,
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);

  if (geteuid() != 0) {  // root writes anywhere; the read-only folder proves nothing then
    // With the folder read-only no temporary can be created, so the write fails and the old
    // contents stay.
    chmod(dir.Path().c_str(), 0500);
    EXPECT_THROW(WriteFileAtomically(target, "lost"), EStreamError);
    chmod(dir.Path().c_str(), 0700);
    EXPECT_EQ(ReadWholeFile(target), "new contents");
  }
  EXPECT_THROW(WriteFileAtomically(dir.File("no/such/folder/x"), "x"), EStreamError);
  // No temporary files are left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  // Only the target remains, so neither the success nor any failure left a temporary behind.
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace vorlan
