#pragma once
// The fixture of the trim, extend and fillet tests: a drawing on the interaction harness with the real
// undo manager, parameter panel, language and scripted user services, and the checks they all make:
// world geometry of lines and arcs, and an undo that gives back the drawing stream byte for byte.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "EditingTestSupport.h"
#include "editing/CommandTable.h"
#include "editing/EditEntity.h"
#include "editing/InfoEdit.h"
#include "editing/UndoRedo.h"
#include "model/Entities.h"
#include "platform/Stream.h"
#include "support/DocumentBytes.h"
#include "support/InteractionHarness.h"
#include "support/ScriptedUserServices.h"

namespace vorlan::test {

inline constexpr double Pi = std::numbers::pi;

inline std::unique_ptr<TLine2D> Line(double x0, double y0, double x1, double y1) {
  return std::make_unique<TLine2D>(-1, MakePoint2D(x0, y0), MakePoint2D(x1, y1));
}
inline std::unique_ptr<TArco2D> Arc(double cx, double cy, double r, double start, double end) {
  return std::make_unique<TArco2D>(-1, MakePoint2D(cx, cy), MakePoint2D(cx + r, cy), start, end);
}
inline std::unique_ptr<TCerchio2D> Circle(double cx, double cy, double r) {
  return std::make_unique<TCerchio2D>(-1, MakePoint2D(cx, cy), MakePoint2D(cx + r, cy));
}

struct ModifyFixture : ::testing::Test {
  ModifyFixture() {
    h.Prg.Undo = &undo;
    h.Prg.Services = &services;
    h.Prg.SetLanguage(&texts.Language);
    h.Doc.SetTreeGeo(&tree);
  }

  std::int32_t Add(std::unique_ptr<TObject2D> object, std::uint8_t layer = 0) {
    return h.Doc.AddObjectOnLayer(-1, layer, std::move(object))->ID;
  }
  TObject2D& Entity(std::int32_t id) {
    TObject2D* object = h.Doc.GetObject(id);
    EXPECT_NE(object, nullptr) << "no entity " << id;
    return *object;
  }
  std::string Bytes() { return test::SavedBytes(h.Doc); }
  // Applies what the pure function gave, as the states do.
  bool Apply(TEditOutcome outcome) { return FinishEdit(h.Prg, std::move(outcome)); }
  // Runs a command of the standard table as the window does.
  void Run(CommandId id) {
    TCommandContext context{h.Prg, panel};
    ASSERT_TRUE(StandardCommands().Run(id, context));
  }

  // The world end points of a line.
  void ExpectLine(std::int32_t id, double x0, double y0, double x1, double y1, double tol = 1e-9) {
    auto* line = dynamic_cast<TLine2D*>(&Entity(id));
    ASSERT_NE(line, nullptr) << "entity " << id << " is not a line";
    EXPECT_FALSE(line->HasTransform());
    const TPoint2D p0 = line->WorldPoint(0), p1 = line->WorldPoint(1);
    EXPECT_NEAR(p0.X, x0, tol);
    EXPECT_NEAR(p0.Y, y0, tol);
    EXPECT_NEAR(p1.X, x1, tol);
    EXPECT_NEAR(p1.Y, y1, tol);
  }
  // An arc's world geometry; angles compared as directions.
  TArcGeometry ExpectArc(std::int32_t id, double cx, double cy, double r, double start, double sweep,
                         double tol = 1e-9) {
    auto* arc = dynamic_cast<TArco2D*>(&Entity(id));
    EXPECT_NE(arc, nullptr) << "entity " << id << " is not an arc";
    if (!arc) return {};
    const TArcGeometry g = arc->GetArcGeometry();
    EXPECT_NEAR(g.Centre.X, cx, tol);
    EXPECT_NEAR(g.Centre.Y, cy, tol);
    EXPECT_NEAR(g.Radius, r, tol);
    EXPECT_NEAR(std::remainder(g.StartAngle - start, 2 * Pi), 0, tol);
    EXPECT_NEAR(g.Sweep, sweep, tol);
    return g;
  }
  // The last step undone gives back the drawing as it was, stream bytes and all.
  void ExpectUndoRestores(const std::string& before) {
    ASSERT_GT(undo.StepCount(), 0u);
    undo.Undo();
    EXPECT_EQ(Bytes(), before);
  }

  TInteractionHarness h;
  TRecordingTree tree;
  TPanelTexts texts;
  TInfoEdit panel{true, texts.Language, texts.Formatter()};
  TUndoRedo undo{h.Doc};
  TScriptedUserServices services;
};

inline double Degrees(double d) {
  return d * Pi / 180;
}

}  // namespace vorlan::test
