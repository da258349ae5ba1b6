#pragma once
// The clean-up both tracers share: corner detection, smoothing that leaves corners where they are, and
// simplification within a tolerance.

#include <vector>

#include "model/Geometry2D.h"

namespace vorlan::qztr {

// Marks the vertices whose direction changes by more than cornerThreshold degrees, measured between
// the vertices `window` steps before and after (so that the staircase of a pixel chain does not count)
// and keeping only the sharpest vertex of a run. A threshold of 0 marks every vertex; 180 marks none.
// The ends of an open polyline are always marked.
std::vector<bool> FindCorners(const std::vector<TPointXY>& points, bool closed, double cornerThreshold, int window);

// Smoothing passes that do not shrink round shapes: each pass is a pair of Laplacian steps, a forward
// one and a slightly larger backward one. Marked vertices stay where they are.
void Smooth(std::vector<TPointXY>& points, bool closed, const std::vector<bool>& fixed, int passes);

// Douglas-Peucker between the marked vertices, which are all kept: no dropped vertex lies farther than
// tolerance from the result. A closed polyline with fewer than two marks is split at its mark (or its
// first vertex) and the vertex farthest from it, so at least two vertices remain.
std::vector<TPointXY> Simplify(const std::vector<TPointXY>& points, bool closed, const std::vector<bool>& keep,
                               double tolerance);

// Smoothing may push a vertex of a tiny, jagged polyline a fraction of a pixel past the image edge;
// this puts it back inside 0..width, 0..height.
void ClampToBox(std::vector<TPointXY>& points, double width, double height);

}  // namespace vorlan::qztr
