#include "DxfWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <sstream>

#include "QztrTestSupport.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

namespace vorlan::qztr {
namespace {

TEST(DxfWriter, WritesPolylinesAStandardReaderTakes) {
  const std::vector<TPolyline> polylines = {
      {{{0, 0}, {10.25, 0}, {10.25, 7.5}}, true},
      {{{1.0004, -2.5}, {1234.5678, 0.1}}, false},
      {{{3, 3}}, false},  // a single vertex is no polyline and is left out
  };
  // Numbers keep the "." even where the user's locale writes a comma.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  if (comma) std::locale::global(std::locale("de_DE.UTF-8"));
  const std::string text = FormatDxf(polylines);
  if (comma) std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, saved.c_str());

  const auto back = test::ReadDxf(text);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_TRUE(back[0].Closed);
  EXPECT_FALSE(back[1].Closed);
  ASSERT_EQ(back[0].Points.size(), 3u);
  EXPECT_EQ(back[0].Points[2].X, 10.25);
  EXPECT_EQ(back[0].Points[2].Y, 7.5);
  ASSERT_EQ(back[1].Points.size(), 2u);
  EXPECT_EQ(back[1].Points[0].X, 1.0);  // a thousandth of a pixel is the precision
  EXPECT_EQ(back[1].Points[0].Y, -2.5);
  EXPECT_EQ(back[1].Points[1].X, 1234.568);
  EXPECT_EQ(test::ReadDxf(FormatDxf({})).size(), 0u);
}

// A Python interpreter that has the ezdxf module (Debian's python3-ezdxf installs it for the system's
// interpreter), or none.
std::string PythonWithEzdxf() {
  std::vector<std::string> candidates = {"/usr/bin/python3"};
  if (const char* path = std::getenv("PATH")) {
    std::istringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');)
      if (!dir.empty()) candidates.push_back(dir + "/python3");
  }
  for (const std::string& python : candidates) {
    if (access(python.c_str(), X_OK) != 0) continue;
    if (test::RunProgram(python, {"-c", "import ezdxf"}).ExitCode == 0) return python;
  }
  return {};
}

TEST(DxfWriter, AnOutsideReaderKeepsVersionUnitsAndClosedFlags) {
  const std::string python = PythonWithEzdxf();
  if (python.empty()) GTEST_SKIP() << "no Python interpreter with the ezdxf module (python3-ezdxf)";
  vorlan::test::TTempDir dir;
  const std::string file = dir.File("csq.tmp");
  WriteDxf(file, {{{{0, 0}, {10.25, 0}, {10.25, 7.5}}, true}, {{{1, -2.5}, {4, 0.125}}, false}});
  const char* script =
      "import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "print(doc.dxfversion, doc.header.get('$INSUNITS'), doc.header.get('$MEASUREMENT'))\n"
      "for e in doc.modelspace():\n"
      "    points = ' '.join('%g,%g' % (x, y) for x, y in e.get_points('xy'))\n"
      "    print(e.dxftype(), e.dxf.layer, int(e.closed), points)\n";
  const test::TProcessResult run = test::RunProgram(python, {"-c", script, file});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "AC1015 0 1\n"
            "LWPOLYLINE 0 1 0,0 10.25,0 10.25,7.5\n"
            "LWPOLYLINE 0 0 1,-2.5 4,0.125\n");
}

TEST(DxfWriter, OutputAppearsWholeOrNotAtAll) {
  vorlan::test::TTempDir dir;
  const std::string target = dir.File("csq.tmp");
  WriteFileAtomically(target, "123456789\n");  // what the vectorize command leaves as a write test
  WriteDxf(target, {{{{0, 0}, {1, 1}}, false}});
  EXPECT_EQ(test::ReadDxf(ReadWholeFile(target)).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(target + ".part"));

  // Failures raise and leave no part file behind: a missing folder, a name taken by a folder, and a
  // folder without write permission (which keeps the old file as it was).
  EXPECT_THROW(WriteDxf(dir.File("missing/csq.tmp"), {}), EOutputFailed);
  const std::string folder = dir.File("folder");
  std::filesystem::create_directories(folder + "/inside");
  EXPECT_THROW(WriteDxf(folder, {}), EOutputFailed);
  EXPECT_FALSE(std::filesystem::exists(folder + ".part"));

  const std::string locked = dir.File("locked");
  std::filesystem::create_directory(locked);
  WriteFileAtomically(locked + "/csq.tmp", "old");
  chmod(locked.c_str(), 0500);
  if (access(locked.c_str(), W_OK) != 0) {  // root writes anyway; then the cases above must do
    EXPECT_THROW(WriteDxf(locked + "/csq.tmp", {}), EOutputFailed);
    EXPECT_EQ(ReadWholeFile(locked + "/csq.tmp"), "old");
  }
}

}  // namespace
}  // namespace vorlan::qztr
