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
  // The end directions of the first arc segment of a move, about its centre.
  struct TArcAngles {
    bool Known = false;
    TPointXY Centre, From, To;
    double Start = 0, End = 0;
  };
  void AddLengths(const TSimMove& move, const std::vector<TSimSegment>& segments, TArcAngles& angles);
  void AddArcBox(const TSimMove& move, const TArcAngles& angles);

  double RapidSpeed = 0;
  TSimCounts CountsValue;
  TSimExtents ExtentsValue;
};

}  // namespace vorlan
