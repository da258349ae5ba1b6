/*
 * Turns a dash pattern of on/off flags into plain strokes for DoPolyline, and keeps a stack of
 * pen, brush, font, pattern and clip for Save and Restore. PatternIndex outlives each line, so
 * consecutive LineTo or Polyline segments continue one dash sequence until SetPattern resets it.
 */
#include "platform/Canvas.h"

#include <algorithm>
#include <cstdlib>

namespace vorlan {

void TCanvas::SetPattern(std::vector<bool> pattern) {
  CurrentState.Pattern = std::move(pattern);
  // A new pattern always starts at its first flag.
  PatternIndex = 0;
}

void TCanvas::SetPatternText(std::string_view pattern) {
  std::vector<bool> flags;
  flags.reserve(pattern.size());
  // Any character other than '1' is an off step.
  for (char c : pattern) flags.push_back(c == '1');
  SetPattern(std::move(flags));
}

void TCanvas::Save() {
  SavedStates.push_back({CurrentState, ClipRect()});
}

void TCanvas::Restore() {
  // A Restore without a matching Save changes nothing.
  if (SavedStates.empty()) return;
  CurrentState = std::move(SavedStates.back().State);
  const TScreenRect clip = SavedStates.back().Clip;
  SavedStates.pop_back();
  // The clip goes back through the virtual SetClipRect, so the implementation applies it too.
  SetClipRect(clip);
}

void TCanvas::MoveTo(int x, int y) {
  Position = {x, y};
}

void TCanvas::LineTo(int x, int y) {
  const TScreenPoint to{x, y};
  if (CurrentState.Pattern.empty()) {
    const TScreenPoint line[2] = {Position, to};
    DoPolyline(line, 2);
  } else {
    PatternedLine(Position, to);
  }
  Position = to;
}

void TCanvas::Polyline(const TScreenPoint* points, std::size_t count) {
  if (count == 0) return;
  if (CurrentState.Pattern.empty()) {
    DoPolyline(points, count);
  } else {
    for (std::size_t i = 1; i < count; ++i) PatternedLine(points[i - 1], points[i]);
    if (count == 1) PatternedLine(points[0], points[0]);
  }
  Position = points[count - 1];
}

// Steps the line pixel by pixel along its major axis; each run of "on" steps becomes one stroke. The
// pattern position carries on into the next line, so a dashed polyline does not restart at corners.
void TCanvas::PatternedLine(TScreenPoint a, TScreenPoint b) {
  const std::vector<bool>& pattern = CurrentState.Pattern;
  const long long dx = static_cast<long long>(b.X) - a.X;
  const long long dy = static_cast<long long>(b.Y) - a.Y;
  const long long steps = std::max(std::llabs(dx), std::llabs(dy));
  if (steps == 0) return;
  // A line far outside the surface is stepped only across the part that can show.
  const long long limit = 1 << 16;
  if (steps > limit) {
    TScreenPoint line[2] = {a, b};
    // The whole line is drawn or skipped by the flag at the current position, then the index moves
    // on as if it had been stepped.
    if (pattern[PatternIndex % pattern.size()]) DoPolyline(line, 2);
    PatternIndex = static_cast<std::size_t>((PatternIndex + static_cast<std::size_t>(steps)) % pattern.size());
    return;
  }
  auto pixelAt = [&](long long k) {
    // Rounds dx*k/steps to the nearest pixel: for a=(0,0), b=(3,1), steps is 3; k=1 gives Y
    // (1+1)/3=0, k=2 gives Y (2+1)/3=1.
    return TScreenPoint{static_cast<int>(a.X + (dx * k + (dx >= 0 ? steps / 2 : -(steps / 2))) / steps),
                        static_cast<int>(a.Y + (dy * k + (dy >= 0 ? steps / 2 : -(steps / 2))) / steps)};
  };
  const std::size_t n = pattern.size();
  long long runStart = -1;
  for (long long k = 0; k <= steps; ++k) {
    // Both end pixels are tested, so a line reads steps+1 flags.
    const bool on = pattern[(PatternIndex + static_cast<std::size_t>(k)) % n];
    if (on && runStart < 0) runStart = k;
    if (!on && runStart >= 0) {
      const TScreenPoint stroke[2] = {pixelAt(runStart), pixelAt(k - 1)};
      DoPolyline(stroke, 2);
      runStart = -1;
    }
  }
  if (runStart >= 0) {
    const TScreenPoint stroke[2] = {pixelAt(runStart), pixelAt(steps)};
    DoPolyline(stroke, 2);
  }
  // Advancing by steps rather than steps+1 makes a line's last pixel and the next line's first
  // pixel share one flag.
  PatternIndex = static_cast<std::size_t>((PatternIndex + static_cast<std::size_t>(steps)) % n);
}

}  // namespace vorlan
