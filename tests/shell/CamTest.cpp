// Making operations in the window, on the real widgets: the pages read back exactly what ShowParams
// put on them, a bad number leaves the parameters alone, and an operation made from the working chains
// is calculated, drawn, accepted into the manager and the tree, or dropped when the window hides.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "editing/UndoRedo.h"
#include "machining/OpManager.h"
#include "machining/ToolLibrary.h"
#include "machining/Toolpaths.h"
#include "model/Entities.h"
#include "nc/ProgramLines.h"
#include "platform/Stream.h"
#include "shell/machining/MachiningTree.h"
#include "shell/machining/OperationPages.h"
#include "shell/machining/ToolPage.h"
#include "shell/main/AppContext.h"
#include "shell/main/MachiningController.h"
#include "shell/main/MainWindow.h"
#include "shell/main/SimulationController.h"
#include "shell/panels/ToolWindow.h"
#include "shell/simulation/SimulatePanel.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

// The window is shown before every test, and AddSquareChain puts a closed square into the working
// chains, which CreateOperation takes its chains from. The five points repeat the first one to
// close the outline.
struct Cam : test::TWindowTest {
  Cam() { ShowWindow(); }
  void AddSquareChain(double x, double y, double size) {
    auto chain = std::make_unique<TCatena>();
    for (const TPointXY& p :
         {TPointXY{x, y}, TPointXY{x + size, y}, TPointXY{x + size, y + size}, TPointXY{x, y + size}, TPointXY{x, y}})
      AddVertex(*chain, StraightVertex(p));
    chain->Closed = true;
    // Each chain takes the next ID from the shared counter, so the chains of one test never share
    // an ID.
    chain->ID = context.Chains().ChainIDCounter.Next();
    context.Chains().WorkingChains.Add(std::move(chain));
  }
};

// Gives every field the pages show a value that differs from the defaults, and varies some by
// kind: a pocket compensates inside with the zig-zag method and a helix entry, a contour has tabs,
// part sides and keep-down with a ramp entry, and a drill gets no entry at all.
TParametriOperazione Sample(std::uint8_t kind) {
  TParametriOperazione p;
  p.Tool.ToolNumber = 7;
  p.Tool.ToolName = "Cutter";
  p.Tool.Diameter = 6.35;
  p.Tool.FeedRate = 800;
  p.Tool.PlungeRate = 250;
  p.Tool.SpindleSpeed = 18000;
  p.CompSide = kind == OpKind::Pocket ? CompensationSide::Inside : CompensationSide::Outside;
  p.CompOffset = 3.175;
  p.LeadInType = 2;
  p.LeadInSize = 1.5;
  p.LeadOutType = 1;
  p.LeadOutSize = 2.25;
  p.LeadInOutMid = true;
  p.MaskArcs = true;
  p.MaskDiameter = 5;
  p.MaskTolerance = 0.05;
  p.ZRapid = 4.5;
  p.TopStock = 1.25;
  p.DepthTotal = -6.5;
  p.DepthIncrement = 1.75;
  p.StockXY = 0.25;
  p.RoughCuts = 2;
  p.RoughSize = 1.5;
  p.FinishCuts = 2;
  p.FinishSize = 0.2;
  p.DepthCutOrder = kind == OpKind::Pocket ? 0 : 1;  // the zig-zag method of a pocket page fixes it at 0
  p.Method = kind == OpKind::Pocket ? MethodZigZag : 2;
  p.MakeTabs = kind == OpKind::Contour;
  p.StepOverPercent = 45;
  p.SpiralInOut = true;
  p.ZigZagAngle = 30;
  p.PocketType = 1;
  p.DrillCycle = 2;
  if (kind == OpKind::Contour) {
    SetReservedFlag(p, PartSideBit, true);
    SetReservedFlag(p, KeepDownBit, true);
    p.KeepDownClearance = 2.5;
  }
  if (kind != OpKind::Drill) {
    SetEntry(p, kind == OpKind::Pocket ? EntryKind::Helix : EntryKind::Ramp);
    p.RampAngle = 4.5;
    p.HelixPercent = 40;
  }
  return p;
}

// Compares only the fields the page of that kind shows: the common ones always, then the
// contour-only, contour-and-pocket, pocket-only and drill-only groups. The helix percent counts
// only when the entry is a helix.
void ExpectSameShownFields(const TParametriOperazione& a, const TParametriOperazione& b, std::uint8_t kind) {
  EXPECT_EQ(a.Tool, b.Tool);
  EXPECT_EQ(a.CompSide, b.CompSide);
  EXPECT_EQ(a.CompOffset, b.CompOffset);
  EXPECT_EQ(a.LeadInType, b.LeadInType);
  EXPECT_EQ(a.LeadInSize, b.LeadInSize);
  EXPECT_EQ(a.LeadOutType, b.LeadOutType);
  EXPECT_EQ(a.LeadOutSize, b.LeadOutSize);
  EXPECT_EQ(a.LeadInOutMid, b.LeadInOutMid);
  EXPECT_EQ(a.MaskArcs, b.MaskArcs);
  EXPECT_EQ(a.MaskDiameter, b.MaskDiameter);
  EXPECT_EQ(a.MaskTolerance, b.MaskTolerance);
  EXPECT_EQ(a.LayerPriority, b.LayerPriority);
  EXPECT_EQ(a.ZRapid, b.ZRapid);
  EXPECT_EQ(a.TopStock, b.TopStock);
  EXPECT_EQ(a.DepthTotal, b.DepthTotal);
  EXPECT_EQ(a.DepthIncrement, b.DepthIncrement);
  EXPECT_EQ(a.StockXY, b.StockXY);
  if (kind == OpKind::Contour) {
    EXPECT_EQ(a.RoughCuts, b.RoughCuts);
    EXPECT_EQ(a.RoughSize, b.RoughSize);
    EXPECT_EQ(a.CutRules, b.CutRules);
    EXPECT_EQ(a.MakeTabs, b.MakeTabs);
    EXPECT_EQ(PartSides(a), PartSides(b));
    EXPECT_EQ(KeepDown(a), KeepDown(b));
    EXPECT_EQ(KeepDownHeight(a), KeepDownHeight(b));
  }
  if (kind == OpKind::Contour || kind == OpKind::Pocket) {
    EXPECT_EQ(EntryOf(a), EntryOf(b));
    EXPECT_EQ(RampAngleOf(a), RampAngleOf(b));
    if (EntryOf(a) == EntryKind::Helix) {
      EXPECT_EQ(HelixPercentOf(a), HelixPercentOf(b));
    }
    EXPECT_EQ(a.FinishCuts, b.FinishCuts);
    EXPECT_EQ(a.FinishSize, b.FinishSize);
    EXPECT_EQ(a.DepthCutOrder, b.DepthCutOrder);
    EXPECT_EQ(a.Method, b.Method);
  }
  if (kind == OpKind::Pocket) {
    EXPECT_EQ(a.StepOverPercent, b.StepOverPercent);
    EXPECT_EQ(a.SpiralInOut, b.SpiralInOut);
    EXPECT_EQ(a.ZigZagAngle, b.ZigZagAngle);
    EXPECT_EQ(a.PocketType, b.PocketType);
  }
  if (kind == OpKind::Drill) {
    EXPECT_EQ(a.DrillCycle, b.DrillCycle);
  }
}

// The second round shows what was read and reads it into a fresh struct, so a value that only
// survived from the first reading would make it differ.
TEST_F(Cam, ReadingThePagesGivesBackWhatShowParamsPutOnThem) {
  TOperationPages& pages = window.OperationPages();
  for (const std::uint8_t kind : {OpKind::Contour, OpKind::Pocket, OpKind::Drill}) {
    SCOPED_TRACE(int(kind));
    const TParametriOperazione shown = Sample(kind);
    pages.ShowParams(shown, kind);
    TParametriOperazione read;
    ASSERT_TRUE(pages.ReadParams(read, kind));
    ExpectSameShownFields(shown, read, kind);
    // Read again after a second showing: the boxes hold nothing of the last reading.
    TParametriOperazione again;
    pages.ShowParams(read, kind);
    ASSERT_TRUE(pages.ReadParams(again, kind));
    ExpectSameShownFields(shown, again, kind);
  }
}

// The target is a pocket sample, whose values differ from the contour ones shown, so any field
// written before the bad box was met would break the comparison.
TEST_F(Cam, ABoxThatHoldsNoNumberIsNamedAndChangesNothing) {
  TOperationPages& pages = window.OperationPages();
  const TParametriOperazione shown = Sample(OpKind::Contour);
  pages.ShowParams(shown, OpKind::Contour);
  // A malformed number in the total depth box; ReadParams must fail and name that box in one
  // message.
  InTools<QLineEdit>("txtConZDepthTot")->setText("-3..5");
  TParametriOperazione kept = Sample(OpKind::Pocket);
  const std::size_t before = services.Messages.size();
  EXPECT_FALSE(pages.ReadParams(kept, OpKind::Contour));
  ExpectSameShownFields(kept, Sample(OpKind::Pocket), OpKind::Pocket);
  ASSERT_EQ(services.Messages.size(), before + 1);
  EXPECT_NE(services.Messages.back().Text.find("txtConZDepthTot"), std::string::npos);
}

TEST_F(Cam, AnOperationIsMadeCalculatedAndAcceptedOrDroppedWithTheWindow) {
  TOpManager& ops = context.Operations();
  // Without chains the user is asked to collect them first.
  window.CreateOperation(OpKind::Contour);
  EXPECT_EQ(window.PendingOperation(), nullptr);
  ASSERT_FALSE(services.Messages.empty());
  EXPECT_EQ(services.Messages.back().Text, context.Language().LangString(LangKey::CollectChainsFirst));

  AddSquareChain(0, 0, 40);
  window.CreateOperation(OpKind::Contour);
  TOpManagerField* op = window.PendingOperation();
  ASSERT_NE(op, nullptr);
  EXPECT_TRUE(window.ToolWindow().PanelShowing());
  EXPECT_EQ(window.ToolWindow().PanelTitleKey(), "twContour");
  EXPECT_TRUE(ops.Empty());
  // The new operation starts from the tool page's tool, compensated outside by its radius.
  EXPECT_EQ(op->Params.Tool.Diameter, window.ToolPage().CurrentTool().Diameter);
  EXPECT_EQ(op->Params.CompSide, CompensationSide::Outside);

  InTools<QLineEdit>("txtConZDepthTot")->setText("-3");
  InTools<QLineEdit>("txtConIncPassZ")->setText("1");
  // A total depth of -3 at 1 a pass gives passes at -1, -2 and -3, so three curves with the last
  // at the full depth.
  QTest::mouseClick(InTools<QPushButton>("sbtConCalculate"), Qt::LeftButton);
  ASSERT_EQ(op->NcCurves.Count(), 3u);
  EXPECT_EQ(op->NcCurves[2].Z, -3);
  // Calculate only fills the pending operation; the manager stays empty until Accept.
  EXPECT_TRUE(ops.Empty());

  // Accept hands the pending operation itself to the manager (the same pointer), adds a tree item
  // and closes the panel.
  QTest::mouseClick(InTools<QPushButton>("sbtConAccept"), Qt::LeftButton);
  EXPECT_EQ(window.PendingOperation(), nullptr);
  ASSERT_EQ(ops.Count(), 1u);
  EXPECT_EQ(&ops.Operation(0), op);
  EXPECT_EQ(window.MachiningTree().Root()->childCount(), 1);
  EXPECT_FALSE(window.ToolWindow().PanelShowing());

  // A pocket that is never accepted goes with the window.
  window.CreateOperation(OpKind::Pocket);
  ASSERT_NE(window.PendingOperation(), nullptr);
  QTest::mouseClick(InTools<QPushButton>("sbtPocCalculate"), Qt::LeftButton);
  window.ToolWindow().HideNow();
  EXPECT_EQ(window.PendingOperation(), nullptr);
  EXPECT_EQ(ops.Count(), 1u);
  EXPECT_EQ(window.OperationPages().Shown(), nullptr);

  // Editing the accepted one recalculates it in place.
  window.EditOperation(window.MachiningTree().Root()->child(0));
  InTools<QLineEdit>("txtConIncPassZ")->setText("0");
  QTest::mouseClick(InTools<QPushButton>("sbtConAccept"), Qt::LeftButton);
  ASSERT_EQ(ops.Count(), 1u);
  EXPECT_EQ(ops.Operation(0).NcCurves.Count(), 1u);
}

// Chains > All chains shows the chains it made at once, and they stay through a redraw (a zoom).
TEST_F(Cam, AllChainsShowsTheChainsAtOnce) {
  // Four lines forming a closed rectangle are added to the drawing; All chains joins them into one
  // working chain.
  for (const auto& [a, b] : {std::pair{MakePoint2D(10, 10), MakePoint2D(60, 10)},
                             {MakePoint2D(60, 10), MakePoint2D(60, 40)},
                             {MakePoint2D(60, 40), MakePoint2D(10, 40)},
                             {MakePoint2D(10, 40), MakePoint2D(10, 10)}})
    window.Document().AddObject(-1, std::make_unique<TLine2D>(-1, a, b));
  window.Viewport().ZoomToExtension();
  // Events are processed first so the drawing area has repainted before the grab; only exact pure
  // blue pixels are counted.
  const auto bluePixels = [&] {
    QCoreApplication::processEvents();
    const QImage shot = window.DrawingArea()->grab().toImage();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) count += shot.pixel(x, y) == qRgb(0, 0, 255);
    return count;
  };
  const int before = bluePixels();
  Find<QAction>("mnuChainAll")->trigger();
  ASSERT_EQ(context.Chains().WorkingChains.Count(), 1u);
  EXPECT_GT(bluePixels(), before + 100);
  // A zoom repaints the view, and the chains must still be drawn.
  window.Viewport().ZoomOut();
  EXPECT_GT(bluePixels(), before + 100) << "the chains stay after a zoom";
  // Deleting them takes them away.
  Find<QAction>("mnuChainDeleteAll")->trigger();
  EXPECT_LE(bluePixels(), before);
}

// The defaults of a new operation follow the tool and the chains: a pocket is not given the drill
// that is on the tool page (nor its depth per pass), and a contour on open chains (single-line text)
// runs on the line.
TEST_F(Cam, NewOperationsStartWithDefaultsThatSuitTheirToolAndChains) {
  // The first milling tool of the library is copied into a drill with number 9 and a pass depth 7
  // deeper, so taking the drill or its pass depth would show.
  const TToolList library = window.ToolPage().Tools();
  const auto mill = std::find_if(library.begin(), library.end(),
                                 [](const TDatiUtensile& t) { return t.ToolType != ToolType::Drill; });
  ASSERT_NE(mill, library.end()) << "the shipped library has milling tools";
  TDatiUtensile drill = *mill;
  drill.ToolType = ToolType::Drill;
  drill.ToolNumber = 9;
  drill.PassZ = mill->PassZ + 7;
  window.ToolPage().ShowTool(drill);

  AddSquareChain(0, 0, 40);
  window.CreateOperation(OpKind::Pocket);
  ASSERT_NE(window.PendingOperation(), nullptr);
  // The pocket ignores the drill on the tool page and takes the milling tool with its own pass
  // depth.
  EXPECT_EQ(window.PendingOperation()->Params.Tool, *mill);
  EXPECT_EQ(window.PendingOperation()->Params.PassDepth, mill->PassZ);
  window.ToolWindow().HideNow();
  window.ToolPage().ShowTool(drill);  // the pocket's pages showed its own tool on the page
  window.CreateOperation(OpKind::Drill);
  ASSERT_NE(window.PendingOperation(), nullptr);
  EXPECT_EQ(window.PendingOperation()->Params.Tool.ToolNumber, 9) << "drilling keeps the drill";
  window.ToolWindow().HideNow();

  // Open strokes, as a single-line text gives them.
  context.Chains().WorkingChains.Clear();
  for (double x : {0.0, 20.0}) {
    auto chain = std::make_unique<TCatena>();
    AddVertex(*chain, StraightVertex(TPointXY{x, 0}));
    AddVertex(*chain, StraightVertex(TPointXY{x + 5, 10}));
    chain->ID = context.Chains().ChainIDCounter.Next();
    context.Chains().WorkingChains.Add(std::move(chain));
  }
  window.CreateOperation(OpKind::Contour);
  ASSERT_NE(window.PendingOperation(), nullptr);
  EXPECT_EQ(window.PendingOperation()->Params.CompSide, CompensationSide::None);
}

TEST_F(Cam, CalculateWorksOnACopyAndAcceptDeleteAndSwitchingAreUndoSteps) {
  TOpManager& ops = context.Operations();
  AddSquareChain(0, 0, 40);
  window.CreateOperation(OpKind::Contour);
  InTools<QLineEdit>("txtConZDepthTot")->setText("-3");
  InTools<QLineEdit>("txtConIncPassZ")->setText("1");
  QTest::mouseClick(InTools<QPushButton>("sbtConAccept"), Qt::LeftButton);
  ASSERT_EQ(ops.Count(), 1u);
  EXPECT_EQ(window.UndoManager().StepCount(), 1u);
  // Serializes operation 0 to a memory stream, so a byte comparison covers every written field,
  // its curves included.
  const auto bytes = [&] {
    TMemoryStream s;
    WriteOperation(s, ops.Operation(0));
    return s.TakeBytes();
  };
  const auto item = [&] { return window.MachiningTree().Root()->child(0); };
  const std::string accepted = bytes();

  // Calculated with other values, then the pages closed: the operation is as it was, its curves too.
  window.EditOperation(item());
  InTools<QLineEdit>("txtConIncPassZ")->setText("0");
  InTools<QLineEdit>("txtConZDepthTot")->setText("-5");
  QTest::mouseClick(InTools<QPushButton>("sbtConCalculate"), Qt::LeftButton);
  ASSERT_NE(window.OperationPages().Shown(), nullptr);
  // The pages show a copy of the accepted operation, and Calculate writes only into that copy.
  EXPECT_NE(window.OperationPages().Shown(), &ops.Operation(0));
  EXPECT_EQ(window.OperationPages().Shown()->NcCurves.Count(), 1u);
  EXPECT_EQ(bytes(), accepted);
  window.ToolWindow().HideNow();
  EXPECT_EQ(bytes(), accepted);
  // Neither the calculation nor the closing added an undo step.
  EXPECT_EQ(window.UndoManager().StepCount(), 1u);

  // Accept gives it the new values; undo takes them back.
  window.EditOperation(item());
  InTools<QLineEdit>("txtConIncPassZ")->setText("0");
  QTest::mouseClick(InTools<QPushButton>("sbtConAccept"), Qt::LeftButton);
  EXPECT_EQ(ops.Operation(0).NcCurves.Count(), 1u);
  EXPECT_NE(bytes(), accepted);
  // Undo restores the accepted bytes and keeps the single tree item.
  window.UndoClick();
  ASSERT_EQ(ops.Count(), 1u);
  EXPECT_EQ(bytes(), accepted);
  EXPECT_EQ(window.MachiningTree().Root()->childCount(), 1);

  // Switching off and deleting are taken back the same way, pages open or not.
  window.SwitchOperation(item());
  EXPECT_TRUE(ops.Operation(0).Off);
  window.EditOperation(item());
  // The delete is made while the pages of the same operation are open.
  window.DeleteOperation(item());
  EXPECT_TRUE(ops.Empty());
  window.UndoClick();
  ASSERT_EQ(ops.Count(), 1u);
  EXPECT_TRUE(ops.Operation(0).Off);
  window.UndoClick();
  EXPECT_EQ(bytes(), accepted);
  // Undoing the first Accept removes the operation.
  window.UndoClick();
  EXPECT_TRUE(ops.Empty());
  EXPECT_EQ(window.MachiningTree().Root()->childCount(), 0);
  EXPECT_EQ(window.UndoManager().StepCount(), 0u);
}

// The squares 0..40 and 20..60 overlap, so the part-side choice below cannot nest them.
TEST_F(Cam, PartSidesNameCrossingChainsAndLeaveTheOperationAsItWas) {
  AddSquareChain(0, 0, 40);
  AddSquareChain(20, 20, 40);
  window.CreateOperation(OpKind::Contour);
  TOpManagerField* op = window.PendingOperation();
  ASSERT_NE(op, nullptr);
  QTest::mouseClick(InTools<QPushButton>("sbtConCalculate"), Qt::LeftButton);
  const std::size_t curves = op->NcCurves.Count();
  ASSERT_GT(curves, 0u);
  // "Part" is stored as outside with the nesting bit.
  InTools<QComboBox>("cboCCDir")->setCurrentIndex(3);
  const std::size_t before = services.Messages.size();
  QTest::mouseClick(InTools<QPushButton>("sbtConCalculate"), Qt::LeftButton);
  // The crossing is refused with one message naming both chains, and the curves and the part-side
  // bit stay as they were.
  ASSERT_EQ(services.Messages.size(), before + 1);
  EXPECT_NE(services.Messages.back().Text.find("chains 1 and 2 cross"), std::string::npos)
      << services.Messages.back().Text;
  EXPECT_EQ(op->NcCurves.Count(), curves);
  EXPECT_FALSE(PartSides(op->Params));
  // Without the crossing the same choice computes holes inside.
  context.Chains().WorkingChains.DeleteLast();
  // A square 10..30 lies inside 0..40 with no crossing, so it becomes a hole: two curves, and
  // every vertex of the first lies strictly between X 10 and 30.
  AddSquareChain(10, 10, 20);
  QTest::mouseClick(InTools<QPushButton>("sbtConCalculate"), Qt::LeftButton);
  EXPECT_TRUE(PartSides(op->Params));
  EXPECT_EQ(op->Params.CompSide, CompensationSide::Outside);
  ASSERT_EQ(op->NcCurves.Count(), 2u);
  // The hole first, cut inside it.
  for (const TAVertice& v : op->NcCurves[0].Vertices) {
    EXPECT_GT(v.Point.X, 10);
    EXPECT_LT(v.Point.X, 30);
  }
}

TEST_F(Cam, EntryValuesOutsideTheirRangesComputeNothingAndFallbacksAreNamed) {
  AddSquareChain(0, 0, 40);
  window.CreateOperation(OpKind::Contour);
  TOpManagerField* op = window.PendingOperation();
  ASSERT_NE(op, nullptr);
  // Each refusal resets both entry boxes to accepted values (5 and 50) before writing its bad
  // value, so only one value is wrong at a time.
  InTools<QComboBox>("cboEntry")->setCurrentIndex(EntryKind::Ramp);
  struct TRefusal {
    const char* Box;
    const char* Text;
    std::uint8_t Entry;
    const char* Says;
  };
  // Both ends of the ramp angle range are refused, 0 and 90 alike, and a helix of 0 % as well.
  const TRefusal refusals[] = {{"txtRampAngle", "0", EntryKind::Ramp, "ramp angle must lie between 0 and 90"},
                               {"txtRampAngle", "90", EntryKind::Ramp, "ramp angle must lie between 0 and 90"},
                               {"txtHelixPercent", "0", EntryKind::Helix, "helix radius must be more than 0 %"}};
  for (const TRefusal& r : refusals) {
    SCOPED_TRACE(std::string(r.Box) + " " + r.Text);
    InTools<QComboBox>("cboEntry")->setCurrentIndex(r.Entry);
    InTools<QLineEdit>("txtRampAngle")->setText("5");
    InTools<QLineEdit>("txtHelixPercent")->setText("50");
    InTools<QLineEdit>(r.Box)->setText(r.Text);
    const std::size_t before = services.Messages.size();
    QTest::mouseClick(InTools<QPushButton>("sbtConCalculate"), Qt::LeftButton);
    ASSERT_EQ(services.Messages.size(), before + 1);
    EXPECT_NE(services.Messages.back().Text.find(r.Says), std::string::npos) << services.Messages.back().Text;
    // Nothing has been calculated yet, so any curve here would come from a refused calculation.
    EXPECT_TRUE(op->NcCurves.Empty());
  }
  // A ramp at 5 degrees: the curves go down along the path.
  InTools<QComboBox>("cboEntry")->setCurrentIndex(EntryKind::Ramp);
  InTools<QLineEdit>("txtRampAngle")->setText("5");
  InTools<QLineEdit>("txtHelixPercent")->setText("50");
  QTest::mouseClick(InTools<QPushButton>("sbtConCalculate"), Qt::LeftButton);
  ASSERT_FALSE(op->NcCurves.Empty());
  // A ramp entry makes curves that carry a Z for each vertex.
  EXPECT_TRUE(op->NcCurves[0].CarriesZ());
  EXPECT_EQ(EntryOf(op->Params), EntryKind::Ramp);
  EXPECT_EQ(op->Params.RampAngle, 5);
  // A helix on the line of the chain has no side to go to: the ramp it falls back to is named.
  InTools<QComboBox>("cboCCDir")->setCurrentIndex(0);
  InTools<QComboBox>("cboEntry")->setCurrentIndex(EntryKind::Helix);
  const std::size_t before = services.Messages.size();
  QTest::mouseClick(InTools<QPushButton>("sbtConCalculate"), Qt::LeftButton);
  ASSERT_EQ(services.Messages.size(), before + 1);
  EXPECT_NE(services.Messages.back().Text.find("no room for a helix"), std::string::npos)
      << services.Messages.back().Text;
  EXPECT_TRUE(op->NcCurves[0].CarriesZ());
}

TEST_F(Cam, TheMachiningMenuCreatesAndTheSimulateEntryPlaysTheAcceptedOperation) {
  AddSquareChain(10, 10, 20);
  auto* contour = window.findChild<QAction*>("mnuCncContour");
  ASSERT_NE(contour, nullptr);
  EXPECT_TRUE(contour->isEnabled());
  contour->trigger();
  ASSERT_NE(window.PendingOperation(), nullptr);
  EXPECT_EQ(window.PendingOperation()->OpKind, OpKind::Contour);
  EXPECT_EQ(window.ToolWindow().PanelTitleKey(), "twContour");
  InTools<QLineEdit>("txtConZDepthTot")->setText("-3");
  InTools<QLineEdit>("txtConIncPassZ")->setText("1");
  QTest::mouseClick(InTools<QPushButton>("sbtConAccept"), Qt::LeftButton);
  TOpManager& ops = context.Operations();
  ASSERT_EQ(ops.Count(), 1u);

  // The operation's program, as the configured definition writes it, plays on the simulation page
  // with nothing left unread; no program file is asked for.
  context.Config().Pst = "Fanuc_mm";
  // The simulate entry must be set before it is called.
  ASSERT_TRUE(window.Machining().SimulateOperation);
  window.Machining().SimulateOperation(ops.Operation(0));
  EXPECT_EQ(window.ToolWindow().PanelTitleKey(), "twSimulate");
  TSimulatePanel& sim = window.SimulatePanel();
  const std::vector<std::string> lines = sim.Lines();
  ASSERT_GT(lines.size(), 10u);
  // The program's lines must reach the contour's full depth of -3.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("Z-3.") != std::string::npos; }));
  EXPECT_TRUE(services.Messages.empty());
  EXPECT_TRUE(services.FileDialogs.empty());

  // A program beyond the memory limit plays from the temporary file it was written into, the same
  // lines; the file goes when the page lets go of the program.
  window.Simulation().InMemoryBytes = 0;
  window.Machining().SimulateOperation(ops.Operation(0));
  const auto* file = dynamic_cast<const TProgramFile*>(&sim.Program());
  ASSERT_NE(file, nullptr);
  const std::string temporary = file->FileName();
  EXPECT_TRUE(std::filesystem::exists(temporary));
  EXPECT_EQ(sim.Lines(), lines);
  window.SimulateProgramLines({"G0 X0 Y0", "G1 X10 F100"}, "file.nc");
  EXPECT_FALSE(std::filesystem::exists(temporary));
  window.Simulation().InMemoryBytes = std::uint64_t{32} << 20;

  // Switched off, it has nothing to play.
  ops.Operation(0).Off = true;
  window.ToolWindow().HideNow();
  window.Machining().SimulateOperation(ops.Operation(0));
  EXPECT_FALSE(window.ToolWindow().PanelShowing());
}

TEST_F(Cam, TheSimulationPageStepsThroughTheOperationsAndNamesTheOneItPlays) {
  TOpManager& ops = context.Operations();
  for (int i = 0; i < 3; ++i) {
    // Each its own square, so that each writes a program of its own.
    context.Chains().WorkingChains.Clear();
    // Squares at X 10, 40 and 70, one a pass of the loop, each the only working chain when its
    // contour is made.
    AddSquareChain(10 + 30 * i, 10, 20);
    window.findChild<QAction*>("mnuCncContour")->trigger();
    InTools<QLineEdit>("txtConZDepthTot")->setText("-3");
    InTools<QLineEdit>("txtConIncPassZ")->setText("1");
    QTest::mouseClick(InTools<QPushButton>("sbtConAccept"), Qt::LeftButton);
  }
  ASSERT_EQ(ops.Count(), 3u);
  // Different tool numbers make the three programs differ, so the played lines show which
  // operation plays.
  for (std::size_t i = 0; i < 3; ++i) ops.Operation(i).Params.Tool.ToolNumber = static_cast<std::int32_t>(i + 1);
  ops.Operation(1).Off = true;  // writes no program: stepping passes it
  context.Config().Pst = "Fanuc_mm";
  const auto memo = [&] { return window.SimulatePanel().MemoText().split('\n'); };
  const auto named = [&](std::size_t i) {
    return QString::fromStdString(window.MachiningTree().OperationCaption(ops.Operation(i)));
  };
  auto* next = InTools<QPushButton>("sbtNextOp");
  auto* previous = InTools<QPushButton>("sbtPrevOp");

  window.Machining().SimulateOperation(ops.Operation(0));
  // The memo has five lines: the operation's caption in the middle, "....." on the others.
  ASSERT_EQ(memo().size(), 5);
  EXPECT_EQ(memo()[2], named(0));
  for (int line : {0, 1, 3, 4}) EXPECT_EQ(memo()[line], ".....") << line;
  EXPECT_TRUE(next->isEnabled());
  const std::vector<std::string> first = window.SimulatePanel().Lines();

  // From the first operation Next skips the switched-off second one and plays the third.
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(window.ToolWindow().PanelTitleKey(), "twSimulate");
  EXPECT_EQ(memo()[2], named(2));
  EXPECT_NE(window.SimulatePanel().Lines(), first) << "the third operation's program plays";
  // At the last operation Next changes nothing, and Previous goes back past the switched-off one
  // to the first, whose lines are unchanged.
  QTest::mouseClick(next, Qt::LeftButton);  // the last one: nothing after it
  EXPECT_EQ(memo()[2], named(2));
  QTest::mouseClick(previous, Qt::LeftButton);
  EXPECT_EQ(memo()[2], named(0));
  EXPECT_EQ(window.SimulatePanel().Lines(), first);

  // A program file is no operation of the project: the memo is reset and the buttons rest.
  window.SimulateProgramLines({"G0 X0 Y0", "G1 X10 F100"}, "file.nc");
  for (const QString& line : memo()) EXPECT_EQ(line, ".....");
  EXPECT_FALSE(next->isEnabled());
  EXPECT_FALSE(previous->isEnabled());
}

// Engrave makes a contour on the line: the page shows no compensation, and the path runs on the chain.
TEST_F(Cam, EngraveMakesAContourOnTheLine) {
  AddSquareChain(10, 10, 20);
  auto* engrave = window.findChild<QAction*>("mnuCncEngrave");
  ASSERT_NE(engrave, nullptr);
  // Engrave makes a contour with no compensation, no part sides and the on-line entry chosen in
  // the box.
  engrave->trigger();
  TOpManagerField* op = window.PendingOperation();
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->OpKind, OpKind::Contour);
  EXPECT_EQ(op->Params.CompSide, CompensationSide::None);
  EXPECT_FALSE(PartSides(op->Params));
  EXPECT_EQ(InTools<QComboBox>("cboCCDir")->currentIndex(), 0);
  // The line width gives the depth only with a V-bit.
  InTools<QLineEdit>("txtConLineWidth")->setText("2");
  EXPECT_EQ(InTools<QLabel>("lblConLineWidthInfo")->text(), "needs a V-bit: a conical tool with its angle");
  // Set on the pending operation itself; the width typed after it is worked out with this V-bit.
  op->Params.Tool.ToolType = ToolType::Conical;
  op->Params.Tool.Angle = 60;
  op->Params.Tool.Diameter = 6;
  InTools<QLineEdit>("txtConTopStock")->setText("0");
  // A width of 1 with a 60-degree V: half the width over tan 30°, 0.5 / 0.577, gives 0.866 below
  // the top stock of 0.
  InTools<QLineEdit>("txtConLineWidth")->setText("1");
  EXPECT_EQ(InTools<QLineEdit>("txtConZDepthTot")->text(), "-0.866");
  // A width of 7 is more than the 6 mm bit can cut; the hint says so and the depth box keeps
  // -0.866.
  InTools<QLineEdit>("txtConLineWidth")->setText("7");
  EXPECT_EQ(InTools<QLabel>("lblConLineWidthInfo")->text(), "wider than the V-bit cuts");
  EXPECT_EQ(InTools<QLineEdit>("txtConZDepthTot")->text(), "-0.866");
  QTest::mouseClick(InTools<QPushButton>("sbtConCalculate"), Qt::LeftButton);
  ASSERT_FALSE(op->NcCurves.Empty());
  EXPECT_NEAR(op->NcCurves.Last()->Z, -0.866, 1e-9);
  // Every vertex lies on one of the square's sides (X or Y at 10 or 30), so the path runs on the
  // chain.
  for (const TAVertice& v : op->NcCurves[0].Vertices) {
    const bool onSide = std::fabs(v.Point.X - 10) < 1e-6 || std::fabs(v.Point.X - 30) < 1e-6 ||
                        std::fabs(v.Point.Y - 10) < 1e-6 || std::fabs(v.Point.Y - 30) < 1e-6;
    EXPECT_TRUE(onSide) << v.Point.X << " " << v.Point.Y;
  }
}

TEST_F(Cam, TheLaserMenuMakesAFillWhosePageRefusesBadSettingsAndKeepsWhatItHad) {
  AddSquareChain(10, 10, 20);
  window.findChild<QAction*>("mnuCncLaserFill")->trigger();
  ASSERT_NE(window.PendingOperation(), nullptr);
  EXPECT_EQ(window.PendingOperation()->OpKind, OpKind::LaserFill);
  EXPECT_EQ(window.ToolWindow().PanelTitleKey(), "twLaser");
  // The fill page disables the kerf box and enables the line interval.
  EXPECT_FALSE(InTools<QLineEdit>("txtLaKerf")->isEnabled());
  EXPECT_TRUE(InTools<QLineEdit>("txtLaInterval")->isEnabled());
  InTools<QLineEdit>("txtLaPower")->setText("40");
  // A minimum power above the power is refused with one message, and the operation keeps its power
  // of 100 and has no curves.
  InTools<QLineEdit>("txtLaMinPower")->setText("50");
  const std::size_t before = services.Messages.size();
  QTest::mouseClick(InTools<QPushButton>("sbtLaCalculate"), Qt::LeftButton);
  ASSERT_EQ(services.Messages.size(), before + 1);
  EXPECT_NE(services.Messages.back().Text.find("must not lie above the power"), std::string::npos)
      << services.Messages.back().Text;
  EXPECT_TRUE(window.PendingOperation()->NcCurves.Empty());
  EXPECT_EQ(window.PendingOperation()->Laser.Power, 100);

  InTools<QLineEdit>("txtLaMinPower")->setText("0");
  InTools<QLineEdit>("txtLaInterval")->setText("0.5");
  InTools<QLineEdit>("txtLaSpeed")->setText("2400");
  InTools<QCheckBox>("chkLaAir")->setChecked(true);
  // Accept reads the page into the operation: the speed goes into the tool's feed rate and the air
  // check into its coolant.
  QTest::mouseClick(InTools<QPushButton>("sbtLaAccept"), Qt::LeftButton);
  TOpManager& ops = context.Operations();
  ASSERT_EQ(ops.Count(), 1u);
  const TOpManagerField& fill = ops.Operation(0);
  EXPECT_EQ(fill.Laser.Power, 40);
  EXPECT_EQ(fill.Laser.Interval, 0.5);
  EXPECT_EQ(fill.Params.Tool.FeedRate, 2400);
  EXPECT_TRUE(fill.Params.Tool.Coolant);
  EXPECT_EQ(fill.NcCurves.Count(), 40u);  // a 20 mm square at 0.5 mm
  const std::string caption = window.MachiningTree().OperationCaption(fill);
  // The tree caption starts with the fill's language text; a tool name follows in brackets, and an
  // empty name adds none.
  EXPECT_EQ(caption.rfind(context.Language().LangMain("twCnc60"), 0), 0u);
  // A tool's name follows in brackets; a tool without one has none.
  ops.Operation(0).Params.Tool.ToolName = "Diode";
  EXPECT_EQ(window.MachiningTree().OperationCaption(fill), caption.substr(0, caption.find(" (")) + " (Diode)");
  ops.Operation(0).Params.Tool.ToolName.clear();
  EXPECT_EQ(window.MachiningTree().OperationCaption(fill).find('('), std::string::npos);

  // A picture engraving needs a picture in the drawing.
  window.findChild<QAction*>("mnuCncLaserImage")->trigger();
  ASSERT_NE(window.PendingOperation(), nullptr);
  EXPECT_TRUE(InTools<QComboBox>("cmbLaDither")->isEnabled());
  QTest::mouseClick(InTools<QPushButton>("sbtLaCalculate"), Qt::LeftButton);
  EXPECT_NE(services.Messages.back().Text.find("no picture to engrave"), std::string::npos)
      << services.Messages.back().Text;
}

}  // namespace
}  // namespace vorlan
