#pragma once
// The tolerances and the curve-segment limit that the drawing model and the geometry toolkit read at
// every use, so that a changed setting takes effect at once. They are references to the fields of the
// configuration: the program points them at its configuration right after creating it (and a test at
// values of its own) with a TToleranceScope; without one they read the millimetre defaults.

namespace vorlan {

constexpr double DefaultSystemTol = 0.0001;
constexpr double DefaultChainTol = 0.002;
constexpr int DefaultMaxCurveSeg = 200;

struct TToleranceRefs {
  const double* SystemTol = nullptr;
  const double* ChainTol = nullptr;
  const int* MaxCurveSeg = nullptr;
};

double SystemTol();
double ChainTol();
int MaxCurveSeg();

// Points the program-wide references at the given fields for the life of the scope, then restores the
// previous ones. Fields left none keep reading the defaults.
class TToleranceScope {
 public:
  explicit TToleranceScope(const TToleranceRefs& refs);
  ~TToleranceScope();
  TToleranceScope(const TToleranceScope&) = delete;
  TToleranceScope& operator=(const TToleranceScope&) = delete;

 private:
  TToleranceRefs Previous;
};

}  // namespace vorlan
