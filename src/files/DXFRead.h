#pragma once
// The reader of ASCII DXF files: group-code/value pairs, records of pairs and the section structure.
// It reads the file in large blocks and parses numbers without the locale, so that files of many
// megabytes read at the speed of the disk. Lines may end in LF, CRLF or CR.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/DxfText.h"

namespace vorlan {

class TStream;

// A file that is not valid DXF where the reader stands; the import ends there.
class EDxfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file ends inside a section or a record.
class EDxfTruncated : public EDxfError {
 public:
  using EDxfError::EDxfError;
};

enum class TDxfValueKind : std::uint8_t { String, Float, Integer };

// How the value of a group code is typed: codes 0-9 and 999-1009 trimmed strings; 10-59, 140-147,
// 210-239 and 1010-1059 reals; 60-79, 170-175 and 1060-1079 integers; every other code an untrimmed
// string.
TDxfValueKind DxfValueKindOfCode(int code);
bool DxfCodeIsTrimmedString(int code);

// The text without the blanks and control characters around it.
std::string_view TrimDxf(std::string_view text);
// A real as DXF values write it, whatever the locale: the decimal separator is "." when the text holds
// one, else ",". The whole text must convert, to a finite number; otherwise false and value 0.
bool ParseDxfFloat(std::string_view text, double& value);
// An integer by the same rules; a real is rounded (and kept inside the 64-bit range).
bool ParseDxfInteger(std::string_view text, std::int64_t& value);

// One value, typed by its group code. Text holds string values only.
struct TDxfValue {
  TDxfValueKind Kind = TDxfValueKind::String;
  double Float = 0;
  std::int64_t Integer = 0;
  std::string Text;

  // The value as a number of either kind; a string value is parsed by the rules above.
  double AsFloat() const;
  std::int64_t AsInteger() const;
  bool Is(std::string_view text) const { return Kind == TDxfValueKind::String && Text == text; }
};

// The pairs of one record by group code: codes 0 to 255 in slots 0 to 255, codes 1000 to 1256 in slots
// 256 to 512. Pairs with other codes are not kept. Clearing is O(1): a slot counts as present only when
// it was stored since the last Clear.
class TDxfRecord {
 public:
  static constexpr int SlotCount = 513;
  // The slot of a group code, or -1 when the record keeps no slot for it.
  static int SlotOfCode(int code);

  TDxfRecord();
  void Clear();
  void Store(int code, const TDxfValue& value);
  bool Has(int code) const;
  // None when absent.
  const TDxfValue* Get(int code) const;
  double Float(int code, double fallback = 0) const;
  std::int64_t Integer(int code, std::int64_t fallback = 0) const;
  // The raw text of a string value; empty when absent or not a string.
  std::string_view Text(int code) const;

 private:
  struct TSlot {
    std::uint32_t Stamp = 0;
    TDxfValue Value;
  };
  std::vector<TSlot> Slots;
  std::uint32_t Stamp = 1;
};

enum TDxfSection : std::uint8_t {
  DxfHeader = 0,
  DxfTables = 1,
  DxfBlocks = 2,
  DxfEntities = 3,
  DxfClasses = 4,
  DxfNoSection = 5,
  DxfOtherSection = 6,  // a section of another name (OBJECTS, THUMBNAILIMAGE ...), skipped whole
};

class TDXFRead {
 public:
  using TMessageSink = std::function<void(const std::string& text)>;

  // Opens the file, reads the first pair and moves to the first section. A file that cannot be opened,
  // or whose first pairs are no DXF, sets OpenFailed and tells the sink.
  explicit TDXFRead(const std::string& fileName, TMessageSink onMessage = {});
  // The same on a stream the reader then owns (tests and the fuzzer read from memory).
  explicit TDXFRead(std::unique_ptr<TStream> stream, TMessageSink onMessage = {});
  ~TDXFRead();
  TDXFRead(const TDXFRead&) = delete;
  TDXFRead& operator=(const TDXFRead&) = delete;

  std::uint8_t CurrentSection = DxfNoSection;
  std::uint16_t GroupCode = 0;
  TDxfValue GroupValue;
  bool OpenFailed = false;

  // Reads the next pair; false at the end of the file, leaving the current pair as it was. Raises
  // EDxfError on a line that is no group code.
  bool ReadPair();
  // True only when a pair was read and its code is not 0.
  bool ReadPairNonZero();
  // ReadPair inside a section or record, where the end of the file means the file is truncated.
  void ReadPairInSection();
  // Moves to the next section (CurrentSection 5 when there is none, 6 for one of another name). Raises EDxfTruncated
  // when the file ends inside the section being left.
  void NextSection();
  // Skips pairs until the code is endCode or 0; on 0 with endCode not 0 returns 0. Otherwise stores
  // the pairs into the record until the code is endCode or 0 again and returns endCode. The pair that
  // ended the record stays current.
  int ReadRecord(int endCode, TDxfRecord& record);
  // Back to the start of the file and its first section.
  void Reset();

  // Whether the current pair is (0, text).
  bool At(std::string_view text) const { return GroupCode == 0 && GroupValue.Is(text); }
  // The line of the file the current pair's value stands on (1-based).
  std::uint64_t LineNumber() const { return Line; }
  // The bytes of the file read up to the current pair, and the file's size: how far the reading is.
  std::uint64_t BytesRead() const { return Filled - (End - Begin); }
  std::uint64_t BytesTotal() const;
  // Whether the file began with a UTF-8 byte order mark.
  bool HasUtf8Mark() const { return Utf8Mark; }
  // How many sections the reader has entered since the last reset.
  std::uint64_t SectionsEntered() const { return Sections; }

 private:
  void Start();
  bool ReadLine(std::string_view& line);
  // Moves the unread bytes to the front and reads more; grows the buffer when a line fills it.
  void Fill();
  bool OnlyBlankLinesRemain();
  [[noreturn]] void Truncated() const;

  std::unique_ptr<TStream> Stream;
  TMessageSink OnMessage;
  std::unique_ptr<char[]> Buffer;
  std::size_t Capacity = 0;
  std::size_t Begin = 0;
  std::size_t End = 0;
  bool StreamEnded = false;
  bool Utf8Mark = false;
  bool FirstFill = true;
  bool InSection = false;
  std::uint64_t Line = 0;
  std::uint64_t Sections = 0;
  std::uint64_t Filled = 0;  // bytes read from the stream since the start
};

}  // namespace vorlan
