/*
 * Estimates machining time by playing a program through a fresh reader and simulator of its own
 * and reading the simulator's counts, so no shared simulator or view is touched.
 */
#include "nc/TimeEstimate.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "nc/LeggeGCode.h"
#include "platform/Progress.h"

namespace vorlan {

namespace {

TSimCounts Play(const TPostProcessor& definition, double systemTol, const TProgramLines* lines, std::string_view text,
                const TProgress* progress = nullptr) {
  TLeggeGCode reader(definition);
  TSimulatore2D sim(reader);
  sim.SystemTol = systemTol;
  sim.StartSession(0);
  if (lines) {
    sim.SetProgram(lines);
    sim.BeginPlay();
    for (std::size_t played = 1; sim.PlayNext(); ++played)
      if (played % 4096 == 0) CheckProgress(progress);
    sim.EndPlay();
  } else {
    sim.PlayText(text);
  }
  return sim.Counts();
}

}  // namespace

TSimCounts EstimateProgram(const TPostProcessor& definition, const std::vector<std::string>& lines, double systemTol) {
  const TProgramLineList list(&lines);
  return Play(definition, systemTol, &list, {});
}

TSimCounts EstimateProgram(const TPostProcessor& definition, const TProgramLines& lines, double systemTol,
                           const TProgress* progress) {
  // A reader of its own: whoever else reads the lines keeps their place.
  const std::unique_ptr<TProgramLines> reader = lines.Reader();
  return Play(definition, systemTol, reader.get(), {}, progress);
}

TSimCounts EstimateProgramText(const TPostProcessor& definition, std::string_view text, double systemTol) {
  return Play(definition, systemTol, nullptr, text);
}

std::vector<double> EstimateLineMinutes(const TPostProcessor& definition, std::string_view text, double systemTol) {
  TLeggeGCode reader(definition);
  TSimulatore2D sim(reader);
  sim.SystemTol = systemTol;
  sim.StartSession(0);
  std::vector<double> minutes;
  // The callback runs after each line, so each element is the running total of minutes up to that
  // line.
  sim.PlayText(text, [&](std::size_t) { minutes.push_back(sim.Counts().Minutes()); });
  return minutes;
}

std::string FormatDuration(double minutes) {
  // NaN, infinite and negative minutes show as 0:00:00.
  if (!std::isfinite(minutes) || minutes < 0) minutes = 0;
  const double total = std::round(minutes * 60);
  // Beyond a few years of machining the number says enough without seconds of precision.
  if (total > 1e9) return fmt::format("{:.0f}:00:00", std::floor(total / 3600));
  const auto seconds = static_cast<long long>(total);
  // 0.999 minutes rounds to 60 seconds and prints 0:01:00.
  return fmt::format("{}:{:02}:{:02}", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

}  // namespace vorlan
