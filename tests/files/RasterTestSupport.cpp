/*
 * Builds the raster test images in memory. JPEG bytes come from libjpeg's compressor writing into
 * a memory buffer, one scanline at a time, with pixels taken from a callback. The other helpers
 * make 8-bit grey images and convert between text pictures and working images, where '#' stands
 * for index 0.
 */
#include "RasterTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace vorlan::test {

std::string EncodeJpeg(int width, int height, const TJpegOptions& options, const TPixelSource& pixel) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer and sets size when compression finishes; the bytes are copied out
  // before the buffer is freed.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = options.Components;
  // Components picks the input colour space: 1 is grey, 4 is CMYK, and any other count is RGB.
  info.in_color_space = options.Components == 1 ? JCS_GRAYSCALE : options.Components == 4 ? JCS_CMYK : JCS_RGB;
  // The defaults depend on in_color_space, and they would overwrite the JFIF and density fields,
  // so those fields are set only after this call.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, options.Quality, TRUE);
  if (options.Progressive) jpeg_simple_progression(&info);
  info.write_JFIF_header = options.Jfif ? TRUE : FALSE;
  info.density_unit = static_cast<UINT8>(options.DensityUnit);
  info.X_density = static_cast<UINT16>(options.XDensity);
  info.Y_density = static_cast<UINT16>(options.YDensity);
  jpeg_start_compress(&info, TRUE);
  // One row of width x components bytes is reused for every scanline, and the callback fills
  // components bytes at x x components.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width * options.Components));
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) pixel(x, y, row.data() + x * options.Components);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

TBmpImage GreyImage(int width, int height, const std::function<std::uint8_t(int x, int y)>& value) {
  TBmpImage image = TBmpImage::Create(width, height, 8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.SetIndex(x, y, value(x, y));
  return image;
}

TBmpImage WorkFromText(const std::vector<std::string>& rows) {
  // The width comes from the first row, so at least one row is needed and every row must be that
  // long.
  return GreyImage(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()),
                   [&](int x, int y) -> std::uint8_t {
                     return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#' ? 0 : 255;
                   });
}

std::vector<std::string> TextOfWork(const TBmpImage& work) {
  std::vector<std::string> rows;
  for (int y = 0; y < work.Height(); ++y) {
    std::string row;
    // Any index other than 0 prints as '.'.
    for (int x = 0; x < work.Width(); ++x) row += work.Index(x, y) == 0 ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

}  // namespace vorlan::test
