/*
 * Helpers for the tracer tests. They paint rectangles and discs into a TBitImage, parse DXF text
 * back into polylines while reporting each structural deviation as a gtest failure, run an
 * executable as a child process and capture its output, and measure polylines. ReadDxf first
 * splits the text into group code/value pairs, then walks them with one cursor through the header,
 * the entities and the end marker. RunProgram sends the child's standard output and error to files
 * in a temporary directory and reads them only after the child has exited.
 */
#include "QztrTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "support/TempDir.h"

extern char** environ;

namespace vorlan::qztr::test {

// Both corners are included, so FillRect(img, 2, 3, 4, 3) sets exactly (2,3), (3,3) and (4,3).
void FillRect(TBitImage& image, int x0, int y0, int x1, int y1, bool on) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) image.Set(x, y, on);
}

// A pixel is set when its centre lies within r of (cx, cy): with cx = cy = r = 1, pixel (0,0) has
// its centre 0.71 away and is set, while (2,2), whose centre is 2.12 away, is not.
void FillDisc(TBitImage& image, double cx, double cy, double r, bool on) {
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) image.Set(x, y, on);
}

namespace {

// The whole string must be consumed, so "1.5 " or "" adds a failure; from_chars leaves v untouched
// when nothing parses, so the result is then 0.
double Number(const std::string& value) {
  double v = 0;
  const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
  if (ec != std::errc() || ptr != value.data() + value.size()) ADD_FAILURE() << "not a number: \"" << value << "\"";
  return v;
}

}  // namespace

std::vector<TPolyline> ReadDxf(const std::string& text) {
  std::vector<std::pair<int, std::string>> pairs;
  std::istringstream in(text);
  std::string codeLine, value;
  while (std::getline(in, codeLine)) {
    if (!std::getline(in, value)) {
      ADD_FAILURE() << "a group code without a value at the end";
      break;
    }
    // A code line may be right-aligned, as in "  8"; more than three characters is refused, so
    // "1000" fails even though it parses.
    const std::size_t start = codeLine.find_first_not_of(' ');
    int code = 0;
    const auto [ptr, ec] = std::from_chars(codeLine.data() + (start == std::string::npos ? 0 : start),
                                           codeLine.data() + codeLine.size(), code);
    if (ec != std::errc() || ptr != codeLine.data() + codeLine.size() || codeLine.size() > 3) {
      ADD_FAILURE() << "bad group code line \"" << codeLine << "\"";
      return {};
    }
    // getline splits only on '\n', so CRLF text leaves '\r' at the end of every value; this is
    // reported, but the pair is still kept.
    if (value.find('\r') != std::string::npos) ADD_FAILURE() << "carriage return in a value";
    pairs.emplace_back(code, value);
  }

  std::vector<TPolyline> result;
  std::size_t i = 0;
  // The cursor advances only on an exact match of both code and value; after a mismatch the caller
  // stops reading.
  auto expect = [&](int code, const std::string& v) {
    if (i >= pairs.size() || pairs[i].first != code || pairs[i].second != v) {
      ADD_FAILURE() << "expected " << code << "/" << v << " at pair " << i;
      return false;
    }
    ++i;
    return true;
  };
  // The header names a version that has LWPOLYLINE (2000, AC1015, or later) and says that the
  // coordinates have no unit.
  if (!expect(0, "SECTION") || !expect(2, "HEADER")) return result;
  std::map<std::string, std::pair<int, std::string>> header;
  // A header variable is a code 9 pair with its name, followed by one pair holding its value; the
  // value's code is kept so that the checks below can demand code 1 or 70.
  while (i + 1 < pairs.size() && pairs[i].first == 9) {
    header[pairs[i].second] = pairs[i + 1];
    i += 2;
  }
  const auto version = header.find("$ACADVER");
  EXPECT_TRUE(version != header.end() && version->second.first == 1 && version->second.second >= "AC1015")
      << "no $ACADVER of release 2000 or later";
  // operator[] inserts an empty pair for a missing variable, so a missing variable fails just like
  // a wrong value.
  EXPECT_EQ(header["$INSUNITS"], std::make_pair(70, std::string("0")));
  EXPECT_EQ(header["$MEASUREMENT"], std::make_pair(70, std::string("1")));
  if (!expect(0, "ENDSEC")) return result;
  if (!expect(0, "SECTION") || !expect(2, "ENTITIES")) return result;
  // The groups of each entity run until the next code 0, which either starts the next LWPOLYLINE
  // or is the section's ENDSEC.
  while (i < pairs.size() && pairs[i] != std::pair<int, std::string>{0, "ENDSEC"}) {
    if (!expect(0, "LWPOLYLINE")) return result;
    TPolyline p;
    long count = -1;
    bool layer = false, flags = false;
    while (i < pairs.size() && pairs[i].first != 0) {
      const auto& [code, v] = pairs[i++];
      if (code == 8) {
        layer = v == "0";
      } else if (code == 90) {
        count = std::stol(v);
      } else if (code == 70) {
        const long f = std::stol(v);
        if (f != 0 && f != 1) ADD_FAILURE() << "polyline flags " << f;
        p.Closed = f == 1;
        flags = true;
      } else if (code == 10) {
        if (i >= pairs.size() || pairs[i].first != 20) {
          ADD_FAILURE() << "an X without its Y";
          return result;
        }
        p.Points.push_back({Number(v), Number(pairs[i++].second)});
      } else if (code == 42 || code == 40 || code == 41) {
        ADD_FAILURE() << "bulge or width group " << code << ": vertices must be straight";
      } else if (code != 100) {
        ADD_FAILURE() << "unexpected group " << code;
      }
    }
    EXPECT_TRUE(layer) << "polyline without layer 0";
    EXPECT_TRUE(flags) << "polyline without flags";
    // When group 90 is missing, count stays -1 and this check always fails.
    EXPECT_EQ(count, static_cast<long>(p.Points.size())) << "vertex count";
    if (p.Closed && p.Points.size() > 1) {
      EXPECT_FALSE(p.Points.front().X == p.Points.back().X && p.Points.front().Y == p.Points.back().Y)
          << "closed polyline repeats its first vertex";
    }
    result.push_back(std::move(p));
  }
  if (expect(0, "ENDSEC") && expect(0, "EOF")) {
    EXPECT_EQ(i, pairs.size()) << "data after EOF";
  }
  return result;
}

TProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
  vorlan::test::TTempDir dir;
  const std::string outName = dir.File("stdout"), errName = dir.File("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings held by all, so all must stay unchanged until posix_spawn
  // returns.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  TProcessResult result;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return result;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  // A child that ends by a signal gets -1 instead of an exit status.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  };
  result.Out = slurp(outName);
  result.Err = slurp(errName);
  return result;
}

// Shoelace sum over the implicitly closed vertex list: the square (0,0),(1,0),(1,1),(0,1) gives
// terms 0+1+1+0 = 2, so the area is 1; counter-clockwise order with Y up is positive, and fewer
// than three points give 0.
double SignedArea(const TPolyline& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.Points.size(); ++i) {
    const TPointXY& u = p.Points[i];
    const TPointXY& v = p.Points[(i + 1) % p.Points.size()];
    a += u.X * v.Y - v.X * u.Y;
  }
  return a / 2;
}

// Projects p onto each segment and clamps t to [0, 1]. For p = (1,1) and segment (0,0)-(2,0), t =
// 0.5 and the distance is 1. A zero-length segment measures to its point, and an open
// single-vertex polyline yields INFINITY.
double DistanceToPolyline(const TPointXY& p, const TPolyline& polyline) {
  double best = INFINITY;
  const std::size_t n = polyline.Points.size();
  const std::size_t segments = polyline.Closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const TPointXY& a = polyline.Points[i];
    const TPointXY& b = polyline.Points[(i + 1) % n];
    const double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(p.X - a.X - t * dx, p.Y - a.Y - t * dy));
  }
  return best;
}

}  // namespace vorlan::qztr::test
