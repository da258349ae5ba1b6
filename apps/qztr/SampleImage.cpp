// qztr-sample: deterministic test images for the tracer's benchmark, written as 1-bit BMP files.
//   qztr-sample lineart <width> <height> <out.bmp>   strokes, rings and filled shapes on white
//   qztr-sample noisy <width> <height> <out.bmp>     a thresholded photo-like field with ragged blobs

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "model/BmpImage.h"
#include "platform/Stream.h"

namespace {

// A small generator of our own, so that the images are the same on every machine and library.
class TRandom {
 public:
  // The same seed always gives the same sequence, whatever the platform or standard library.
  explicit TRandom(std::uint64_t seed) : State(seed) {}
  std::uint32_t Next() {
    // A 64-bit linear congruential step. Shifting by 33 keeps the top 31 bits, so Next() is below
    // 2^31.
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(State >> 33);
  }
  // Dividing by 2^31 maps the 31-bit value into [0, 1).
  double Uniform() { return Next() / 2147483648.0; }  // [0, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

 private:
  std::uint64_t State;
};

// Row-major ink, one byte per pixel: pixel (x, y) lives at y*W + x.
struct TCanvas {
  int W, H;
  std::vector<std::uint8_t> Ink;  // 1 = black
  TCanvas(int w, int h) : W(w), H(h), Ink(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}

  // Value 1 paints and value 0 erases, which is how holes are cut into filled shapes.
  void Disc(double cx, double cy, double r, std::uint8_t value) {
    // The search box is widened by a pixel beyond the radius and clipped to the canvas. A pixel
    // counts as inside when its centre, at x+0.5 and y+0.5, lies within r.
    const int x0 = std::max(0, static_cast<int>(cx - r - 1)), x1 = std::min(W - 1, static_cast<int>(cx + r + 1));
    const int y0 = std::max(0, static_cast<int>(cy - r - 1)), y1 = std::min(H - 1, static_cast<int>(cy + r + 1));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r)
          Ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x)] = value;
  }
  // A stroke of the given width along a parametric path.
  template <typename TPath>
  void Stroke(TPath path, double width, int steps) {
    // Stamps steps+1 discs, at t = 0, 1/steps, ..., 1, so both ends of the path are covered.
    for (int i = 0; i <= steps; ++i) {
      double x = 0, y = 0;
      path(static_cast<double>(i) / steps, x, y);
      Disc(x, y, width / 2, 1);
    }
  }
};

// The canvas is cut into 500-pixel cells, and leftover strips at the right and top stay white. A
// canvas under 500 pixels in either direction gets no shapes at all. Each cell keeps a 50-pixel
// margin, which makes every shape 400 pixels across.
void LineArt(TCanvas& c) {
  TRandom rnd(12345);
  const int cell = 500;
  for (int cy = 0; cy + cell <= c.H; cy += cell) {
    for (int cx = 0; cx + cell <= c.W; cx += cell) {
      const double x0 = cx + 50, y0 = cy + 50, size = cell - 100;
      // All cells draw from one seeded sequence, so the same size always gives the same image.
      const int kind = static_cast<int>(rnd.Next() % 5);
      const double width = rnd.Range(1.5, 9);
      if (kind == 0) {  // ring
        c.Stroke(
            [&](double t, double& x, double& y) {
              // 6.2832 stands in for a full turn, so t from 0 to 1 runs once around the ring.
              x = x0 + size / 2 + size / 2 * std::cos(6.2832 * t);
              y = y0 + size / 2 + size / 2 * std::sin(6.2832 * t);
            },
            width, 4000);
      } else if (kind == 1) {  // handwriting-like loops
        const double f = rnd.Range(2, 6);
        c.Stroke(
            [&](double t, double& x, double& y) {
              x = x0 + size * t + 30 * std::sin(6.2832 * f * t);
              y = y0 + size / 2 + size / 3 * std::sin(6.2832 * f * t * 0.5) + 40 * std::cos(6.2832 * f * t);
            },
            width, 8000);
      } else if (kind == 2) {  // filled disc with a hole
        // The hole's radius is size/5, 80 pixels, and its centre sits 40 pixels right of the
        // disc's, so it lies wholly inside the 200-pixel disc.
        c.Disc(x0 + size / 2, y0 + size / 2, size / 2, 1);
        c.Disc(x0 + size / 2 + 40, y0 + size / 2, size / 5, 0);
      } else if (kind == 3) {  // crossing straight strokes
        for (int k = 0; k < 6; ++k) {
          const double ax = rnd.Range(x0, x0 + size), ay = rnd.Range(y0, y0 + size);
          const double bx = rnd.Range(x0, x0 + size), by = rnd.Range(y0, y0 + size);
          c.Stroke(
              [&](double t, double& x, double& y) {
                x = ax + (bx - ax) * t;
                y = ay + (by - ay) * t;
              },
              width, 1500);
        }
      } else {  // filled rectangle with a frame around it
        // The solid block is inset 60 pixels from the frame, which leaves white between it and the
        // stroke.
        for (int y = static_cast<int>(y0 + 60); y < y0 + size - 60; ++y)
          for (int x = static_cast<int>(x0 + 60); x < x0 + size - 60; ++x)
            c.Ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.W) + static_cast<std::size_t>(x)] = 1;
        c.Stroke(
            [&](double t, double& x, double& y) {
              const double s = 4 * t;
              // At t=1, s reaches 4. The min keeps side at 3 with u=1, so the frame closes at its
              // start point instead of reading past the arrays.
              const int side = std::min(3, static_cast<int>(s));
              const double u = s - side;
              // Five corners, the last repeating the first, so side+1 is always a valid index.
              const double px[5] = {x0, x0 + size, x0 + size, x0, x0}, py[5] = {y0, y0, y0 + size, y0 + size, y0};
              x = px[side] + (px[side + 1] - px[side]) * u;
              y = py[side] + (py[side + 1] - py[side]) * u;
            },
            width, 4000);
      }
    }
  }
}

// Smooth value noise over a few scales plus grain, thresholded at the middle: like a photograph of
// foliage or stone after the colour thresholds.
void Noisy(TCanvas& c) {
  // Its own seed keeps the noisy image independent of the line-art one.
  TRandom rnd(987654321);
  struct TOctave {
    int Step;
    double Weight;
    int Cols, Rows;
    std::vector<double> Grid;
  };
  std::vector<TOctave> octaves;
  // The weights add up to 1, so the smooth value stays within [0, 1) before the grain is added.
  for (auto [step, weight] : {std::pair{400, 0.5}, {120, 0.25}, {35, 0.15}, {9, 0.1}}) {
    // Two extra columns and rows keep ix+1 and iy+1 in range: ix is at most (W-1)/step, which is
    // below W/step+1.
    TOctave o{step, weight, c.W / step + 2, c.H / step + 2, {}};
    o.Grid.resize(static_cast<std::size_t>(o.Cols) * static_cast<std::size_t>(o.Rows));
    for (double& v : o.Grid) v = rnd.Uniform();
    octaves.push_back(std::move(o));
  }
  for (int y = 0; y < c.H; ++y) {
    for (int x = 0; x < c.W; ++x) {
      double v = 0;
      for (const TOctave& o : octaves) {
        const double fx = static_cast<double>(x) / o.Step, fy = static_cast<double>(y) / o.Step;
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const double tx = fx - ix, ty = fy - iy;
        auto g = [&](int i, int j) {
          return o.Grid[static_cast<std::size_t>(j) * static_cast<std::size_t>(o.Cols) + static_cast<std::size_t>(i)];
        };
        // Bilinear interpolation between the four grid values around the pixel.
        const double top = g(ix, iy) * (1 - tx) + g(ix + 1, iy) * tx;
        const double bottom = g(ix, iy + 1) * (1 - tx) + g(ix + 1, iy + 1) * tx;
        v += o.Weight * (top * (1 - ty) + bottom * ty);
      }
      // Grain adds up to ±0.06, roughening the edges of the blobs.
      v += 0.12 * (rnd.Uniform() - 0.5);
      // Pixels below the middle become ink.
      c.Ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.W) + static_cast<std::size_t>(x)] = v < 0.5;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: qztr-sample lineart|noisy <width> <height> <out.bmp>\n", stderr);
    return 2;
  }
  try {
    const std::string kind = argv[1];
    // stoi throws on text that is not a number or is out of range. The handler below reports it
    // and exits with 1.
    const int w = std::stoi(argv[2]), h = std::stoi(argv[3]);
    TCanvas canvas(w, h);
    if (kind == "lineart")
      LineArt(canvas);
    else if (kind == "noisy")
      Noisy(canvas);
    else
      throw std::runtime_error("unknown kind " + kind);
    // Palette index 0 is black and 1 is white, so inked pixels get index 0.
    vorlan::TBmpImage image = vorlan::TBmpImage::Create(w, h, 1);
    image.SetPalette({{0, 0, 0, 255}, {255, 255, 255, 255}});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        image.SetIndex(
            x, y,
            canvas.Ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] ? 0
                                                                                                                : 1);
    // The BMP resolution field counts pixels per metre, and 11811 of them make about 300 per inch.
    image.SetResolution(11811, 11811);  // 300 dpi
    vorlan::WriteFileAtomically(argv[4], image.Encode());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qztr-sample: %s\n", e.what());
    return 1;
  }
  return 0;
}
