#include "DxfWriter.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace vorlan::qztr {

namespace {

// Coordinates to a thousandth of a pixel, without trailing zeros; "." whatever the locale.
void AppendNumber(fmt::memory_buffer& out, double v) {
  char text[64];
  double rounded = std::round(v * 1000) / 1000;
  if (rounded == 0) rounded = 0;  // no "-0"
  const auto end = fmt::format_to_n(text, sizeof text - 1, "{:.3f}", rounded).out;
  const char* last = end;
  while (last > text && last[-1] == '0') --last;
  if (last > text && last[-1] == '.') --last;
  out.append(text, last);
  out.push_back('\n');
}

void AppendCode(fmt::memory_buffer& out, int code, std::string_view value) {
  fmt::format_to(std::back_inserter(out), "{:>3}\n{}\n", code, value);
}

}  // namespace

std::string FormatDxf(const std::vector<TPolyline>& polylines) {
  fmt::memory_buffer out;
  // LWPOLYLINE came with release 2000: a reader that takes a file without a version for release 12
  // drops what it does not know there, the closed flag among it. The coordinates are pixels: no unit.
  AppendCode(out, 0, "SECTION");
  AppendCode(out, 2, "HEADER");
  AppendCode(out, 9, "$ACADVER");
  AppendCode(out, 1, "AC1015");
  AppendCode(out, 9, "$INSUNITS");
  AppendCode(out, 70, "0");
  AppendCode(out, 9, "$MEASUREMENT");
  AppendCode(out, 70, "1");
  AppendCode(out, 0, "ENDSEC");
  AppendCode(out, 0, "SECTION");
  AppendCode(out, 2, "ENTITIES");
  for (const TPolyline& p : polylines) {
    if (p.Points.size() < 2) continue;
    AppendCode(out, 0, "LWPOLYLINE");
    AppendCode(out, 100, "AcDbEntity");
    AppendCode(out, 8, "0");
    AppendCode(out, 100, "AcDbPolyline");
    AppendCode(out, 90, fmt::format("{}", p.Points.size()));
    AppendCode(out, 70, p.Closed ? "1" : "0");
    for (const TPointXY& v : p.Points) {
      out.append(std::string_view(" 10\n"));
      AppendNumber(out, v.X);
      out.append(std::string_view(" 20\n"));
      AppendNumber(out, v.Y);
    }
  }
  AppendCode(out, 0, "ENDSEC");
  AppendCode(out, 0, "EOF");
  return fmt::to_string(out);
}

void WriteDxf(const std::string& fileName, const std::vector<TPolyline>& polylines) {
  const std::string text = FormatDxf(polylines);
  const std::string part = fileName + ".part";
  auto fail = [&](const char* what, int err) {
    throw EOutputFailed(fmt::format("cannot {} \"{}\": {}", what, part, std::strerror(err)));
  };
  // O_NOFOLLOW: a link planted at the part name must not redirect the write.
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) fail("create", errno);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      ::unlink(part.c_str());
      fail("write", err);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(part.c_str());
    fail("write", err);
  }
  if (std::rename(part.c_str(), fileName.c_str()) != 0) {
    const int err = errno;
    ::unlink(part.c_str());
    throw EOutputFailed(fmt::format("cannot write \"{}\": {}", fileName, std::strerror(err)));
  }
}

}  // namespace vorlan::qztr
