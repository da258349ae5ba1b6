// The tracer's output reads back through the import: the built qztr program traces fixture bitmaps and
// every polyline it wrote arrives with all its vertices, closed ones closed.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <sstream>

#include "DxfTestSupport.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

// Declared for posix_spawn, which hands the test's own environment to the child.
extern char** environ;

namespace vorlan {
namespace {

// Starts args[0] with args as its argv and waits for it. Returns the exit status, or -1 when
// spawning or waiting fails or the child did not exit normally, for example when a signal ended
// it.
int RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The const_cast only fits posix_spawn's char* argv; the strings stay alive in args for the
  // whole call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // posix_spawn needs argv to end with a null pointer.
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The LWPOLYLINEs of the file by a plain reading of its lines: vertex count (90) and closed flag (70).
std::vector<std::pair<int, bool>> PolylinesInText(const std::string& text) {
  std::vector<std::pair<int, bool>> found;
  std::istringstream in(text);
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value)) {
    const int c = std::stoi(code);
    // Each LWPOLYLINE starts a new entry with no vertices and open; later 90 and 70 codes fill
    // that entry, and such codes before the first LWPOLYLINE are ignored.
    if (c == 0 && value == "LWPOLYLINE") found.push_back({0, false});
    if (c == 90 && !found.empty()) found.back().first = std::stoi(value);
    // Only bit 1 of group 70 counts, so 1 and 129 both mean closed.
    if (c == 70 && !found.empty()) found.back().second = (std::stoi(value) & 1) != 0;
  }
  return found;
}

TEST(DxfTracerRoundTrip, PolylinesOfTheTracerReadBack) {
  const std::string qztr = std::string(VORLAN_PROGRAM_DIR) + "/qztr";
  test::TTempDir dir;
  struct TCase {
    const char* Bitmap;
    bool CentreLine;
  } cases[] = {
      {"rgb24_3x3_hand.bmp", false}, {"pal1_3x3_topdown_hand.bmp", false}, {"pal1_3x3_topdown_hand.bmp", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Bitmap);
    // Centre-line runs get their own file name, so one bitmap traced both ways writes two files.
    const std::string out = dir.File(std::string(c.Bitmap) + (c.CentreLine ? ".c.dxf" : ".dxf"));
    std::vector<std::string> args = {qztr, "-et", "0.1", "-fi", "1", "-ct", "90", "-outfile", out};
    if (c.CentreLine) args.push_back("-cline");
    args.push_back(std::string(VORLAN_TEST_DATA_DIR) + "/model/" + c.Bitmap);
    ASSERT_EQ(RunProgram(args), 0);
    // The expected polylines come from the written text itself, independent of the importer under
    // test.
    const auto expected = PolylinesInText(ReadWholeFile(out));
    ASSERT_FALSE(expected.empty());

    auto run = test::ImportDxfFile(out);
    ASSERT_TRUE(run->Complete);
    EXPECT_FALSE(run->Importer->ErrorFlag);
    auto polylines = run->ObjectsOf<TPolyline2D>();
    ASSERT_EQ(polylines.size(), expected.size());
    EXPECT_EQ(run->Importer->Counters.PolylineCount, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const auto points = test::WorldPoints(*polylines[i]);
      const auto [count, closed] = expected[i];
      // A closed polyline reads back with its first vertex repeated at the end, so 4 vertices and
      // closed give 5 points.
      ASSERT_EQ(points.size(), static_cast<std::size_t>(count + (closed ? 1 : 0)));
      if (closed) {
        EXPECT_DOUBLE_EQ(points.back().X, points.front().X);
        EXPECT_DOUBLE_EQ(points.back().Y, points.front().Y);
      }
      // Pixel coordinates of a 3 x 3 image.
      for (const TPointXY& p : points) {
        EXPECT_GE(p.X, -0.5);
        EXPECT_LE(p.X, 3.5);
        EXPECT_GE(p.Y, -0.5);
        EXPECT_LE(p.Y, 3.5);
      }
    }
  }
}

}  // namespace
}  // namespace vorlan
