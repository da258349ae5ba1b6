/*
 * Builds the every-entity drawing. It first names three layers and gives them their own pens: one
 * layer also gets a brush and one a dash pattern. It then defines a CROSS source block and adds
 * one object per grid cell, with the index i advancing once per object. The current layer is
 * switched between adds and is left at 0 at the end. The block is placed twice, once only moved
 * and once scaled and turned. A two-member container is transformed and then applied before it is
 * added.
 */
#include "support/SampleDrawings.h"

#include <cmath>

#include "model/Entities.h"

namespace vorlan::test {

void FillEveryEntityDrawing(TQZCmp2D& doc, const TVectFont* font) {
  doc.Layers.Item(1).SetName("Outlines");
  doc.Layers.Item(1).SetPen({RGBColor(0, 0, 160), TPenStyle::Solid, TPenMode::Copy, 1});
  doc.Layers.Item(2).SetName("Filled");
  doc.Layers.Item(2).SetPen({RGBColor(160, 0, 0), TPenStyle::Solid, TPenMode::Copy, 1});
  doc.Layers.Item(2).SetBrush({RGBColor(255, 200, 0), TBrushStyle::Solid});
  doc.Layers.Item(3).SetName("Dashed");
  doc.Layers.Item(3).SetPen({RGBColor(0, 120, 0), TPenStyle::Solid, TPenMode::Copy, 1});
  // Six steps, four drawn and two blank, form the dash of layer 3.
  doc.Layers.Item(3).Pattern = {true, true, true, true, false, false};

  // Cell i lies in column i % 5 and row i / 5, each 100 units wide: cell 7 with offset (50, 50) is
  // the point (250, 150).
  auto cell = [](int i, double x, double y) { return MakePoint2D((i % 5) * 100 + x, (i / 5) * 100 + y); };
  std::vector<std::unique_ptr<TObject2D>> members;
  // The block's members are given about its own origin: two 20-unit lines crossing there and a
  // circle of radius 6 through (6, 0).
  members.push_back(std::make_unique<TLine2D>(0, MakePoint2D(-10, 0), MakePoint2D(10, 0)));
  members.push_back(std::make_unique<TLine2D>(1, MakePoint2D(0, -10), MakePoint2D(0, 10)));
  members.push_back(std::make_unique<TCerchio2D>(2, MakePoint2D(0, 0), MakePoint2D(6, 0)));
  // The returned pointer is kept so that both TBlock2D placements at the end refer to this one
  // definition.
  auto* cross = doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::move(members), "CROSS"));

  int i = 0;
  doc.CurrentLayer = 1;
  // The point uses i++ and every later object uses ++i after its add. Objects that call cell
  // several times therefore get the same i in each call, and the 20 objects fill cells 0 to 19.
  doc.AddObject(-1, std::make_unique<TPunto2D>(0, cell(i++, 50, 50)));
  doc.AddObject(-1, std::make_unique<TLine2D>(0, cell(i, 10, 10), cell(i, 90, 90)));
  ++i;
  doc.AddObject(-1, std::make_unique<TPolyline2D>(0, std::vector{cell(i, 10, 10), cell(i, 50, 90), cell(i, 90, 10)}));
  ++i;
  doc.CurrentLayer = 2;
  doc.AddObject(-1, std::make_unique<TPolygon2D>(0, std::vector{cell(i, 10, 10), cell(i, 50, 90), cell(i, 90, 10)}));
  ++i;
  doc.CurrentLayer = 1;
  doc.AddObject(-1, std::make_unique<TFrame2D>(0, cell(i, 10, 20), cell(i, 90, 80)));
  ++i;
  doc.CurrentLayer = 2;
  doc.AddObject(-1, std::make_unique<TRectangle2D>(0, cell(i, 10, 20), cell(i, 90, 80)));
  ++i;
  doc.CurrentLayer = 1;
  doc.AddObject(-1, std::make_unique<TCerchio2D>(0, cell(i, 50, 50), cell(i, 90, 50)));
  ++i;
  doc.CurrentLayer = 2;
  doc.AddObject(-1, std::make_unique<TFilledCerchio2D>(0, cell(i, 50, 50), cell(i, 90, 50)));
  ++i;
  doc.CurrentLayer = 1;
  doc.AddObject(-1, std::make_unique<TEllipse2D>(0, cell(i, 10, 30), cell(i, 90, 70)));
  ++i;
  doc.CurrentLayer = 2;
  doc.AddObject(-1, std::make_unique<TFilledEllipse2D>(0, cell(i, 10, 30), cell(i, 90, 70)));
  ++i;
  doc.CurrentLayer = 3;
  doc.AddObject(-1, std::make_unique<TEllipseOpen2D>(0, cell(i, 10, 30), cell(i, 90, 70), 0, Pi));
  ++i;
  doc.AddObject(-1, std::make_unique<TArco2D>(0, cell(i, 50, 50), cell(i, 90, 50), Pi / 4, 3 * Pi / 2));
  ++i;
  doc.CurrentLayer = 1;
  doc.AddObject(-1, std::make_unique<TBSpline2D>(
                        0, std::vector{cell(i, 10, 10), cell(i, 30, 90), cell(i, 70, 10), cell(i, 90, 90)}));
  ++i;
  // Degree 3 with four control points needs 4 + 3 + 1 = 8 knots. Clamped as 0,0,0,0,1,1,1,1, they
  // make a single segment. The weight 2 on the second control point pulls the curve towards (10,
  // 90) of the cell.
  auto nurbs = std::make_unique<TQZBSpline2D>(
      0, std::vector{cell(i, 10, 10), cell(i, 10, 90), cell(i, 50, 90), cell(i, 90, 10)});
  nurbs->Degree = 3;
  for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) nurbs->Knots.Add(k);
  for (double w : {1.0, 2.0, 1.0, 1.0}) nurbs->Weights.Add(w);
  doc.AddObject(-1, std::move(nurbs));
  ++i;
  // This is cell 14 (column 4, row 2), so the box runs from (410, 240) to (490, 260).
  auto text = std::make_unique<TText2D>(
      0, MakeRect2D(cell(i, 10, 40).X, cell(i, 10, 40).Y, cell(i, 90, 60).X, cell(i, 90, 60).Y), 14, "Label");
  text->DrawBox = true;
  doc.AddObject(-1, std::move(text));
  ++i;
  doc.AddObject(-1, std::make_unique<TJustifiedVectText2D>(
                        0, "VORLAN", 12,
                        MakeRect2D(cell(i, 5, 40).X, cell(i, 5, 40).Y, cell(i, 95, 60).X, cell(i, 95, 60).Y), font));
  ++i;
  // A 4 x 4 checkerboard: an odd x + y gives dark grey and an even one light grey. It is stretched
  // over the square (20, 20)-(80, 80) of cell 16.
  TBmpImage image = TBmpImage::Create(4, 4, 24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      image.SetRgb(x, y, (x + y) % 2 ? TBmpColor{40, 40, 40, 255} : TBmpColor{230, 230, 230, 255});
  doc.AddObject(-1, std::make_unique<TBitmap2D>(0, image, cell(i, 20, 20), cell(i, 80, 80)));
  ++i;
  std::vector<std::unique_ptr<TObject2D>> group;
  group.push_back(std::make_unique<TFrame2D>(0, MakePoint2D(-15, -15), MakePoint2D(15, 15)));
  group.push_back(std::make_unique<TLine2D>(1, MakePoint2D(-15, -15), MakePoint2D(15, 15)));
  auto container = std::make_unique<TContainer2D>(0, std::move(group));
  // The members lie about the origin, and the transform turns them by Pi / 8 and moves them to
  // cell 17's centre, (250, 350).
  container->Transform(
      ComposeMatrix2D(RotationMatrix2D(Pi / 8), TranslationMatrix2D(cell(i, 50, 50).X, cell(i, 50, 50).Y)));
  container->ApplyTransform();
  doc.AddObject(-1, std::move(container));
  ++i;
  auto placed = std::make_unique<TBlock2D>(0, cross);
  // Cell 18's centre is (350, 350); this placement only moves the block there.
  placed->Transform(TranslationMatrix2D(cell(i, 50, 50).X, cell(i, 50, 50).Y));
  doc.AddObject(-1, std::move(placed));
  ++i;
  auto turned = std::make_unique<TBlock2D>(0, cross);
  // Cell 19's centre is (450, 350). Scaling by 2 makes the cross's lines reach 20 units out and
  // its circle radius 12, turned by Pi / 4.
  turned->Transform(ComposeMatrix2D(ComposeMatrix2D(ScalingMatrix2D(2, 2), RotationMatrix2D(Pi / 4)),
                                    TranslationMatrix2D(cell(i, 50, 50).X, cell(i, 50, 50).Y)));
  doc.AddObject(-1, std::move(turned));
  doc.CurrentLayer = 0;
}

}  // namespace vorlan::test
