// The drawing statistics: what is counted where, and the tree that shows it.

#include <gtest/gtest.h>

#include "EditingTestSupport.h"
#include "editing/DrawingStatistics.h"
#include "model/Entities.h"

namespace vorlan {
namespace {

struct Statistics : ::testing::Test {
  test::TPanelTexts texts;
  TQZCmp2D drawing;

  // The statistics are recomputed on each call, so the tree reflects the drawing as it is at that
  // moment.
  TInfoTreeNode Tree() { return StatisticsTree(ComputeDrawingStatistics(drawing), texts.Language, texts.Formatter()); }
  // The text of the root's child that starts with the key's text, or none.
  std::string Line(const TInfoTreeNode& root, LangKey key) {
    // rfind at position 0 is a prefix test, and the trailing space stops one label from matching a
    // longer label that begins with it. An empty result means the tree has no such line.
    for (const TInfoTreeNode& child : root.Children)
      if (child.Text.rfind(texts.S(key) + " ", 0) == 0) return child.Text;
    return "";
  }
};

// The line is on layer 1, which is hidden below, so it counts only as Hidden and not as a line.
// The point with Visible false is counted nowhere. PointTotal is 2, so only one two-point entity
// contributes.
TEST_F(Statistics, AHiddenLayerCountsOnlyAsHiddenUnderItsOwnLabel) {
  drawing.AddObjectOnLayer(-1, 1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(10, 0)));
  const TRect2D circleBox =
      drawing.AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(5, 5), MakePoint2D(7, 5)))->Box();
  auto invisible = std::make_unique<TPunto2D>(0, MakePoint2D(50, 50));
  invisible->Visible = false;  // not counted at all
  drawing.AddObject(-1, std::move(invisible));
  // The layer is hidden after its line was added; the statistics read visibility when they are
  // computed.
  drawing.Layers.Item(1).Visible = false;

  const TDrawingStatistics s = ComputeDrawingStatistics(drawing);
  EXPECT_EQ(s.ArcsAndCircles, 1);
  EXPECT_EQ(s.Lines, 0);
  EXPECT_EQ(s.Points, 0);
  EXPECT_EQ(s.Hidden, 1);
  EXPECT_EQ(s.PointTotal, 2);

  const TInfoTreeNode root = Tree();
  EXPECT_EQ(root.Text, texts.S(LangKey::Drawing));
  EXPECT_EQ(Line(root, LangKey::CountArcsAndCircles), texts.S(LangKey::CountArcsAndCircles) + " 1");
  EXPECT_EQ(Line(root, LangKey::CountLines), texts.S(LangKey::CountLines) + " 0");
  EXPECT_EQ(Line(root, LangKey::CountHiddenObjects), texts.S(LangKey::CountHiddenObjects) + " 1");
  EXPECT_EQ(Line(root, LangKey::CountTexts), "");  // no texts
  // Without this check the empty result above could come from the texts label sharing its words
  // with the hidden label.
  EXPECT_NE(texts.S(LangKey::CountTexts), texts.S(LangKey::CountHiddenObjects));
  EXPECT_EQ(root.Children.back().Text, texts.S(LangKey::TotalPoints));
  EXPECT_EQ(root.Children.back().Children.at(0).Text, "2");
  // The extent is the visible circle's (its drawn outline), not the hidden line's.
  const auto format = texts.Formatter();
  // The extent is the first child, with the lower-left corner first and the upper-right second;
  // each is the label, the formatted X, ", Y:" and the formatted Y.
  EXPECT_EQ(root.Children.at(0).Children.at(0).Text,
            texts.S(LangKey::ExtentLowerLeftX) + format(circleBox.Left()) + ", Y:" + format(circleBox.Bottom()));
  EXPECT_EQ(root.Children.at(0).Children.at(1).Text,
            texts.S(LangKey::ExtentUpperRightX) + format(circleBox.Right()) + ", Y:" + format(circleBox.Top()));
  // Centre (5, 5) with rim point (7, 5) gives radius 2, so the left edge is 5 - 2 = 3.
  EXPECT_DOUBLE_EQ(circleBox.Left(), 3);
}

TEST_F(Statistics, AnEmptyOrAllHiddenDrawingShowsAnEmptyExtentAndZeroCounts) {
  const TInfoTreeNode empty = Tree();
  EXPECT_EQ(empty.Children.at(0).Children.at(0).Text, texts.S(LangKey::ExtentLowerLeftX) + "0, Y:0");
  EXPECT_EQ(empty.Children.at(0).Children.at(1).Text, texts.S(LangKey::ExtentUpperRightX) + "0, Y:0");
  for (const LangKey key :
       {LangKey::CountPoints, LangKey::CountLines, LangKey::CountRectangles, LangKey::CountArcsAndCircles,
        LangKey::CountEllipses, LangKey::CountPolylines, LangKey::CountSplines})
    EXPECT_EQ(Line(empty, key), texts.S(key) + " 0");
  // Nine children means the hidden and texts lines are left out when their count is zero, while
  // the seven kind counters always appear.
  EXPECT_EQ(empty.Children.size(), 9u);  // extent, seven kinds, total

  // A drawing whose only object lies on a hidden layer shows the same zero extent as an empty one.
  drawing.AddObjectOnLayer(-1, 2, std::make_unique<TLine2D>(0, MakePoint2D(3, 3), MakePoint2D(10, 4)));
  drawing.Layers.Item(2).Visible = false;
  const TInfoTreeNode hidden = Tree();
  EXPECT_EQ(hidden.Children.at(0).Children.at(0).Text, texts.S(LangKey::ExtentLowerLeftX) + "0, Y:0");
  EXPECT_EQ(hidden.Children.at(0).Children.at(1).Text, texts.S(LangKey::ExtentUpperRightX) + "0, Y:0");
}

TEST_F(Statistics, EachKindHasItsCounterAndPoints) {
  drawing.AddObject(-1, std::make_unique<TFrame2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 1)));
  drawing.AddObject(-1, std::make_unique<TArco2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 0), 0, 1));
  drawing.AddObject(-1, std::make_unique<TEllipse2D>(0, MakePoint2D(0, 0), MakePoint2D(4, 2)));
  drawing.AddObject(-1, std::make_unique<TPolygon2D>(
                            0, std::vector<TPoint2D>{MakePoint2D(0, 0), MakePoint2D(1, 0), MakePoint2D(1, 1)}));
  drawing.AddObject(-1, std::make_unique<TPunto2D>(0, MakePoint2D(0, 0)));
  std::vector<std::unique_ptr<TObject2D>> members;
  members.push_back(std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 0)));
  drawing.AddObject(-1, std::make_unique<TContainer2D>(0, std::move(members)));

  const TDrawingStatistics s = ComputeDrawingStatistics(drawing);
  EXPECT_EQ(s.Rectangles, 1);
  EXPECT_EQ(s.ArcsAndCircles, 1);
  EXPECT_EQ(s.Ellipses, 1);
  EXPECT_EQ(s.Polylines, 1);
  EXPECT_EQ(s.Points, 1);
  EXPECT_EQ(s.Groups, 1);
  // 4 + 2 + 2 + 3 + 1 = 12: the rectangle, arc, ellipse, polygon and point. The line inside the
  // container adds no points of its own.
  EXPECT_EQ(s.PointTotal, 4 + 2 + 2 + 3 + 1);
  EXPECT_EQ(Line(Tree(), LangKey::CountGroupsAndBlocks), texts.S(LangKey::CountGroupsAndBlocks) + " 1");
}

}  // namespace
}  // namespace vorlan
