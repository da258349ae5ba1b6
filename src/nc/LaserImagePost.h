#pragma once
// A picture engraving's program on disk: the lines before it (the definition's start of file, already
// written by the G-code writer), its body streamed as it is made, and the lines after it, all through
// a temporary file that replaces the program only when the whole of it is written. A picture that
// cannot be engraved, a definition that cannot write it or a disk that fills up leaves the previous
// program as it was.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "machining/LaserRaster.h"
#include "nc/LaserStream.h"
#include "nc/PostProcessor.h"

namespace vorlan {

class TBmpImage;

struct TLaserImageWritten {
  std::int64_t Moves = 0;            // the blocks of the body
  std::int64_t Bytes = 0;            // the program's size
  std::int64_t NextBlockNumber = 1;  // for the lines written after the body
  double FeedLength = 0;             // the path at the engraving speed, overscan included
  double RapidLength = 0;            // the path at travel speed
};

// The body alone, into out. Raises ELaserRasterError before anything is written when the picture
// cannot be engraved, and ENcWriteError when the definition cannot write it or out fails.
TLaserImageWritten WriteLaserImageBody(std::ostream& out, const TPostProcessor& definition, const TBmpImage& image,
                                       const TLaserRasterSettings& raster, const TLaserStreamOptions& options);

// head, the body and tail as the program fileName, each line ended by options.EndOfLine. Raises as
// WriteLaserImageBody, and EStreamError when the file cannot be written.
TLaserImageWritten WriteLaserImageProgram(const std::string& fileName, const TPostProcessor& definition,
                                          const TBmpImage& image, const TLaserRasterSettings& raster,
                                          const TLaserStreamOptions& options, const std::vector<std::string>& head,
                                          const std::vector<std::string>& tail);

}  // namespace vorlan
