// Long work of the window on a worker thread: calculating a toolpath, posting and opening a big file
// show a progress dialog with Cancel while the window keeps running its timers; a cancelled run leaves
// the operation, the program file and the drawing as they were, and a run that finishes gives what the
// work on the interface thread gave.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "files/OpenFile.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "model/Entities.h"
#include "nc/PostProcessor.h"
#include "nc/ScriveGCode.h"
#include "platform/Progress.h"
#include "platform/Stream.h"
#include "shell/machining/OperationPages.h"
#include "shell/machining/PostRunner.h"
#include "shell/main/AppContext.h"
#include "shell/main/BackgroundWork.h"
#include "shell/main/MainWindow.h"
#include "support/DocumentBytes.h"
#include "support/TempDir.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

// A timer of the window that ticks while long work runs, and clicks Cancel on the progress dialog once
// it has been up for a few ticks (unless told to let the work finish).
class TWatcher {
 public:
  explicit TWatcher(bool cancel) : Cancel(cancel) {
    QObject::connect(&Timer, &QTimer::timeout, [this] { Tick(); });
    Timer.start(10);
  }
  int Ticks = 0;
  int TicksShown = 0;
  bool Clicked = false;

 private:
  void Tick() {
    ++Ticks;
    auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->objectName() != "dlgWorking" || !dialog->isVisible()) return;
    ++TicksShown;
    if (Cancel && !Clicked && TicksShown >= 5) {
      Clicked = true;
      QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    }
  }
  bool Cancel;
  QTimer Timer;
};

struct LongWork : test::TWindowTest {
  LongWork() { ShowWindow(); }

  // A closed wavy ring of many vertices: every side pass of a contour around it is real polygon work.
  void AddWavyChain(double cx, double cy, double radius, int vertices) {
    auto chain = std::make_unique<TCatena>();
    for (int k = 0; k <= vertices; ++k) {
      const double a = 2 * M_PI * (k % vertices) / vertices;
      const double r = radius * (1 + 0.08 * std::sin(17 * a));
      AddVertex(*chain, StraightVertex({cx + r * std::cos(a), cy + r * std::sin(a)}));
    }
    chain->Closed = true;
    chain->ID = context.Chains().ChainIDCounter.Next();
    context.Chains().WorkingChains.Add(std::move(chain));
  }

  // An operation with one long toolpath curve, to be posted.
  void AddLongOperation(int vertices) {
    auto op = std::make_unique<TOpManagerField>(OpKind::Contour);
    op->Params.Tool.ToolNumber = 1;
    op->Params.Tool.Diameter = 3;
    op->Params.Tool.FeedRate = 800;
    op->Params.Tool.PlungeRate = 200;
    op->Params.ZRapid = 5;
    op->Params.DepthTotal = -1;
    auto curve = std::make_unique<TCurvaNci>();
    curve->Z = -1;
    for (int k = 0; k < vertices; ++k) AddVertex(*curve, StraightVertex({0.01 * k, 10 * std::sin(0.001 * k)}));
    op->NcCurves.Add(std::move(curve));
    context.Operations().AddOperation(std::move(op));
  }

  test::TTempDir files;
};

// Every contour of many wavy chains, calculated on a worker: a cancel leaves the operation on the pages
// with no toolpath and its values as they were, the drawing untouched; let run, it gives the toolpath
// the generator gives on the interface thread.
TEST_F(LongWork, ACancelledCalculationLeavesTheOperationAsItWas) {
  for (int i = 0; i < 60; ++i) AddWavyChain((i % 16) * 30, (i / 16) * 30, 12, 900);
  const std::string drawing = Bytes();
  window.CreateOperation(OpKind::Contour);
  TOpManagerField* op = window.OperationPages().Shown();
  ASSERT_NE(op, nullptr);
  InTools<QLineEdit>("txtConZDepthTot")->setText("-3");
  InTools<QLineEdit>("txtConIncPassZ")->setText("1");
  const double depthBefore = op->Params.DepthTotal;
  {
    TWatcher watcher(true);
    EXPECT_FALSE(window.CalculateOperation());
    EXPECT_TRUE(watcher.Clicked) << "the calculation ended before it could be cancelled";
    EXPECT_GE(watcher.Ticks, 10);
  }
  EXPECT_EQ(op->NcCurves.Count(), 0u);
  EXPECT_EQ(op->Params.DepthTotal, depthBefore);
  EXPECT_EQ(Bytes(), drawing);
  EXPECT_EQ(window.UndoManager().StepCount(), 0u);
  EXPECT_TRUE(services.Messages.empty());

  // Let run, the worker's toolpath is the one computed here.
  {
    TWatcher watcher(false);
    ASSERT_TRUE(window.CalculateOperation());
    EXPECT_GE(watcher.TicksShown, 1) << "the window ran no timer while the calculation ran";
  }
  std::unique_ptr<TOpManagerField> direct = CopyOperation(*op);
  TToolpathTolerances settings;
  settings.TabHeight = context.Config().TabHeight;
  ComputeToolpath(*direct, settings);
  ASSERT_GT(op->NcCurves.Count(), 0u);
  TMemoryStream a, b;
  WriteOperation(a, *op);
  WriteOperation(b, *direct);
  EXPECT_EQ(a.TakeBytes(), b.TakeBytes());
}

// A long program posted on a worker: a cancel writes no file, or leaves the one there whole, and no
// temporary file stays behind; let run, the program is the one posting on the interface thread writes.
TEST_F(LongWork, ACancelledPostLeavesNoFileOrThePreviousOne) {
  context.Config().PstChosen = true;
  context.Config().Pst = "GRBL_mm";
  AddLongOperation(100000);
  const std::string program = files.File("long.nc");
  for (const bool previous : {false, true}) {
    SCOPED_TRACE(previous ? "over a previous program" : "no file before");
    if (previous) WriteFileAtomically(program, "G0 X0\r\n");
    services.ReturnPath(program);
    TWatcher watcher(true);
    EXPECT_FALSE(window.PostAll());
    EXPECT_TRUE(watcher.Clicked) << "the posting ended before it could be cancelled";
    EXPECT_EQ(std::filesystem::exists(program), previous);
    if (previous) {
      EXPECT_EQ(ReadWholeFile(program), "G0 X0\r\n");
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(files.Path())) ++entries;
    EXPECT_EQ(entries, previous ? 1u : 0u);
    EXPECT_TRUE(services.Messages.empty());
  }
  std::string opened;
  window.PostRunner().OpenInEditor = [&opened](const std::string& file) {
    opened = file;
    return true;
  };
  services.ReturnPath(program);
  {
    TWatcher watcher(false);
    ASSERT_TRUE(window.PostAll());
  }
  EXPECT_EQ(opened, program);
  TScriveGCode direct;
  ASSERT_TRUE(direct.LoadPostFile(PostFileName(context.UserFolder(), "GRBL_mm"), context.Config().SystemTol));
  direct.UseSettings(context.Config());
  direct.SetOutputFile(program);
  ASSERT_EQ(direct.PostList(context.Operations()), TPostResult::Written);
  EXPECT_EQ(ReadWholeFile(program), direct.ProgramText());
}

// A big DXF read on a worker: a cancel asks nothing and leaves the drawing, its history and the file
// name as they were; let run, the drawing is the one a read straight into a document gives.
TEST_F(LongWork, ACancelledOpenLeavesTheDrawingAsItWas) {
  const std::string big = files.File("big.dxf");
  {
    std::ofstream out(big, std::ios::binary);
    out << "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 60000; ++i)
      out << "0\nLINE\n8\n0\n10\n"
          << i % 500 << "\n20\n"
          << i / 500 << "\n11\n"
          << i % 500 + 0.5 << "\n21\n"
          << i / 500 + 0.5 << "\n";
    out << "0\nENDSEC\n0\nEOF\n";
  }
  window.Document().AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(10, 0)));
  const std::string drawing = Bytes();
  const std::string name = window.CurrentFileName();
  {
    TWatcher watcher(true);
    window.OpenGeo(big);
    EXPECT_TRUE(watcher.Clicked) << "the file was read before it could be cancelled";
  }
  EXPECT_EQ(Bytes(), drawing);
  EXPECT_EQ(window.CurrentFileName(), name);
  EXPECT_TRUE(services.Messages.empty());

  // Read to the end (the question about the unsaved line answered No): the drawing read aside moves over
  // as a second read would have left it.
  services.Answer(TMessageResult::No);
  {
    TWatcher watcher(false);
    window.OpenGeo(big);
  }
  EXPECT_EQ(window.CurrentFileName(), big);
  TQZCmp2D direct;
  TOpenedFile state;
  ASSERT_EQ(OpenGeoFile(big, direct, state, context.Config(), context.Language()).Kind, TFileKind::Dxf);
  EXPECT_EQ(Bytes(), test::SavedBytes(direct));
}

// The small files of every kind that moves over instead of being read again: the same drawing, the same
// placement and the same operations as a second read.
TEST_F(LongWork, ADrawingReadAsideIsTheDrawingReadInPlace) {
  const std::string data = VORLAN_TEST_DATA_DIR;
  for (const std::string& file :
       {data + "/machining/three-operations.fwp", data + "/files/svg_nested_groups.svg", data + "/files/svg_shapes.svg",
        data + "/files/blocks.dxf", data + "/files/lwpolyline_bulge.dxf"}) {
    SCOPED_TRACE(file);
    if (!std::filesystem::exists(file)) {
      ADD_FAILURE() << "missing fixture";
      continue;
    }
    TQZCmp2D trial;
    TGestioneID trialIds;
    TOpManager trialOps(trialIds);
    trial.SetMachiningHook(&trialOps);
    TOpenedFile trialState;
    const TOpenOutcome outcome = OpenGeoFile(file, trial, trialState, context.Config(), context.Language());
    ASSERT_NE(outcome.Kind, TFileKind::Failed);
    ASSERT_TRUE(CanAdoptOpenedFile(trial, trialState));
    TQZCmp2D adopted, read;
    TGestioneID idsA, idsB;
    TOpManager opsA(idsA), opsB(idsB);
    adopted.SetMachiningHook(&opsA);
    read.SetMachiningHook(&opsB);
    TOpenedFile stateA, stateB;
    AdoptOpenedFile(trial, trialState, adopted, stateA);
    ASSERT_NE(OpenGeoFile(file, read, stateB, context.Config(), context.Language()).Kind, TFileKind::Failed);
    EXPECT_EQ(test::SavedBytes(adopted), test::SavedBytes(read));
    EXPECT_EQ(stateA.CurrentFileKind, stateB.CurrentFileKind);
    EXPECT_EQ(stateA.Placement.SourceWidth, stateB.Placement.SourceWidth);
    EXPECT_EQ(stateA.Placement.SourceHeight, stateB.Placement.SourceHeight);
  }
}

// The runner itself: an error of the work comes back on the interface thread, and work that ends
// before the dialog would show shows none.
TEST(BackgroundWork, ErrorsComeBackAndQuickWorkShowsNoDialog) {
  TProgress progress;
  bool shown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] { shown = shown || QApplication::activeModalWidget(); });
  watch.start(5);
  EXPECT_TRUE(RunInBackground(nullptr, "Quick", progress, [] {}));
  EXPECT_THROW(RunInBackground(nullptr, "Failing", progress, [] { throw std::runtime_error("no"); }),
               std::runtime_error);
  EXPECT_FALSE(shown);
  // Work that sees the cancel by itself ends as cancelled, whatever it left.
  EXPECT_FALSE(RunInBackground(nullptr, "Cancelled", progress, [&] {
    progress.Cancel();
    progress.Check();
  }));
}

}  // namespace
}  // namespace vorlan
