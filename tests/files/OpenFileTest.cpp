/*
 * Tests OpenGeoFile, which reads a file into a document and a TOpenedFile state. Unknown kinds and
 * broken files must fail and leave the drawing as it was. Images and drawings must open with the
 * expected placement, panel key and information lines. A project must report its reading progress
 * and stop when cancelled. TOpening bundles the document, state, configuration and language that
 * one open needs, so successive opens in a test share them. Fixtures come from the test data
 * directory, and other files are written into a temporary directory first.
 */
#include "files/OpenFile.h"

#include <gtest/gtest.h>

#include "RasterTestSupport.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "platform/AppConfig.h"
#include "platform/Language.h"
#include "platform/Progress.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

std::string Fixture(const std::string& name) {
  return std::string(VORLAN_TEST_DATA_DIR) + "/files/" + name;
}

// Each Open reuses the same Doc and State, so a later open in one test sees what an earlier one
// left.
struct TOpening {
  TQZCmp2D Doc;
  TOpenedFile State;
  TAppConfig Config{""};
  TLanguage Language;
  TOpenOutcome Open(const std::string& file) { return OpenGeoFile(file, Doc, State, Config, Language); }
};

TEST(OpenFileTest, UnknownKindsAndBrokenFilesFailAndLeaveTheDrawing) {
  test::TTempDir dir;
  WriteFileAtomically(dir.File("picture.png"), "\x89PNG\r\n\x1a\n");
  WriteFileAtomically(dir.File("photo.jpg"), "not a photo");
  TOpening o;
  o.Doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(1, 1)));
  // The png fails with an empty error text, unlike each file in the loop below, which must carry
  // one.
  const TOpenOutcome png = o.Open(dir.File("picture.png"));
  EXPECT_EQ(png.Kind, TFileKind::Failed);
  EXPECT_TRUE(png.Error.empty());
  EXPECT_EQ(o.State.CurrentFileKind, TFileKind::Failed);
  // A failed open records no current file name.
  EXPECT_TRUE(o.State.CurrentFileName.empty());

  // A jpg that is not an image, a truncated DXF and a file that does not exist: each must fail
  // with a message, no panel key, and the single line added above still the only object.
  for (const std::string& file : {dir.File("photo.jpg"), Fixture("truncated.dxf"), dir.File("missing.svg")}) {
    SCOPED_TRACE(file);
    const TOpenOutcome broken = o.Open(file);
    EXPECT_EQ(broken.Kind, TFileKind::Failed);
    EXPECT_FALSE(broken.Error.empty());
    EXPECT_TRUE(broken.PanelKey.empty());
    EXPECT_EQ(o.Doc.ObjectsCount(), 1);
  }
}

TEST(OpenFileTest, ImagesOpenAtTheirSizeWithTheirInformation) {
  test::TTempDir dir;
  test::TJpegOptions noJfif;
  noJfif.Jfif = false;
  WriteFileAtomically(dir.File("plain.JPEG"),
                      test::EncodeJpeg(64, 48, noJfif, [](int, int, std::uint8_t* c) { c[0] = c[1] = c[2] = 90; }));
  TBmpImage scan = TBmpImage::Create(10, 20, 1);
  // 10000 x 0.0254 = 254, so 10 pixels span 10 / 254 inch, which is 1 mm.
  scan.SetResolution(10000, 10000);  // 254 dpi
  WriteFileAtomically(dir.File("scan.Bmp"), scan.Encode());

  TOpening o;
  const TOpenOutcome jpeg = o.Open(dir.File("plain.JPEG"));
  ASSERT_EQ(jpeg.Kind, TFileKind::Jpeg) << jpeg.Error;
  EXPECT_EQ(jpeg.PanelKey, "twOpJpg");
  // Without a JFIF header: one drawing unit per pixel, lower-left reference.
  EXPECT_DOUBLE_EQ(o.State.Placement.TargetWidth, 64);
  EXPECT_DOUBLE_EQ(o.State.Placement.TargetHeight, 48);
  EXPECT_EQ(o.State.Placement.OriginMode, OriginModes::LowerLeft);
  // Non-null means the open placed the image into the document.
  TBitmap2D* shown = o.State.ShownRaster(o.Doc);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Image().Width(), 64);
  EXPECT_TRUE(o.State.IsRaster());

  // The BMP opens into an emptied document, so the extent read below belongs to it alone.
  o.Doc.DeleteAllObjects();
  const TOpenOutcome bmp = o.Open(dir.File("scan.Bmp"));
  ASSERT_EQ(bmp.Kind, TFileKind::Bmp) << bmp.Error;
  EXPECT_EQ(bmp.PanelKey, "twOpBmp");
  EXPECT_DOUBLE_EQ(o.State.Placement.TargetWidth, 1);  // 10 pixels at 254 dpi in millimetres
  EXPECT_DOUBLE_EQ(o.State.Placement.TargetHeight, 2);
  EXPECT_EQ(o.State.Rasters.Original().Bits(), 8);  // widened for the thresholds
  TRect2D box = MakeRect2D(0, 0, 0, 0);
  o.Doc.GetExtent(box);  // shown at its size from the start
  EXPECT_DOUBLE_EQ(box.Right(), 1);
  EXPECT_DOUBLE_EQ(box.Top(), 2);
  // The checks read the file name from the first line, the bit depth from the fourth and the
  // resolution from the fifth.
  ASSERT_EQ(bmp.Info.Children.size(), 6u);
  EXPECT_NE(bmp.Info.Children[0].Text.find("scan.Bmp"), std::string::npos);
  EXPECT_NE(bmp.Info.Children[3].Text.find("1 bit"), std::string::npos);
  EXPECT_NE(bmp.Info.Children[4].Text.find("254"), std::string::npos);

  // The working image shows in place of the original and back; the box stays.
  o.State.RefreshShownRaster(o.Doc, false);
  // The original was already widened to 8 bits on opening, so the shown raster is 8 bits deep
  // after the refresh too.
  EXPECT_EQ(o.State.ShownRaster(o.Doc)->Image().Bits(), 8);
}

TEST(OpenFileTest, DrawingsOpenWithTheirPlacementAndInformation) {
  TOpening o;
  const TOpenOutcome dxf = o.Open(Fixture("blocks.dxf"));
  ASSERT_EQ(dxf.Kind, TFileKind::Dxf) << dxf.Error;
  EXPECT_EQ(dxf.PanelKey, "twOpDxf");
  EXPECT_EQ(o.State.Placement.OriginMode, OriginModes::DrawingOrigin);
  EXPECT_GT(o.State.Placement.SourceWidth, 0);
  // The DXF opens at scale one, so its target width equals its source width.
  EXPECT_DOUBLE_EQ(o.State.Placement.TargetWidth, o.State.Placement.SourceWidth);
  EXPECT_NE(dxf.Info.Text.find("Version"), std::string::npos);
  EXPECT_FALSE(dxf.Info.Children.empty());

  const TOpenOutcome svg = o.Open(Fixture("svg_shapes.svg"));
  ASSERT_EQ(svg.Kind, TFileKind::Svg) << svg.Error;
  EXPECT_EQ(svg.PanelKey, "twOpSvg");
  // The last information line must carry the document's object count after the SVG opened.
  EXPECT_NE(svg.Info.Children.back().Text.find(std::to_string(o.Doc.ObjectsCount())), std::string::npos);
}

// A project tells how far its reading is and stops when cancelled, leaving the drawing as it was.
TEST(OpenFileTest, AProjectReportsHowFarItsReadingIsAndStopsWhenCancelled) {
  test::TTempDir dir;
  {
    TQZCmp2D drawing;
    // 2000 lines give several progress reports, at 256, 512 and so on up to 1792.
    for (int i = 0; i < 2000; ++i)
      drawing.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(i, 0), MakePoint2D(i, 5)));
    // The scope releases the written drawing before the open reads the file back.
    drawing.SaveToFile(dir.File("lines.fwp"));
  }
  TOpening o;
  TProgress progress;
  const TOpenOutcome opened = OpenGeoFile(dir.File("lines.fwp"), o.Doc, o.State, o.Config, o.Language, {}, &progress);
  ASSERT_EQ(opened.Kind, TFileKind::Project) << opened.Error;
  EXPECT_EQ(o.Doc.ObjectsCount(), 2000);
  // Reported every 256 objects: the last time at 1,792 of 2,000.
  EXPECT_GE(progress.Percent(), 80);
  EXPECT_LE(progress.Percent(), 100);

  TOpening other;
  other.Doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(1, 1)));
  TProgress cancelled;
  // Cancelled before the call, so the open must fail and the single line in other.Doc must remain.
  cancelled.Cancel();
  const TOpenOutcome stopped =
      OpenGeoFile(dir.File("lines.fwp"), other.Doc, other.State, other.Config, other.Language, {}, &cancelled);
  EXPECT_EQ(stopped.Kind, TFileKind::Failed);
  EXPECT_EQ(other.Doc.ObjectsCount(), 1);
}

}  // namespace
}  // namespace vorlan
