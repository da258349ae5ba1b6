#pragma once
// Draws the 3D view of the simulation with QPainter in the camera's orthographic projection: the
// background, the transparent extents box when it is shown, the path as lines in the colours of its
// nodes (rapids two pixels wide), and the axis marker at the origin (three axes with arrow heads, red X, green Y, blue
// Z).
//
// A path of hundreds of thousands of nodes must not be projected and drawn again for every paint: the
// background, the box and the path are kept in an image that is drawn anew only when the camera, the
// size, the background, the box or the path (cleared) changes; nodes appended meanwhile are projected
// and drawn onto it alone. Lines are clipped to the view before they reach the painter, and runs of
// nodes that fall on the same pixel are drawn as one point.

#include <QColor>
#include <QImage>

#include <cstdint>

#include "nc/Camera3D.h"
#include "nc/SimPath3D.h"

class QPainter;

namespace vorlan {

class TScene3DPainter {
 public:
  // Paints the scene over the whole camera viewport, from (0, 0).
  void Paint(QPainter& painter, const TCamera3D& camera, const TSimPath3D& path, const QColor& background);
  // The scene in a new image of the camera's size.
  QImage Render(const TCamera3D& camera, const TSimPath3D& path, const QColor& background);

  // How the last paint came by its image: drawn whole, or only the nodes appended since the one before.
  bool LastPaintRedrewAll() const { return RedrewAll; }
  std::size_t LastPaintNodes() const { return NodesDrawn; }

 private:
  void DrawAll(const TCamera3D& camera, const TSimPath3D& path, const QColor& background);
  void DrawPath(const TProjection3D& projection, const TSimPath3D& path, std::size_t first);

  QImage Cache;
  std::uint64_t CameraRevision = 0;
  std::uint64_t PathGeneration = 0;
  QRgb Background = 0;
  bool BoxShown = false;
  TBox3D Box;
  std::size_t Drawn = 0;        // nodes on the cached image
  std::uint64_t TailDrawn = 0;  // the path's TailRevision when it was drawn
  bool Valid = false;
  bool RedrewAll = false;
  std::size_t NodesDrawn = 0;
};

}  // namespace vorlan
