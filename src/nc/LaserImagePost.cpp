#include "nc/LaserImagePost.h"

#include <algorithm>
#include <exception>
#include <sstream>
#include <streambuf>

#include "machining/OpManager.h"
#include "model/BmpImage.h"
#include "nc/ScriveGCode.h"
#include "platform/Progress.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

// An output stream buffer over one of our file streams. The writer hands it large blocks, so it keeps
// no buffer of its own; an error of the file is kept and raised again once the writer has stopped.
class TFileStreamBuffer : public std::streambuf {
 public:
  explicit TFileStreamBuffer(TStream& file) : File(file) {}
  std::exception_ptr Error;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    if (Error) return 0;
    try {
      File.Write(data, static_cast<std::size_t>(count));
    } catch (...) {
      Error = std::current_exception();
      return 0;
    }
    return count;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    return xsputn(&one, 1) == 1 ? c : traits_type::eof();
  }

 private:
  TStream& File;
};

TLaserImageWritten Summary(const TLaserStreamWriter& writer) {
  return {writer.MovesWritten(), writer.BytesWritten(), writer.NextBlockNumber(), writer.FeedLength(),
          writer.RapidLength()};
}

}  // namespace

TLaserImageWritten WriteLaserImageBody(std::ostream& out, const TPostProcessor& definition, const TBmpImage& image,
                                       const TLaserRasterSettings& raster, const TLaserStreamOptions& options) {
  LaserGridOf(image, raster);  // refuses before the writer is made
  TLaserStreamWriter writer(definition, out, options);
  RasterizeImage(image, raster, writer);
  writer.Flush();
  return Summary(writer);
}

TLaserImageWritten WriteLaserImageProgram(const std::string& fileName, const TPostProcessor& definition,
                                          const TBmpImage& image, const TLaserRasterSettings& raster,
                                          const TLaserStreamOptions& options, const std::vector<std::string>& head,
                                          const std::vector<std::string>& tail) {
  // Everything that can refuse the engraving does so before the file is touched.
  LaserGridOf(image, raster);
  {
    std::ostringstream none;
    TLaserStreamWriter check(definition, none, options);
  }
  TAtomicFileStream file(fileName);
  TFileStreamBuffer buffer(file);
  std::ostream out(&buffer);
  TLaserImageWritten written;
  try {
    TLaserStreamWriter writer(definition, out, options);
    for (const std::string& line : head) writer.WriteLine(line);
    RasterizeImage(image, raster, writer);
    for (const std::string& line : tail) writer.WriteLine(line);
    writer.Flush();
    written = Summary(writer);
  } catch (const ENcWriteError&) {
    if (buffer.Error) std::rethrow_exception(buffer.Error);
    throw;
  }
  file.Commit();
  return written;
}

void TScriveGCode::WriteLaserImage(const TOpManagerField& op) {
  PostingOperation = &op;
  PostingTool = &op.Params.Tool;
  ToolChangeIfNeeded(op);
  if (!op.Picture) Fail("the image engraving has no picture: place one in the drawing and choose it");
  const TLaserSettings& laser = op.Laser;
  if (laser.Dither < 0 || laser.Dither > static_cast<std::int32_t>(TDitherMode::Ordered))
    Fail("the image engraving's dither mode is not one of " + DitherModeNames());
  if (laser.Angle != 0)
    Fail("a picture is engraved along its rows: the scan lines' angle belongs to fills, not to an image");
  TLaserRasterSettings raster;
  raster.MinX = laser.ImageBox[0];
  raster.MinY = laser.ImageBox[1];
  raster.MaxX = laser.ImageBox[2];
  raster.MaxY = laser.ImageBox[3];
  raster.Interval = laser.Interval;
  raster.Power = laser.Power;
  raster.MinPower = laser.MinPower;
  raster.PowerMax = Def.PowerMax;
  raster.Overscan = laser.Overscan;
  raster.Dither = static_cast<TDitherMode>(laser.Dither);
  raster.Progress = Progress;
  try {
    LaserGridOf(*op.Picture, raster);
  } catch (const ELaserRasterError& e) {
    Fail(e.what());
  }
  if (laser.HasFocusZ) {
    // The head to its focus height once, before the first move of the operation.
    const std::string nWord = NWord();
    const std::string g = GWord(Motion::Rapid);
    AddBlock({nWord, g, AxisWord(AxisZ(), laser.FocusZ, true)});
  }
  TLaserStreamOptions options;
  options.Feed = op.Params.Tool.FeedRate;
  for (std::int32_t pass = 0; pass < std::max<std::int32_t>(1, laser.Passes); ++pass) {
    options.FirstBlockNumber = SeqCurrent;
    TLaserImageWritten written;
    if (ProgramStream) {
      // The lines so far go to the file first, fitted to the control as a whole program would be.
      FitLinesToControl();
      for (const std::string& line : ProgramLines) *ProgramStream << line << "\r\n";
      StreamedLines += static_cast<std::int64_t>(ProgramLines.size());
      ProgramLines.clear();
      written = WriteLaserImageBody(*ProgramStream, Def, *op.Picture, raster, options);
      StreamedLines += written.Moves;
    } else {
      std::ostringstream body;
      options.EndOfLine = "\n";
      written = WriteLaserImageBody(body, Def, *op.Picture, raster, options);
      std::istringstream lines(body.str());
      for (std::string line; std::getline(lines, line);) ProgramLines.push_back(std::move(line));
    }
    SeqCurrent = written.NextBlockNumber;
    ImageWritten.Moves += written.Moves;
    ImageWritten.FeedLength += written.FeedLength;
    ImageWritten.RapidLength += written.RapidLength;
  }
  // The body spoke for itself: what comes next repeats every word, and starts with the beam dark.
  ResetModalMemory();
  ForgetPosition();
  const std::string off = PowerWord(0);
  if (!off.empty()) AddBlock({NWord(), off});
}

template <typename TPost>
TPostResult TScriveGCode::PostToFile(const std::string& fileName, TPost post) {
  TAtomicFileStream file(fileName);
  TFileStreamBuffer buffer(file);
  std::ostream out(&buffer);
  ProgramStream = &out;
  TPostResult result = TPostResult::NoToolpath;
  try {
    result = post();
  } catch (...) {
    ProgramStream = nullptr;
    if (buffer.Error) std::rethrow_exception(buffer.Error);
    throw;
  }
  ProgramStream = nullptr;
  if (result != TPostResult::Written) return result;  // the temporary file goes
  // The rest of the program, looking at Cancel as it goes: a long program is written for a while.
  const std::size_t count = ProgramLines.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 4096 == 0) ReportProgress(Progress, i, count);
    out << ProgramLines[i] << "\r\n";
  }
  CheckProgress(Progress);
  out.flush();
  if (buffer.Error) std::rethrow_exception(buffer.Error);
  if (!out) throw EStreamError("the program could not be written to " + fileName);
  file.Commit();
  return result;
}

TPostResult TScriveGCode::PostOneToFile(const TOpManagerField& operation, const std::string& fileName, int number) {
  return PostToFile(fileName, [&] { return PostOne(operation, number); });
}

TPostResult TScriveGCode::PostListToFile(const TOpManager& operations, const std::string& fileName) {
  return PostToFile(fileName, [&] { return PostList(operations); });
}

}  // namespace vorlan
