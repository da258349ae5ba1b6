#pragma once
// The Open command below the window: one entry that reads every kind of file the program opens
// (projects, DXF and SVG drawings, BMP and JPEG images), records what is open, gets the placement ready
// and describes the file for the information tree of the open panel. The window asks the questions,
// shows the panel and the messages.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/DocumentFiles.h"
#include "files/Placement.h"
#include "files/RasterPrep.h"

namespace vorlan {

class TAppConfig;
class TBitmap2D;
class TLanguage;
class TProgress;
class TQZCmp2D;

// A node of the information tree: its text and the nodes below it.
struct TInfoNode {
  std::string Text;
  std::vector<TInfoNode> Children;
};

// What is open (the program-wide opened-file state), with the images of an opened raster.
struct TOpenedFile {
  std::string CurrentFileName;
  TFileKind CurrentFileKind = TFileKind::None;
  TPlacement Placement;
  TPlacementTarget Target;
  TRasterSet Rasters;
  // The image shown in the drawing (ShownRaster), by ID; -1 when none.
  std::int32_t ShownRasterId = -1;

  bool IsRaster() const { return CurrentFileKind == TFileKind::Bmp || CurrentFileKind == TFileKind::Jpeg; }
  // The shown image in the document, or none.
  TBitmap2D* ShownRaster(TQZCmp2D& document) const;
  // Shows the original (viewOriginal) or the working image in the shown raster; its transform stays.
  void RefreshShownRaster(TQZCmp2D& document, bool viewOriginal);
};

struct TOpenOutcome {
  TFileKind Kind = TFileKind::Failed;
  std::string Error;        // the reader's message, when the file could not be read
  std::string Notice;       // something the user should know about a file that opened (no width ...)
  std::string PanelKey;     // the open panel to show: "twOpDxf", "twOpSvg", "twOpBmp", "twOpJpg"; none for projects
  std::string InfoCaption;  // the information group's caption
  TInfoNode Info;
};

// Reads the file by its extension (upper or lower case) into the document, which the caller has
// cleared. Records the name and kind in state (kind Failed when the extension is unknown or reading
// failed; the document is then as it was). For drawings and images the placement is set up and the
// objects as read are captured for it; an image goes into the drawing on the current layer. Long reads
// report their progress in percent.
// With progress, the read looks at it as it goes: once it is cancelled the read stops and the outcome
// is Failed (the caller, knowing it cancelled, says nothing about it).
TOpenOutcome OpenGeoFile(const std::string& fileName, TQZCmp2D& document, TOpenedFile& state, const TAppConfig& config,
                         const TLanguage& language, const std::function<void(int percent)>& onProgress = {},
                         TProgress* progress = nullptr);

// A drawing or project that OpenGeoFile read into a document of its own (trial, with trialState) goes
// over into document (cleared by the caller) and state, as reading the file again into document would
// leave them, without reading it again: the drawing moves over (TQZCmp2D::TakeDrawingFrom), the
// placement is made for it. Only for what CanAdoptOpenedFile allows (projects whose operations were
// read, DXF and SVG drawings); images are read again. The trial is used up.
bool CanAdoptOpenedFile(const TQZCmp2D& trial, const TOpenedFile& trialState);
void AdoptOpenedFile(TQZCmp2D& trial, const TOpenedFile& trialState, TQZCmp2D& document, TOpenedFile& state);

}  // namespace vorlan
