#pragma once
// The counts and extents of a simulation: how many moves of each kind were played, the lengths run at
// rapid and at feed with the time they take, and the limits of everything played. The simulator keeps
// one and hands it every move before any other sink.

#include "nc/SimMove.h"

namespace vorlan {

class TSimTally : public TSimMoveSink {
 public:
  // The speed rapid lengths are timed with (the definition's RapidFeedrate); 0 leaves them untimed.
  void SetRapidSpeed(double speed) { RapidSpeed = speed; }

  void Moved(const TSimMove& move, const std::vector<TSimSegment>& segments) override;
  void Restarted() override;

  const TSimCounts& Counts() const { return CountsValue; }
  const TSimExtents& Extents() const { return ExtentsValue; }

 private:
  void AddLengths(const TSimMove& move, const std::vector<TSimSegment>& segments);
  void AddArcBox(const TSimMove& move);

  double RapidSpeed = 0;
  TSimCounts CountsValue;
  TSimExtents ExtentsValue;
};

}  // namespace vorlan
