/*
 * Turns a loaded image into the 8-bit black-and-white working image, and that into the tracer's
 * 1-bit bitmap. TRasterSet::Load widens the original where needed and thresholds it at once.
 * ApplyThresholds always rebuilds the working image from the original, so speck removal, which
 * edits the working image in place, is undone by thresholding again. PreviewPalette only swaps a
 * palette, leaving the 0 and 255 values that RemoveSpecks and TracerBitmap read as they are.
 */
#include "files/RasterPrep.h"

#include <algorithm>
#include <array>

namespace vorlan {

namespace {

constexpr std::uint8_t Black = 0;
constexpr std::uint8_t White = 255;

// Entry i is the grey (i, i, i), so an index is its own brightness and the working values 0 and
// 255 show as black and white.
std::vector<TBmpColor> GreyRamp() {
  std::vector<TBmpColor> palette(256);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    palette[static_cast<std::size_t>(i)] = {v, v, v, 255};
  }
  return palette;
}

}  // namespace

TBmpImage WidenForThresholds(const TBmpImage& image) {
  if (image.Bits() == 1 || image.Bits() == 4) return image.ConvertTo(8);
  if (image.Bits() == 16) return image.ConvertTo(24);
  return image;
}

void ApplyThresholds(const TBmpImage& original, TBmpImage& work, const TThresholds& t) {
  const int width = original.Width();
  const int height = original.Height();
  // The working image is recreated only when its size or depth differs; the palette is set each
  // time because a preview may have replaced it.
  if (work.Width() != width || work.Height() != height || work.Bits() != 8) work = TBmpImage::Create(width, height, 8);
  work.SetPalette(GreyRamp());
  if (original.IsPaletted()) {
    // One decision per palette entry; an index past the palette reads as black.
    std::array<std::uint8_t, 256> decision{};
    const std::vector<TBmpColor>& palette = original.Palette();
    for (std::size_t i = 0; i < palette.size(); ++i) decision[i] = Luminance(palette[i]) > t.Red ? White : Black;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* in = original.IndexRow(y);
      std::uint8_t* out = work.MutableIndexRow(y);
      for (int x = 0; x < width; ++x) out[x] = decision[in[x]];
    }
    return;
  }
  for (int y = 0; y < height; ++y) {
    const TBmpColor* in = original.RgbRow(y);
    std::uint8_t* out = work.MutableIndexRow(y);
    for (int x = 0; x < width; ++x) {
      const TBmpColor c = in[x];
      // The three tests are joined with &, so all must hold: with the defaults 128, 127, 126 the
      // pixel (128, 255, 255) is black, its red not being above 128.
      out[x] = (c.R > t.Red) & (c.G > t.Green) & (c.B > t.Blue) ? White : Black;
    }
  }
}

void RemoveSpecks(TBmpImage& work, int size, std::uint8_t ink) {
  // Sizes above 8 act as 8; a size below 1, or an image too small for one window plus the row
  // below it, returns at once.
  const int n = std::min(size, 8);
  const int width = work.Width();
  const int height = work.Height();
  // Windows start on rows 0 .. H - N - 1 and columns 0 .. W - N.
  if (n < 1 || !work.IsPaletted() || height - n - 1 < 0 || width - n < 0) return;
  const bool blackInk = ink < 128;
  const std::uint8_t paint = blackInk ? White : Black;
  auto isInk = [blackInk](std::uint8_t v) { return (v < 128) == blackInk; };

  // Ink counts per column: Inner over the window's rows, Outer over those and the ring's rows (the row
  // above when there is one, and the row below). A window holds ink when its columns' inner counts add
  // up to more than 0; its ring is clear when the outer counts of its columns and the ring's two columns
  // add up to no more than that.
  std::vector<int> inner(static_cast<std::size_t>(width), 0);
  std::vector<int> outer(static_cast<std::size_t>(width), 0);
  auto addRow = [&](std::vector<int>& counts, int y, int sign) {
    const std::uint8_t* row = work.IndexRow(y);
    for (int x = 0; x < width; ++x)
      if (isInk(row[x])) counts[static_cast<std::size_t>(x)] += sign;
  };
  for (int y = 0; y < n; ++y) addRow(inner, y, 1);
  for (int y = 0; y <= n; ++y) addRow(outer, y, 1);

  for (int top = 0; top <= height - n - 1; ++top) {
    // Moving down one row, the window drops row top - 1 and gains top + N - 1, and the ring drops
    // its old row above, top - 2, and gains top + N. At top 1 nothing leaves the outer counts,
    // since row 0 becomes the row above.
    if (top > 0) {
      addRow(inner, top - 1, -1);
      addRow(inner, top + n - 1, 1);
      if (top - 2 >= 0) addRow(outer, top - 2, -1);
      addRow(outer, top + n, 1);
    }
    for (int left = 0; left <= width - n; ++left) {
      int inside = 0;
      for (int x = left; x < left + n; ++x) inside += inner[static_cast<std::size_t>(x)];
      if (inside == 0) continue;
      int all = 0;
      // Ring columns are clamped to the image, so at the left and right edges the border counts as
      // clear.
      for (int x = std::max(left - 1, 0); x <= std::min(left + n, width - 1); ++x)
        all += outer[static_cast<std::size_t>(x)];
      if (all != inside) continue;
      for (int y = top; y < top + n; ++y) {
        std::uint8_t* row = work.MutableIndexRow(y);
        std::fill(row + left, row + left + n, paint);
      }
      // The painted pixels leave both counts, so later windows in this row and below see the speck
      // as gone.
      for (int x = left; x < left + n; ++x) {
        outer[static_cast<std::size_t>(x)] -= inner[static_cast<std::size_t>(x)];
        inner[static_cast<std::size_t>(x)] = 0;
      }
    }
  }
}

std::vector<TBmpColor> PreviewPalette() {
  std::vector<TBmpColor> palette = GreyRamp();
  // Indices 0 to 249, black among them, show as light grey; 250 to 255 keep the ramp, so white
  // stays white.
  for (int i = 0; i < 250; ++i) palette[static_cast<std::size_t>(i)] = {200, 200, 200, 255};
  return palette;
}

TBmpImage TracerBitmap(const TBmpImage& work) {
  TBmpImage bitmap = TBmpImage::Create(work.Width(), work.Height(), 1);
  bitmap.SetPalette({{0, 0, 0, 255}, {255, 255, 255, 255}});
  for (int y = 0; y < work.Height(); ++y) {
    const std::uint8_t* in = work.IndexRow(y);
    std::uint8_t* out = bitmap.MutableIndexRow(y);
    for (int x = 0; x < work.Width(); ++x) out[x] = in[x] == White ? 1 : 0;
  }
  return bitmap;
}

void TRasterSet::Load(TRasterFile file) {
  Bits = file.FileBits;
  XDpi = file.DpiX;
  YDpi = file.DpiY;
  const int bits = file.Image.Bits();
  // Only the depths WidenForThresholds changes are copied through it; the others are moved,
  // avoiding a copy of their pixels.
  OriginalImage = bits == 1 || bits == 4 || bits == 16 ? WidenForThresholds(file.Image) : std::move(file.Image);
  WorkImage = TBmpImage::Create(OriginalImage.Width(), OriginalImage.Height(), 8);
  Thresholds = {};
  ApplyThresholds();
}

void TRasterSet::Clear() {
  OriginalImage = {};
  WorkImage = {};
  Bits = 0;
  XDpi = YDpi = 0;
}

void TRasterSet::ApplyThresholds() {
  if (Loaded()) vorlan::ApplyThresholds(OriginalImage, WorkImage, Thresholds);
}

void TRasterSet::RemoveSpecks(int blackSize, int whiteSize) {
  if (!Loaded()) return;
  // Black specks go first, so white specks are judged with the black ones already removed. The
  // vorlan:: qualification reaches the free functions that the member names hide.
  vorlan::RemoveSpecks(WorkImage, blackSize, Black);
  vorlan::RemoveSpecks(WorkImage, whiteSize, White);
}

}  // namespace vorlan
