#include "nc/TimeEstimate.h"

#include <fmt/format.h>

#include <cmath>

#include "nc/LeggeGCode.h"

namespace vorlan {

namespace {

TSimCounts Play(const TPostProcessor& definition, double systemTol, const std::vector<std::string>* lines,
                std::string_view text) {
  TLeggeGCode reader(definition);
  TSimulatore2D sim(reader);
  sim.SystemTol = systemTol;
  sim.StartSession(0);
  if (lines) {
    sim.SetProgram(lines);
    sim.PlayToEnd();
  } else {
    sim.PlayText(text);
  }
  return sim.Counts();
}

}  // namespace

TSimCounts EstimateProgram(const TPostProcessor& definition, const std::vector<std::string>& lines, double systemTol) {
  return Play(definition, systemTol, &lines, {});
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
  sim.PlayText(text, [&](std::size_t) { minutes.push_back(sim.Counts().Minutes()); });
  return minutes;
}

std::string FormatDuration(double minutes) {
  if (!std::isfinite(minutes) || minutes < 0) minutes = 0;
  const double total = std::round(minutes * 60);
  // Beyond a few years of machining the number says enough without seconds of precision.
  if (total > 1e9) return fmt::format("{:.0f}:00:00", std::floor(total / 3600));
  const auto seconds = static_cast<long long>(total);
  return fmt::format("{}:{:02}:{:02}", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

}  // namespace vorlan
