#include "nc/LaserImagePost.h"

#include <sstream>
#include <streambuf>

#include "model/BmpImage.h"
#include "nc/ScriveGCode.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

// An output stream buffer over one of our file streams. The writer hands it large blocks, so it keeps
// no buffer of its own; an error of the file is kept and raised again once the writer has stopped.
class TFileStreamBuffer : public std::streambuf {
 public:
  explicit TFileStreamBuffer(TStream& file) : File(file) {}
  std::exception_ptr Error;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    if (Error) return 0;
    try {
      File.Write(data, static_cast<std::size_t>(count));
    } catch (...) {
      Error = std::current_exception();
      return 0;
    }
    return count;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    return xsputn(&one, 1) == 1 ? c : traits_type::eof();
  }

 private:
  TStream& File;
};

TLaserImageWritten Summary(const TLaserStreamWriter& writer) {
  return {writer.MovesWritten(), writer.BytesWritten(), writer.NextBlockNumber(), writer.FeedLength(),
          writer.RapidLength()};
}

}  // namespace

TLaserImageWritten WriteLaserImageBody(std::ostream& out, const TPostProcessor& definition, const TBmpImage& image,
                                       const TLaserRasterSettings& raster, const TLaserStreamOptions& options) {
  LaserGridOf(image, raster);  // refuses before the writer is made
  TLaserStreamWriter writer(definition, out, options);
  RasterizeImage(image, raster, writer);
  writer.Flush();
  return Summary(writer);
}

TLaserImageWritten WriteLaserImageProgram(const std::string& fileName, const TPostProcessor& definition,
                                          const TBmpImage& image, const TLaserRasterSettings& raster,
                                          const TLaserStreamOptions& options, const std::vector<std::string>& head,
                                          const std::vector<std::string>& tail) {
  // Everything that can refuse the engraving does so before the file is touched.
  LaserGridOf(image, raster);
  {
    std::ostringstream none;
    TLaserStreamWriter check(definition, none, options);
  }
  TAtomicFileStream file(fileName);
  TFileStreamBuffer buffer(file);
  std::ostream out(&buffer);
  TLaserImageWritten written;
  try {
    TLaserStreamWriter writer(definition, out, options);
    for (const std::string& line : head) writer.WriteLine(line);
    RasterizeImage(image, raster, writer);
    for (const std::string& line : tail) writer.WriteLine(line);
    writer.Flush();
    written = Summary(writer);
  } catch (const ENcWriteError&) {
    if (buffer.Error) std::rethrow_exception(buffer.Error);
    throw;
  }
  file.Commit();
  return written;
}

}  // namespace vorlan
