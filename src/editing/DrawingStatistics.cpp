/*
 * Counts the drawing's visible objects by kind in one pass and turns the counts into a labelled
 * tree. Objects that are not Visible are skipped, and those on a hidden layer add only to Hidden.
 * Every other object goes to the first kind it matches and adds its points to the total. The
 * extent comes from the drawing itself, not from the counted objects.
 */
#include "editing/DrawingStatistics.h"

#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "platform/Language.h"

namespace vorlan {

TDrawingStatistics ComputeDrawingStatistics(TQZCmp2D& drawing) {
  TDrawingStatistics s;
  {
    auto it = drawing.ObjectsIterator();
    for (TGraphicObject* object : it) {
      if (!object->Visible) continue;
      if (!drawing.Layers.Item(object->Layer).Visible) {
        ++s.Hidden;
        continue;
      }
      const auto* primitive = dynamic_cast<const TPrimitive2D*>(object);
      // This is computed for every object but used only by ellipses, polylines and splines; a
      // non-primitive has 0.
      const std::int64_t own = primitive ? primitive->ControlPoints().Count() : 0;
      // Fixed kinds add a fixed number of points (a rectangle 4, an arc or circle 2). Groups and
      // texts add none, and an object of no listed kind adds to no count at all.
      if (object->Is<TLine2D>()) {
        ++s.Lines, s.PointTotal += 2;
      } else if (object->Is<TPunto2D>()) {
        ++s.Points, s.PointTotal += 1;
      } else if (object->Is<TFrame2D>()) {
        ++s.Rectangles, s.PointTotal += 4;
      } else if (object->Is<TArco2D>() || object->Is<TCerchio2D>()) {
        ++s.ArcsAndCircles, s.PointTotal += 2;
      } else if (object->Is<TEllipse2D>() || object->Is<TEllipseOpen2D>()) {
        ++s.Ellipses, s.PointTotal += own;
      } else if (object->Is<TPolyline2D>()) {
        ++s.Polylines, s.PointTotal += own;
      } else if (object->Is<TBSpline2D>() || object->Is<TQZBSpline2D>()) {
        ++s.Splines, s.PointTotal += own;
      } else if (object->Is<TContainer2D>() || object->Is<TBlock2D>()) {
        ++s.Groups;
      } else if (object->Is<TJustifiedVectText2D>()) {
        ++s.Texts;
      }
    }
  }
  TRect2D box = MakeRect2D(0, 0, 0, 0);
  drawing.GetExtent(box);
  // Nothing visible leaves the extent inverted: an empty drawing's extent is shown instead.
  if (box.Left() > box.Right() || box.Bottom() > box.Top()) box = MakeRect2D(0, 0, 0, 0);
  s.Extent = box;
  return s;
}

TInfoTreeNode StatisticsTree(const TDrawingStatistics& s, const TLanguage& language,
                             const std::function<std::string(double)>& formatLength) {
  auto text = [&](LangKey key) { return language.LangString(key); };
  // Each count is a leaf node: the label, a space, then the number.
  auto count = [&](LangKey key, std::int64_t n) { return TInfoTreeNode{text(key) + " " + std::to_string(n), {}}; };
  TInfoTreeNode root{text(LangKey::Drawing), {}};
  // The extent node has two leaves: lower-left from Left and Bottom, and upper-right from Right
  // and Top. Each leaf has its Y value appended after the literal ", Y:".
  root.Children.push_back(
      {text(LangKey::Extent),
       {{text(LangKey::ExtentLowerLeftX) + formatLength(s.Extent.Left()) + ", Y:" + formatLength(s.Extent.Bottom()),
         {}},
        {text(LangKey::ExtentUpperRightX) + formatLength(s.Extent.Right()) + ", Y:" + formatLength(s.Extent.Top()),
         {}}}});
  root.Children.push_back(count(LangKey::CountPoints, s.Points));
  root.Children.push_back(count(LangKey::CountLines, s.Lines));
  root.Children.push_back(count(LangKey::CountRectangles, s.Rectangles));
  root.Children.push_back(count(LangKey::CountArcsAndCircles, s.ArcsAndCircles));
  root.Children.push_back(count(LangKey::CountEllipses, s.Ellipses));
  root.Children.push_back(count(LangKey::CountPolylines, s.Polylines));
  root.Children.push_back(count(LangKey::CountSplines, s.Splines));
  // The seven kind lines above always appear, zeros included; these three appear only when
  // positive.
  if (s.Groups > 0) root.Children.push_back(count(LangKey::CountGroupsAndBlocks, s.Groups));
  if (s.Texts > 0) root.Children.push_back(count(LangKey::CountTexts, s.Texts));
  if (s.Hidden > 0) root.Children.push_back(count(LangKey::CountHiddenObjects, s.Hidden));
  root.Children.push_back({text(LangKey::TotalPoints), {{std::to_string(s.PointTotal), {}}}});
  return root;
}

}  // namespace vorlan
