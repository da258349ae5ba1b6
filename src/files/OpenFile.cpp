/*
 * OpenGeoFile picks a reader by the file's kind and reads the file into the document. For DXF, SVG
 * and images it then sets up the placement, captures the objects' transforms as read, and builds
 * the information tree that the open panel shows. Any std::exception from a reader becomes a
 * Failed outcome carrying its message. The file name is recorded before reading and cleared again
 * on failure, and the kind is always recorded. CanAdoptOpenedFile and AdoptOpenedFile move a
 * drawing already read into a trial document over to the real one, and RefreshShownRaster swaps
 * which raster image the shown bitmap displays.
 */
#include "files/OpenFile.h"

#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "files/DXF2DImport.h"
#include "files/RasterImage.h"
#include "files/SvgImport.h"
#include "model/Bitmap2D.h"
#include "model/QZCmp2D.h"
#include "platform/AppConfig.h"
#include "platform/Language.h"
#include "platform/Progress.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

// A label of the language file and its value, a blank between them unless the label ends in one.
std::string Labelled(const std::string& label, const std::string& value) {
  // An empty label gives the value alone, and a label ending in a blank gets none added: "File:"
  // with "a.dxf" gives "File: a.dxf", and "File: " gives the same.
  if (label.empty() || label.back() == ' ') return label + value;
  return label + " " + value;
}

// An empty document is never asked for its extent; it gets a zero box at the origin, so the
// placement then has zero width and height.
TRect2D DrawingExtent(TQZCmp2D& document) {
  TRect2D box = MakeRect2D(0, 0, 0, 0);
  if (document.ObjectsCount() > 0) document.GetExtent(box);
  return box;
}

// The lines that say where the drawing lies and how large it is, shared by DXF and SVG.
void AddExtentLines(TInfoNode& root, const TPlacement& placement, const TAppConfig& config, const TLanguage& language) {
  const TRect2D& box = placement.SourceBox;
  root.Children.push_back({language.LangString(LangKey::LowerLeft) + " " + config.FormatLengthX(box.Left()) + ", " +
                               config.FormatLengthY(box.Bottom()),
                           {}});
  root.Children.push_back({language.LangString(LangKey::UpperRight) + " " + config.FormatLengthX(box.Right()) + ", " +
                               config.FormatLengthY(box.Top()),
                           {}});
  root.Children.push_back(
      {language.LangString(LangKey::DrawingWidth) + config.FormatLengthPadded(placement.SourceWidth), {}});
  root.Children.push_back(
      {language.LangString(LangKey::DrawingHeight) + config.FormatLengthPadded(placement.SourceHeight), {}});
}

// The placement is made from the extent first and the transforms are captured second, so later
// Apply calls start from the drawing as read. The notice is set only when there are objects but
// the width or height is zero; the English text is used when the language file has no entry.
void SetUpDrawing(TQZCmp2D& document, TOpenedFile& state, TOpenOutcome& outcome, const TLanguage& language) {
  state.Placement.InitForDrawing(DrawingExtent(document));
  state.Target.Capture(document);
  if (document.ObjectsCount() > 0 && (state.Placement.SourceWidth == 0 || state.Placement.SourceHeight == 0)) {
    outcome.Notice = language.LangString(LangKey::DrawingHasNoSize);
    if (outcome.Notice.empty())
      outcome.Notice = "The drawing has no width or no height: it keeps its size in that direction.";
  }
}

std::string Count(std::uint64_t n) {
  return std::to_string(n);
}

}  // namespace

// An ID of -1 means no image is shown; the cast gives null when the object under that ID is not a
// TBitmap2D.
TBitmap2D* TOpenedFile::ShownRaster(TQZCmp2D& document) const {
  if (ShownRasterId < 0) return nullptr;
  return dynamic_cast<TBitmap2D*>(document.GetObject(ShownRasterId));
}

void TOpenedFile::RefreshShownRaster(TQZCmp2D& document, bool viewOriginal) {
  TBitmap2D* shown = ShownRaster(document);
  // Nothing changes and nothing repaints without a shown image and loaded rasters.
  if (!shown || !Rasters.Loaded()) return;
  shown->SetImage(viewOriginal ? Rasters.Original() : Rasters.Work());
  document.RepaintViewports();
}

TOpenOutcome OpenGeoFile(const std::string& fileName, TQZCmp2D& document, TOpenedFile& state, const TAppConfig& config,
                         const TLanguage& language, const std::function<void(int percent)>& onProgress,
                         TProgress* progress) {
  TOpenOutcome outcome;
  const TFileKind kind = FileKindOfName(fileName);
  const std::string name = std::filesystem::path(fileName).filename().string();
  auto text = [&language](LangKey key) { return language.LangString(key); };
  // Set before reading and cleared at the end when the outcome is Failed, including when a reader
  // threw.
  state.CurrentFileName = fileName;
  try {
    switch (kind) {
      case TFileKind::Project: {
        // Each object read is a point where a cancelled read stops; the drawing then stays as it was.
        // The bytes of the file read so far are how far the reading is.
        TFileStream file(fileName, TFileStream::TMode::Read);
        const std::uint64_t total = file.Size();
        std::uint32_t sinceReport = 0;
        // The previous handler is kept, called from the new one, and put back on both the normal
        // and the throwing path. The new lambda holds references to file and sinceReport, which
        // must not outlive this block.
        const auto before = document.OnLoadProgress;
        if (progress)
          document.OnLoadProgress = [&](std::uint8_t share) {
            // Check is called for every object read, so a cancel is seen at once. The byte
            // position goes out only every 256th object: at object 256 of a file with 1 MB read
            // out of 4, it reports 1 MB of 4.
            progress->Check();
            if (++sinceReport == 256) {
              sinceReport = 0;
              progress->Report(file.Position(), total);
            }
            if (before) before(share);
          };
        try {
          document.LoadFromStream(file);
        } catch (...) {
          document.OnLoadProgress = before;
          throw;
        }
        document.OnLoadProgress = before;
        document.RepaintViewports();
        outcome.Kind = kind;
        break;
      }
      case TFileKind::Dxf: {
        // The summary carries the DXF version and the counts of each entity kind that fill the
        // lines below.
        const TDxfImportSummary summary = ReadDxfDrawing(fileName, document, progress);
        outcome.Kind = kind;
        SetUpDrawing(document, state, outcome, language);
        outcome.PanelKey = "twOpDxf";
        outcome.InfoCaption = text(LangKey::DxfDrawing);
        TInfoNode& root = outcome.Info;
        root.Text = text(LangKey::DxfDrawing) + " - Version: " + std::to_string(summary.DxfVersion);
        root.Children.push_back({Labelled(text(LangKey::DrawingFile), name), {}});
        AddExtentLines(root, state.Placement, config, language);
        const TDxfCounters& c = summary.Counters;
        root.Children.push_back({Labelled(text(LangKey::CountPoints), Count(c.PointCount)), {}});
        root.Children.push_back({Labelled(text(LangKey::CountLines), Count(c.LineCount)), {}});
        root.Children.push_back({Labelled(text(LangKey::CountArcsAndCircles), Count(c.ArcCount)), {}});
        root.Children.push_back({Labelled(text(LangKey::CountCircles), Count(c.CircleCount)), {}});
        root.Children.push_back({Labelled(text(LangKey::CountPolylines), Count(c.PolylineCount)), {}});
        root.Children.push_back({"Spline: " + Count(c.SplineCount), {}});
        root.Children.push_back({Labelled(text(LangKey::CountEllipses), Count(c.EllipseCount)), {}});
        // The groups-and-blocks line appears only when the drawing had at least one block.
        if (c.BlockCount > 0)
          root.Children.push_back({Labelled(text(LangKey::CountGroupsAndBlocks), Count(c.BlockCount)), {}});
        break;
      }
      case TFileKind::Svg: {
        // Each percent goes both to the progress, after it is checked for a cancel, and to
        // onProgress; either one may be absent.
        ReadSvgDrawing(fileName, document, [&](int percent) {
          if (progress) {
            progress->Check();
            progress->ReportPercent(percent);
          }
          if (onProgress) onProgress(percent);
        });
        outcome.Kind = kind;
        SetUpDrawing(document, state, outcome, language);
        outcome.PanelKey = "twOpSvg";
        outcome.InfoCaption = text(LangKey::SvgDrawing);
        TInfoNode& root = outcome.Info;
        root.Text = text(LangKey::SvgDrawing);
        root.Children.push_back({Labelled(text(LangKey::DrawingFile), name), {}});
        AddExtentLines(root, state.Placement, config, language);
        root.Children.push_back(
            {Labelled(text(LangKey::CountObjects), Count(static_cast<std::uint64_t>(document.ObjectsCount()))), {}});
        break;
      }
      case TFileKind::Bmp:
      case TFileKind::Jpeg: {
        TRasterFile file = kind == TFileKind::Bmp ? ReadBmpRaster(fileName) : ReadJpegRaster(fileName);
        TRasterSet rasters;
        rasters.Load(std::move(file));
        state.Rasters = std::move(rasters);
        const TBmpImage& original = state.Rasters.Original();
        const int width = original.Width();
        const int height = original.Height();
        // When the file gives no vertical resolution, the horizontal one stands in for it.
        const double dpiY = state.Rasters.DpiY() > 0 ? state.Rasters.DpiY() : state.Rasters.DpiX();
        // The bitmap spans pixel coordinates from (0,0) to (width,height); the placement then
        // scales it to its target size.
        TObject2D* shown = document.AddObject(
            -1, std::make_unique<TBitmap2D>(-1, original, MakePoint2D(0, 0), MakePoint2D(width, height)));
        state.ShownRasterId = shown->ID;
        // The target size comes from the resolution: 600 pixels at 300 dpi give 2 inches, which is
        // 50.8 in millimetres.
        state.Placement.InitForRaster(width, height, RasterTargetSize(width, state.Rasters.DpiX(), config.IsMM()),
                                      RasterTargetSize(height, dpiY, config.IsMM()));
        // The capture comes before Apply, because Apply rebuilds every object's matrix from what
        // was captured.
        state.Target.Capture(document);
        // The image shows at its size from the start, as the panel's fields say; a point picked in it
        // is then in drawing units like everything else.
        state.Target.Apply(document, state.Placement);
        outcome.Kind = kind;
        outcome.PanelKey = kind == TFileKind::Bmp ? "twOpBmp" : "twOpJpg";
        outcome.InfoCaption = text(kind == TFileKind::Bmp ? LangKey::BitmapImage : LangKey::JpegImage);
        TInfoNode& root = outcome.Info;
        root.Text = text(LangKey::Image);
        root.Children.push_back({Labelled(text(LangKey::ImageFile), name), {}});
        root.Children.push_back({Labelled(text(LangKey::ImageWidthPixels), std::to_string(width)), {}});
        root.Children.push_back({Labelled(text(LangKey::ImageHeightPixels), std::to_string(height)), {}});
        root.Children.push_back({Labelled(text(LangKey::ImageColourDepth), DepthText(state.Rasters.FileBits())), {}});
        root.Children.push_back(
            {Labelled(text(LangKey::ImageResolution), fmt::format("{:g}", state.Rasters.DpiX())), {}});
        root.Children.push_back(
            {Labelled(text(LangKey::ImageVerticalResolution), fmt::format("{:g}", state.Rasters.DpiY())), {}});
        break;
      }
      // An unknown kind fails with an empty Error.
      default:
        outcome.Kind = TFileKind::Failed;
        break;
    }
  } catch (const std::exception& e) {
    outcome.Kind = TFileKind::Failed;
    outcome.Error = e.what();
    outcome.Info = {};
    outcome.PanelKey.clear();
  }
  if (outcome.Kind == TFileKind::Failed) state.CurrentFileName.clear();
  state.CurrentFileKind = outcome.Kind;
  return outcome;
}

// Only projects whose operations were all read, DXF drawings and SVG drawings qualify; images and
// failed reads give false.
bool CanAdoptOpenedFile(const TQZCmp2D& trial, const TOpenedFile& trialState) {
  switch (trialState.CurrentFileKind) {
    case TFileKind::Project:
      // Operations that could not be read are kept with the drawing and told about, which only a read
      // of the file does.
      return !trial.MachiningUnread();
    case TFileKind::Dxf:
    case TFileKind::Svg:
      return true;
    default:
      return false;
  }
}

void AdoptOpenedFile(TQZCmp2D& trial, const TOpenedFile& trialState, TQZCmp2D& document, TOpenedFile& state) {
  document.TakeDrawingFrom(trial);
  state.CurrentFileName = trialState.CurrentFileName;
  state.CurrentFileKind = trialState.CurrentFileKind;
  // A project keeps the placement that state already had; only drawings get a new one made from
  // the moved drawing's extent, with its transforms captured.
  if (trialState.CurrentFileKind == TFileKind::Project) return;
  state.Placement.InitForDrawing(DrawingExtent(document));
  state.Target.Capture(document);
}

}  // namespace vorlan
