/*
 * Writes the moves of a laser picture as ISO G-code blocks. Move turns each move into a block of
 * words shaped by the post-processor definition. EndBlock appends the block to an in-memory
 * buffer, and Flush hands that buffer to the stream once it reaches 64 KiB, on an explicit call
 * and in the destructor. The writer remembers the last motion code, coordinate text, power and
 * feed, so words that have not changed are left out where the definition allows. The constructor
 * refuses definitions it cannot write before anything is output.
 */
#include "nc/LaserStream.h"

#include <cmath>

#include <fmt/format.h>

#include "nc/ScriveGCode.h"

namespace vorlan {

namespace {

// The buffer handed to the stream at once: large enough that the stream's own work is rare.
constexpr std::size_t FlushSize = 1 << 16;

}  // namespace

TLaserStreamWriter::TLaserStreamWriter(const TPostProcessor& definition, std::ostream& out, TLaserStreamOptions options)
    : Def(definition), Out(out), Options(std::move(options)), BlockNumber(Options.FirstBlockNumber) {
  if (Def.DialectCode == PostDialect::Heidenhain || Def.DialectCode == PostDialect::ShopBot)
    throw ENcWriteError("a picture engraving is written in ISO words; the post-processor's dialect has none");
  if (Def.IncrementalMode)
    throw ENcWriteError(
        "a picture engraving is written in absolute coordinates; the post-processor writes "
        "incremental ones");
  if (!std::isfinite(Options.Feed) || Options.Feed <= 0)
    throw ENcWriteError(fmt::format("the engraving speed {} is not a positive number", Options.Feed));
  FeedText = Def.FeedPrefix;
  // The feed word's text is made once, since every feed move uses the same speed.
  AppendReal(FeedText, Def.FeedFormat, Options.Feed, false);
  Buffer.reserve(FlushSize + 256);
}

TLaserStreamWriter::~TLaserStreamWriter() {
  try {
    Flush();
  } catch (...) {  // NOLINT(bugprone-empty-catch): reported by an explicit Flush only
  }
}

void TLaserStreamWriter::Word(std::string_view text) {
  // Words are joined by the definition's separator; the first word of a block gets none.
  if (!Line.empty()) Line += Def.Separator;
  Line += text;
}

std::string& TLaserStreamWriter::CoordinateText(const TNumberFormat& format, double scale, double value,
                                                std::string& text) {
  if (!std::isfinite(value)) throw ENcWriteError("a coordinate of the picture engraving is not a finite number");
  if (Def.ScaleActive) value *= scale;
  text.clear();
  // Positions are later compared by this text, so two values that format alike count as one
  // position.
  AppendReal(text, format, value, Def.DelZero);
  return text;
}

void TLaserStreamWriter::Move(const TLaserMove& move) {
  const int motion = move.Rapid ? Motion::Rapid : Motion::Linear;
  CoordinateText(Def.XFormat, Def.XScale, move.X, TextX);
  // A line's moves share their height: its text is made once.
  const bool sameY = HaveLast && move.Y == LastYValue;
  if (!sameY) CoordinateText(Def.YFormat, Def.YScale, move.Y, TextY);
  const bool newX = !HaveLast || TextX != LastX;
  const bool newY = !HaveLast || (!sameY && TextY != LastY);
  // Such a move writes no block, is not counted, and changes neither the path lengths nor the
  // power.
  if (!newX && !newY) return;  // nothing moves
  Line.clear();
  if (Def.OutputSeq) {
    Word(Def.SeqPrefix + std::to_string(BlockNumber));
    BlockNumber += Def.SeqInc;
  }
  const std::string& code = Def.MotionCodes[static_cast<std::size_t>(motion)];
  // The motion code is left out only when the definition marks it modal and it matches the last
  // block's code.
  if (!(Def.ModalFlags[static_cast<std::size_t>(motion)] && LastMotion && *LastMotion == motion)) Word(code);
  LastMotion = motion;
  // With XYZModal unset, every block repeats both axes.
  if (newX || !Def.XYZModal) {
    Word(Def.XPrefix);
    Line += TextX;
  }
  if (newY || !Def.XYZModal) {
    Word(Def.YPrefix);
    // When sameY is true, TextY was not refreshed, so the remembered text is written.
    Line += sameY ? LastY : TextY;
  }
  if (HaveLast) {
    // A move only along X adds |dx| without hypot: from X0 to X3 on one row adds 3. The first move
    // adds nothing.
    const double dx = move.X - LastXValue, dy = sameY ? 0.0 : move.Y - LastYValue;
    (move.Rapid ? RapidPath : FeedPath) += dy == 0 ? std::fabs(dx) : std::hypot(dx, dy);
  }
  LastXValue = move.X;
  // Swapping keeps both strings' capacity, so neither is reallocated on each move.
  std::swap(LastX, TextX);
  if (!sameY) std::swap(LastY, TextY);
  LastYValue = move.Y;
  HaveLast = true;
  if (move.Rapid) {
    // A rapid travels with the beam off, writing a zero power word only when the last power was
    // not already zero.
    if (!LastPower || *LastPower != 0) {
      Word(Options.PowerPrefix + "0");
      LastPower = 0;
    }
  } else {
    // With FModal the feed word is written once per writer; otherwise it goes in every feed block.
    if (!HaveFeed || !Def.FModal) {
      Word(FeedText);
      HaveFeed = true;
    }
    if (!LastPower || *LastPower != move.Power) {
      if (!Line.empty()) Line += Def.Separator;
      Line += Options.PowerPrefix;
      const fmt::format_int power(move.Power);
      Line.append(power.data(), power.size());
      LastPower = move.Power;
    }
  }
  ++Moves;
  EndBlock();
}

void TLaserStreamWriter::WriteLine(std::string_view line) {
  // An outside line passes through as it is, leaving the modal memory, block numbers and Moves
  // untouched.
  Line.assign(line);
  EndBlock();
}

void TLaserStreamWriter::EndBlock() {
  Buffer += Line;
  Buffer += Options.EndOfLine;
  if (Buffer.size() >= FlushSize) Flush();
}

void TLaserStreamWriter::Flush() {
  if (!Buffer.empty()) {
    Out.write(Buffer.data(), static_cast<std::streamsize>(Buffer.size()));
    Bytes += static_cast<std::int64_t>(Buffer.size());
    Buffer.clear();
  }
  // The stream is checked even when nothing was buffered, so a write that failed earlier is
  // reported by the next Flush.
  if (!Out) throw ENcWriteError("the program could not be written (the disk may be full)");
}

}  // namespace vorlan
