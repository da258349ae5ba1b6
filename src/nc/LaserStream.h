#pragma once
// The body of a picture engraving, written as it is made: each laser move becomes one block spelled
// as the post-processor definition prescribes (block numbers, motion codes, axis prefixes, scales and
// number formats, the modal words it leaves out) and goes through a small buffer straight to the
// program's stream. Nothing of the program is kept but the last word of each kind, so a picture of
// tens of millions of moves is written in a few kilobytes.
//
// Power is the definition's laser power word on feed moves, written when it changes; a travel move
// first turns the beam off with a power of 0 when the last power was not, so that a control without
// a laser mode (whose G0 burns at the current S) never burns on the way.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "machining/LaserRaster.h"
#include "nc/PostProcessor.h"

namespace vorlan {

struct TLaserStreamOptions {
  std::string PowerPrefix = "S";
  // The engraving speed, in the definition's feed units.
  double Feed = 1000;
  // The end of each line (the writer's programs end lines with CR LF).
  std::string EndOfLine = "\r\n";
  // The number of the first block, for a definition that numbers its blocks.
  std::int64_t FirstBlockNumber = 1;
};

class TLaserStreamWriter : public TLaserMoveSink {
 public:
  // Raises ENcWriteError when the definition cannot write an engraving (a dialect other than ISO's
  // words, incremental coordinates) or the speed is not a positive number.
  TLaserStreamWriter(const TPostProcessor& definition, std::ostream& out, TLaserStreamOptions options = {});
  // Writes what is still buffered; a failure here goes unreported: call Flush to know.
  ~TLaserStreamWriter() override;
  TLaserStreamWriter(const TLaserStreamWriter&) = delete;
  TLaserStreamWriter& operator=(const TLaserStreamWriter&) = delete;

  // One move as a block. A move whose coordinate words all come out as the last ones (a run shorter
  // than the coordinates' last decimal) is left out and changes nothing.
  void Move(const TLaserMove& move) override;
  // A finished line (a template line before or after the body), as it stands.
  void WriteLine(std::string_view line);
  // Hands the buffer to the stream; raises ENcWriteError when the stream has failed.
  void Flush();

  std::int64_t MovesWritten() const { return Moves; }
  std::int64_t BytesWritten() const { return Bytes + static_cast<std::int64_t>(Buffer.size()); }
  // The path of the moves written, at the engraving speed (beam on or off) and at travel speed, from
  // the first move's point on: what the engraving's time comes from.
  double FeedLength() const { return FeedPath; }
  double RapidLength() const { return RapidPath; }
  // The number the next block would get.
  std::int64_t NextBlockNumber() const { return BlockNumber; }

 private:
  // The text of a coordinate's number, in text.
  std::string& CoordinateText(const TNumberFormat& format, double scale, double value, std::string& text);
  void Word(std::string_view text);
  void EndBlock();

  TPostProcessor Def;  // a copy: the writer may outlive the definition it was given
  std::ostream& Out;
  TLaserStreamOptions Options;
  std::string FeedText;
  std::string Buffer;
  std::string Line;
  std::string TextX, TextY;
  std::string LastX, LastY;
  double LastYValue = 0;
  double LastXValue = 0;
  double FeedPath = 0;
  double RapidPath = 0;
  bool HaveLast = false;
  std::optional<int> LastMotion;
  std::optional<std::int32_t> LastPower;
  bool HaveFeed = false;
  std::int64_t BlockNumber = 1;
  std::int64_t Moves = 0;
  std::int64_t Bytes = 0;
};

}  // namespace vorlan
