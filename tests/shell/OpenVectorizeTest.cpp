// Opening images and drawings with the open panel, and vectorizing an image with the vectorize panel, on
// the real widgets: the placement fields, Apply and Done, the recent files, the live black-and-white view,
// Preview through the built tracer, Done through the arc filter, and Cancel during a long trace.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "files/OpenFile.h"
#include "interaction/QZViewport2D.h"
#include "model/Entities.h"
#include "platform/Stream.h"
#include "shell/main/AppContext.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/OpenPanel.h"
#include "shell/panels/ToolWindow.h"
#include "shell/panels/VectorizePanel.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

// A white image of 200 x 100 pixels at 254 dpi (20 x 10 mm) with a black square of 40 pixels.
std::string SquareImage(const test::TTempDir& dir, const std::string& name) {
  TBmpImage image = TBmpImage::Create(200, 100, 8);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) image.SetIndex(x, y, x >= 80 && x < 120 && y >= 30 && y < 70 ? 20 : 230);
  image.SetResolution(10000, 10000);
  WriteFileAtomically(dir.File(name), image.Encode());
  return dir.File(name);
}

TRect2D Extent(TQZCmp2D& doc) {
  TRect2D box = MakeRect2D(0, 0, 0, 0);
  doc.GetExtent(box);
  return box;
}

struct OpenVectorize : test::TWindowTest {
  explicit OpenVectorize(std::string folder = VORLAN_PROGRAM_DIR) : TWindowTest(std::move(folder)) {
    window.resize(900, 700);
  }
  void Click(const char* name) { InTools<QPushButton>(name)->click(); }

  test::TTempDir files;
};

TEST_F(OpenVectorize, AnImageOpensAtItsSizeAndIsPlacedFromThePanel) {
  const std::string file = SquareImage(files, "scan.BMP");
  window.OpenGeo(file);
  ASSERT_EQ(window.CurrentFileKind(), TFileKind::Bmp);
  EXPECT_TRUE(window.ToolWindow().PanelShowing());
  EXPECT_EQ(window.ToolWindow().PanelTitleKey(), "twOpBmp");
  EXPECT_EQ(InTools<QLineEdit>("txtVecLarg")->text(), "20");
  EXPECT_EQ(InTools<QLineEdit>("txtVecAlt")->text(), "10");
  EXPECT_FALSE(InTools<QWidget>("rbtOriginDxf")->isVisibleTo(&window.ToolWindow()));
  EXPECT_TRUE(InTools<QWidget>("rbtOrigine1")->property("checked").toBool());

  // Width 40 with the ratio kept: height 20; Apply places the image, twice the same as once.
  InTools<QLineEdit>("txtVecLarg")->setText("40");
  EXPECT_EQ(InTools<QLineEdit>("txtVecAlt")->text(), "20");
  EXPECT_FALSE(InTools<QPushButton>("sbtOpenDone")->isEnabled());
  Click("sbtOpenApply");
  Click("sbtOpenApply");
  TRect2D box = Extent(window.Document());
  EXPECT_NEAR(box.Right(), 40, 1e-9);
  EXPECT_NEAR(box.Top(), 20, 1e-9);
  // The centre as the reference point: the image is centred on the origin.
  InTools<QRadioButton>("rbtOrigine0")->click();
  EXPECT_FALSE(InTools<QPushButton>("sbtOpenDone")->isEnabled());  // a change wants Apply first
  Click("sbtOpenApply");
  Click("sbtOpenDone");
  box = Extent(window.Document());
  EXPECT_NEAR(box.Left(), -20, 1e-9);
  EXPECT_NEAR(box.Top(), 10, 1e-9);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.ToolWindow().PanelShowing(); }));
  EXPECT_EQ(window.RecentFiles(), std::vector<std::string>{file});
}

TEST_F(OpenVectorize, TheReferencePointIsPickedInTheView) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.OpenGeo(SquareImage(files, "scan.bmp"));
  ASSERT_TRUE(window.ToolWindow().PanelShowing());
  Click("sbtSetOrigin");
  QCoreApplication::processEvents();  // the view takes the size the panel leaves it
  // A click at (5, 4) mm: that point becomes the origin.
  // The image opens placed at its size: the point is found within a screen pixel.
  const TPoint2D pixel = window.Viewport().WorldToScreen(MakePoint2D(5, 4));
  const double pixelSize = window.Viewport().GetPixelSize().X;
  QTest::mouseClick(window.DrawingArea(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(static_cast<int>(std::lround(pixel.X)), static_cast<int>(std::lround(pixel.Y))));
  EXPECT_FALSE(window.OpenPanel().PickArmed());
  EXPECT_EQ(window.OpenedFile().Placement.OriginMode, OriginModes::Picked);
  const TRect2D box = Extent(window.Document());
  EXPECT_NEAR(box.Left(), -5, pixelSize);
  EXPECT_NEAR(box.Bottom(), -4, pixelSize);
  EXPECT_FALSE(InTools<QRadioButton>("rbtOrigine1")->isChecked());
}

TEST_F(OpenVectorize, AFileThatFailsToOpenIsNotARecentFile) {
  WriteFileAtomically(files.File("picture.png"), "\x89PNG");
  window.OpenGeo(files.File("picture.png"));
  EXPECT_EQ(window.CurrentFileKind(), TFileKind::None);  // the drawing that was there stays
  EXPECT_EQ(services.Messages.back().Text,
            files.File("picture.png") + "\n\n" + context.Language().LangString(LangKey::FileNotOpened));
  WriteFileAtomically(files.File("photo.jpg"), "broken");
  window.OpenGeo(files.File("photo.jpg"));
  EXPECT_EQ(window.CurrentFileKind(), TFileKind::None);
  EXPECT_TRUE(window.RecentFiles().empty());
  // Vectorize wants an image.
  window.VectorizeCommand();
  EXPECT_EQ(services.Messages.back().Text, context.Language().LangString(LangKey::VectorizeNeedsImage));
  EXPECT_FALSE(window.ToolWindow().PanelShowing());
}

TEST_F(OpenVectorize, ThresholdPreviewAndDoneThroughTheArcFilter) {
  window.OpenGeo(SquareImage(files, "scan.bmp"));
  Click("sbtOpenDone");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ToolWindow().PanelShowing(); }));
  window.Document().CurrentLayer = 5;
  window.VectorizeCommand();
  ASSERT_EQ(window.ToolWindow().PanelTitleKey(), "twVect");
  EXPECT_FALSE(InTools<QPushButton>("sbtVectDone")->isEnabled());
  EXPECT_FALSE(InTools<QWidget>("tbrVerde")->isVisibleTo(&window.ToolWindow()));  // a grey image: one threshold

  // The live view: the shown image is the working one, black where the square is.
  TOpenedFile& opened = window.OpenedFile();
  TBitmap2D* shown = opened.ShownRaster(window.Document());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Image().Rgb(100, 50), (TBmpColor{0, 0, 0, 255}));
  // A threshold above the paper turns everything black.
  InTools<QSlider>("tbrRosso")->setValue(240);
  EXPECT_EQ(opened.ShownRaster(window.Document())->Image().Rgb(5, 5), (TBmpColor{0, 0, 0, 255}));
  InTools<QSlider>("tbrRosso")->setValue(128);

  bool ended = false;
  window.VectorizePanel().OnTraceEnded = [&ended] { ended = true; };
  Click("sbtPreviewVect");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
  ASSERT_NE(window.VectorizePanel().PreviewContainer(), nullptr) << window.VectorizePanel().Report();
  EXPECT_EQ(window.VectorizePanel().PreviewContainer()->Objects.Count(), 1);
  EXPECT_TRUE(InTools<QPushButton>("sbtVectDone")->isEnabled());
  EXPECT_NE(window.VectorizePanel().Report().find("1"), std::string::npos);

  InTools<QCheckBox>("chkVecFilter")->setChecked(true);
  const std::int32_t before = window.Document().ObjectsCount();
  Click("sbtVectDone");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.ToolWindow().PanelShowing(); }));
  // Four lines round the square (8 x 8 mm at 254 dpi, from (8, 3) to (12, 7) mm), on layer 5.
  std::vector<TLine2D*> lines;
  auto it = window.Document().ObjectsIterator();
  for (TGraphicObject* o : it)
    if (auto* line = dynamic_cast<TLine2D*>(o)) lines.push_back(line);
  EXPECT_EQ(window.Document().ObjectsCount(), before + static_cast<std::int32_t>(lines.size()));
  ASSERT_EQ(lines.size(), 4u);
  for (TLine2D* line : lines) {
    EXPECT_EQ(line->Layer, 5);
    EXPECT_NEAR(line->Box().Left(), line->Box().Left() < 10 ? 8 : 12, 0.1);
  }
}

// The panel says what its boxes are and what it did: the arc filter's three boxes are labelled, a speck
// size above the limit is taken as the limit with a line saying so, a removal reports what it changed,
// and the log starts empty for the next image.
TEST_F(OpenVectorize, ThePanelLabelsItsBoxesAndReportsWhatItDid) {
  // A 3 x 3 black speck away from the square, and a 2 x 2 white hole in the square.
  TBmpImage image = TBmpImage::Create(200, 100, 8);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool square = x >= 80 && x < 120 && y >= 30 && y < 70 && !(x >= 100 && x < 102 && y >= 50 && y < 52);
      const bool speck = x >= 20 && x < 23 && y >= 20 && y < 23;
      image.SetIndex(x, y, square || speck ? 20 : 230);
    }
  image.SetResolution(10000, 10000);
  WriteFileAtomically(files.File("specks.bmp"), image.Encode());
  window.OpenGeo(files.File("specks.bmp"));
  Click("sbtOpenDone");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ToolWindow().PanelShowing(); }));
  window.VectorizeCommand();

  // The three boxes of the arc filter: each with its caption and a tooltip, enabled with the filter.
  for (const char* name : {"txtVecFilterTol", "txtVecFilterMin", "txtVecFilterMax"}) {
    auto* box = InTools<QLineEdit>(name);
    const std::string labelName = "lbl" + std::string(name).substr(3);
    auto* label = InTools<QLabel>(labelName.c_str());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), box) << name;
    EXPECT_FALSE(label->text().isEmpty()) << name;
    EXPECT_FALSE(box->toolTip().isEmpty()) << name;
    EXPECT_FALSE(label->isEnabled());
    InTools<QCheckBox>("chkVecFilter")->setChecked(true);
    EXPECT_TRUE(label->isEnabled() && box->isEnabled()) << name;
    InTools<QCheckBox>("chkVecFilter")->setChecked(false);
  }

  // 10 typed into a box that goes up to 8: 8, and the log says so.
  auto* black = InTools<QSpinBox>("sedSpotsNeri");
  EXPECT_NE(black->toolTip().indexOf("8"), -1);
  black->setFocus();
  black->selectAll();
  QTest::keyClicks(black, "10");
  QTest::keyClick(black, Qt::Key_Return);
  EXPECT_EQ(black->value(), 8);
  const std::string& report = window.VectorizePanel().Report();
  EXPECT_NE(report.find("at most 8"), std::string::npos) << report;
  EXPECT_NE(report.find("10"), std::string::npos) << report;

  // Removing the specks: the 9 black pixels of the speck go, the 4 white ones of the hole too.
  TOpenedFile& opened = window.OpenedFile();
  EXPECT_EQ(opened.ShownRaster(window.Document())->Image().Rgb(21, 21), (TBmpColor{0, 0, 0, 255}));
  black->setValue(3);
  InTools<QSpinBox>("sedSpotsBianchi")->setValue(2);
  Click("sbtVec2a");
  EXPECT_EQ(opened.ShownRaster(window.Document())->Image().Rgb(21, 21), (TBmpColor{255, 255, 255, 255}));
  EXPECT_NE(report.find("9 black and 4 white pixels"), std::string::npos) << report;

  // Another image: its log starts empty.
  window.ToolWindow().HideNow();
  window.OpenGeo(SquareImage(files, "other.bmp"));
  Click("sbtOpenDone");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ToolWindow().PanelShowing(); }));
  window.VectorizeCommand();
  EXPECT_EQ(window.VectorizePanel().Report(), "");
  EXPECT_TRUE(InTools<QPlainTextEdit>("memVecReport")->toPlainText().isEmpty());
}

// The arc filter's preview (yellow lines, red arcs) is drawn again after a zoom.
TEST_F(OpenVectorize, TheArcFilterPreviewKeepsItsColoursAfterAZoom) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.OpenGeo(SquareImage(files, "scan.bmp"));
  Click("sbtOpenDone");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ToolWindow().PanelShowing(); }));
  window.VectorizeCommand();
  InTools<QCheckBox>("chkVecFilter")->setChecked(true);
  bool ended = false;
  window.VectorizePanel().OnTraceEnded = [&ended] { ended = true; };
  Click("sbtPreviewVect");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
  ASSERT_FALSE(window.VectorizePanel().FilterPreviewPieces().empty()) << window.VectorizePanel().Report();
  const auto yellowPixels = [&] {
    QCoreApplication::processEvents();
    const QImage shot = window.DrawingArea()->grab().toImage();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) count += shot.pixel(x, y) == qRgb(255, 255, 0);
    return count;
  };
  // The square becomes four yellow lines; the view's own yellow (the axis symbol) is off here.
  window.Viewport().ShowAssi = false;
  window.Viewport().Repaint();
  EXPECT_GT(yellowPixels(), 20);
  window.Viewport().ZoomIn();
  EXPECT_GT(yellowPixels(), 20) << "the preview survives the zoom";
  window.ToolWindow().HideNow();
  window.Viewport().Repaint();
  EXPECT_EQ(yellowPixels(), 0) << "closing the panel takes the preview away";
}

// A program folder whose tracer never ends by itself.
struct SlowTracer : OpenVectorize {
  static std::string Folder() {
    static test::TTempDir dir;
    static bool made = false;
    if (!made) {
      fs::create_directory_symlink(fs::path(VORLAN_PROGRAM_DIR) / "languages", dir.Path() / "languages");
      std::ofstream(dir.File("qztr")) << "#!/bin/sh\nexec sleep 60\n";
      ::chmod(dir.File("qztr").c_str(), 0700);
      made = true;
    }
    return dir.Path().string();
  }
  SlowTracer() : OpenVectorize(Folder()) {}
};

TEST_F(SlowTracer, CancelDuringALongTraceReturnsAtOnce) {
  window.OpenGeo(SquareImage(files, "scan.bmp"));
  Click("sbtOpenDone");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ToolWindow().PanelShowing(); }));
  window.VectorizeCommand();
  Click("sbtPreviewVect");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.VectorizePanel().Tracing(); }));
  EXPECT_FALSE(InTools<QPushButton>("sbtPreviewVect")->isEnabled());
  Click("sbtVectCancel");
  EXPECT_FALSE(window.VectorizePanel().Tracing());
  EXPECT_EQ(window.VectorizePanel().PreviewContainer(), nullptr);
  EXPECT_TRUE(window.ToolWindow().PanelShowing());  // the first Cancel ends the trace only
  EXPECT_TRUE(InTools<QPushButton>("sbtPreviewVect")->isEnabled());

  // Closing the panel while a trace runs ends it too.
  Click("sbtPreviewVect");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.VectorizePanel().Tracing(); }));
  window.ToolWindow().HideNow();
  EXPECT_FALSE(window.VectorizePanel().Tracing());
}

}  // namespace
}  // namespace vorlan
