#include "files/RasterImage.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include <jpeglib.h>

#include <fmt/format.h>

#include "platform/Stream.h"

namespace vorlan {

namespace {

// libjpeg reports errors through a callback that must not return; it jumps back to the decoder's
// frame, which holds nothing that needs destroying (everything C++ lives in TJpegJob, owned by the
// caller).
struct TJpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  (*info->err->format_message)(info, error->Message);
  std::longjmp(error->Jump, 1);
}

// Warnings (a file that ends early is padded with grey) are not printed: the image opens as far as it
// goes, as any viewer shows it.
void JpegSilent(j_common_ptr) {}

struct TJpegJob {
  const unsigned char* Data = nullptr;
  unsigned long Size = 0;
  std::uint64_t MaxPixels = MaxRasterPixels;
  TRasterFile Result;
  std::vector<unsigned char> Row;  // CMYK rows before their conversion
  std::string Error;
  bool Cmyk = false;
  bool Inverted = false;

  // Called between libjpeg calls, never across one: an exception here cannot skip libjpeg's frames.
  bool Allocate(int width, int height) noexcept {
    try {
      Result.Image = TBmpImage::Create(width, height, 24);
      if (Cmyk) Row.resize(static_cast<std::size_t>(width) * 4);
      return true;
    } catch (const std::bad_alloc&) {
      Error = fmt::format("not enough memory for an image of {} x {} pixels", width, height);
    } catch (const std::exception& e) {
      Error = e.what();
    }
    return false;
  }

  unsigned char* RowTarget(int y) noexcept {
    return Cmyk ? Row.data() : reinterpret_cast<unsigned char*>(Result.Image.MutableRgbRow(y));
  }

  void FinishRow(int y) noexcept {
    if (!Cmyk) return;
    TBmpColor* out = Result.Image.MutableRgbRow(y);
    const int width = Result.Image.Width();
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = Row.data() + 4 * x;
      // Adobe's files store the inks inverted (255 = no ink), the others as they are.
      const int c = Inverted ? p[0] : 255 - p[0];
      const int m = Inverted ? p[1] : 255 - p[1];
      const int ye = Inverted ? p[2] : 255 - p[2];
      const int k = Inverted ? p[3] : 255 - p[3];
      out[x] = {static_cast<std::uint8_t>((c * k + 127) / 255), static_cast<std::uint8_t>((m * k + 127) / 255),
                static_cast<std::uint8_t>((ye * k + 127) / 255), 255};
    }
  }
};

// The whole decode in one frame with nothing to destroy, so that a jump back from libjpeg is safe.
bool DecodeJpeg(TJpegJob& job) {
  jpeg_decompress_struct info;
  TJpegError error;
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegErrorExit;
  error.Manager.output_message = JpegSilent;
  if (setjmp(error.Jump)) {
    job.Error = error.Message;
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, job.Data, job.Size);
  jpeg_read_header(&info, TRUE);
  if (info.image_width == 0 || info.image_height == 0 ||
      std::uint64_t{info.image_width} * info.image_height > job.MaxPixels) {
    job.Error = fmt::format("an image of {} x {} pixels is too large", info.image_width, info.image_height);
    jpeg_destroy_decompress(&info);
    return false;
  }
  job.Cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  job.Inverted = info.saw_Adobe_marker;
  info.out_color_space = job.Cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  if (!job.Allocate(static_cast<int>(info.image_width), static_cast<int>(info.image_height))) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW row = job.RowTarget(y);
    jpeg_read_scanlines(&info, &row, 1);
    job.FinishRow(y);
  }
  if (info.saw_JFIF_marker && info.X_density > 0 && info.Y_density > 0) {
    // Unit 1: dots per inch; 2: dots per centimetre; 0: the numbers give only the pixels' aspect.
    if (info.density_unit == 1) {
      job.Result.DpiX = info.X_density;
      job.Result.DpiY = info.Y_density;
    } else if (info.density_unit == 2) {
      job.Result.DpiX = info.X_density * 2.54;
      job.Result.DpiY = info.Y_density * 2.54;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

std::string ReadImageFile(const std::string& fileName) {
  try {
    return ReadWholeFile(fileName);
  } catch (const std::exception& e) {
    throw ERasterError(e.what());
  }
}

}  // namespace

double DpiOfPelsPerMeter(std::int32_t pelsPerMeter) {
  if (pelsPerMeter <= 0) return 0;
  return std::round(pelsPerMeter / 39.370078740157480324);
}

std::string DepthText(int bits) {
  return std::to_string(bits) + " bit";
}

TRasterFile DecodeBmpRaster(std::string_view bytes, const std::string& name) {
  TRasterFile raster;
  try {
    raster.Image = TBmpImage::Decode(bytes);
  } catch (const EBmpFormat& e) {
    throw ERasterError(name + ": " + e.what());
  } catch (const std::bad_alloc&) {
    throw ERasterError(name + ": not enough memory for the image");
  }
  raster.FileBits = raster.Image.Bits();
  raster.DpiX = DpiOfPelsPerMeter(raster.Image.XPelsPerMeter());
  raster.DpiY = DpiOfPelsPerMeter(raster.Image.YPelsPerMeter());
  return raster;
}

TRasterFile DecodeJpegRaster(std::string_view bytes, const std::string& name, std::uint64_t maxPixels) {
  TJpegJob job;
  job.Data = reinterpret_cast<const unsigned char*>(bytes.data());
  job.Size = static_cast<unsigned long>(bytes.size());
  job.MaxPixels = std::min(maxPixels, MaxRasterPixels);
  if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8)
    throw ERasterError(name + ": not a JPEG file");
  if (!DecodeJpeg(job)) throw ERasterError(name + ": " + job.Error);
  job.Result.FileBits = 24;
  const std::int32_t ppm = static_cast<std::int32_t>(std::lround(job.Result.DpiX * 39.370078740157480324));
  job.Result.Image.SetResolution(ppm, static_cast<std::int32_t>(std::lround(job.Result.DpiY * 39.370078740157480324)));
  return std::move(job.Result);
}

TRasterFile ReadBmpRaster(const std::string& fileName) {
  return DecodeBmpRaster(ReadImageFile(fileName), fileName);
}

TRasterFile ReadJpegRaster(const std::string& fileName) {
  return DecodeJpegRaster(ReadImageFile(fileName), fileName);
}

}  // namespace vorlan
