#pragma once
// The drawing statistics: what the drawing holds, counted by kind, with its extent and the total number
// of points, and the summary tree that shows them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/Geometry2D.h"

namespace vorlan {

class TLanguage;
class TQZCmp2D;

struct TDrawingStatistics {
  std::int64_t Points = 0;
  std::int64_t Lines = 0;
  std::int64_t Rectangles = 0;
  std::int64_t ArcsAndCircles = 0;
  std::int64_t Ellipses = 0;
  std::int64_t Polylines = 0;
  std::int64_t Splines = 0;
  std::int64_t Groups = 0;
  std::int64_t Texts = 0;
  std::int64_t Hidden = 0;  // objects on hidden layers
  std::int64_t PointTotal = 0;
  TRect2D Extent;  // (0, 0)-(0, 0) when nothing is visible
};

// Objects that are not Visible are not counted; objects on hidden layers count only as hidden.
TDrawingStatistics ComputeDrawingStatistics(TQZCmp2D& drawing);

struct TInfoTreeNode {
  std::string Text;
  std::vector<TInfoTreeNode> Children;
};

// The summary tree: the drawing, its extent, one line per kind (groups, texts and hidden objects only
// when there are any) and the point total.
TInfoTreeNode StatisticsTree(const TDrawingStatistics& statistics, const TLanguage& language,
                             const std::function<std::string(double)>& formatLength);

}  // namespace vorlan
