/*
 * An ASCII DXF reader. It pulls the stream into a buffer that grows as needed, splits it into
 * lines (LF, CR or CRLF, after any UTF-8 byte-order mark) and reads the lines as pairs of group
 * code and value, typing each value by its code's class. NextSection walks to the next SECTION and
 * names it. ReadRecord gathers the pairs of one record into a TDxfRecord, whose stamped slots are
 * emptied in one step. Start must run before any pair is read: both constructors call it and Reset
 * rewinds to it. Errors raise EDxfError or EDxfTruncated, which the constructors catch and turn
 * into OpenFailed.
 */
#include "files/DXFRead.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "platform/Stream.h"

namespace vorlan {

namespace {

// The buffer starts at 1 MiB. Fill doubles it only when a single unread line fills it completely.
constexpr std::size_t InitialBuffer = std::size_t(1) << 20;

// How the value line of a code is kept: Raw as it stands, Trimmed without blanks at either end,
// Float and Integer parsed into numbers.
enum TCodeClass : std::uint8_t { ClassRaw, ClassTrimmed, ClassFloat, ClassInteger };

constexpr int ClassTableSize = 1080;

// Evaluated at compile time. Codes that no range sets stay 0, which is ClassRaw; codes 100 and
// 330, for example, keep their text untrimmed.
constexpr std::array<std::uint8_t, ClassTableSize> BuildClassTable() {
  std::array<std::uint8_t, ClassTableSize> table{};
  auto set = [&table](int first, int last, TCodeClass c) {
    for (int code = first; code <= last; ++code) table[static_cast<std::size_t>(code)] = c;
  };
  set(0, 9, ClassTrimmed);
  set(999, 1009, ClassTrimmed);
  set(10, 59, ClassFloat);
  set(140, 147, ClassFloat);
  set(210, 239, ClassFloat);
  set(1010, 1059, ClassFloat);
  set(60, 79, ClassInteger);
  set(170, 175, ClassInteger);
  set(1060, 1079, ClassInteger);
  return table;
}

constexpr std::array<std::uint8_t, ClassTableSize> CodeClasses = BuildClassTable();

// Negative codes and codes from 1080 up are Raw.
TCodeClass ClassOfCode(int code) {
  return code >= 0 && code < ClassTableSize ? static_cast<TCodeClass>(CodeClasses[static_cast<std::size_t>(code)])
                                            : ClassRaw;
}

// Space and every control byte count as blank. Bytes above 0x7F do not, because of the unsigned
// cast.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// The text with the separator rule applied, ready for from_chars (which knows no "+" sign).
bool NormalizedNumber(std::string_view text, char* scratch, std::size_t scratchSize, std::string_view& out) {
  text = TrimDxf(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  // A comma is a decimal separator only when the text has no point, so "1,5" becomes "1.5".
  // "1,000.5" passes unchanged, and from_chars then stops at the comma.
  if (text.find('.') != std::string_view::npos || text.find(',') == std::string_view::npos) {
    out = text;
    return true;
  }
  // Text with a comma that is longer than the scratch buffer counts as no number.
  if (text.size() > scratchSize) return false;
  std::memcpy(scratch, text.data(), text.size());
  std::replace(scratch, scratch + text.size(), ',', '.');
  out = std::string_view(scratch, text.size());
  return true;
}

// Used for error messages: at most 40 characters, control bytes shown as '?', and "..." when the
// text was cut.
std::string ShownLine(std::string_view text) {
  std::string shown;
  for (char c : text.substr(0, 40)) shown.push_back(static_cast<unsigned char>(c) < ' ' ? '?' : c);
  if (text.size() > 40) shown += "...";
  return shown;
}

}  // namespace

// Trimmed and Raw codes both hold strings.
TDxfValueKind DxfValueKindOfCode(int code) {
  switch (ClassOfCode(code)) {
    case ClassFloat:
      return TDxfValueKind::Float;
    case ClassInteger:
      return TDxfValueKind::Integer;
    default:
      return TDxfValueKind::String;
  }
}

bool DxfCodeIsTrimmedString(int code) {
  return ClassOfCode(code) == ClassTrimmed;
}

std::string_view TrimDxf(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Fails and leaves 0 on empty text, trailing characters, out-of-range values, infinity or NaN.
// "+1.5" and "1,5" both give 1.5.
bool ParseDxfFloat(std::string_view text, double& value) {
  value = 0;
  char scratch[128];
  std::string_view number;
  if (!NormalizedNumber(text, scratch, sizeof scratch, number)) return false;
  double parsed = 0;
  const char* end = number.data() + number.size();
  const auto result = std::from_chars(number.data(), end, parsed, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

// An exact integer is tried first, so "+7" gives 7. Anything else goes through the float parser
// and is rounded, so "2.6" gives 3, "1e3" gives 1000 and "1e20" is clamped to 9.2e18.
bool ParseDxfInteger(std::string_view text, std::int64_t& value) {
  value = 0;
  const std::string_view trimmed = TrimDxf(text);
  std::string_view digits = trimmed;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int64_t parsed = 0;
  const char* end = digits.data() + digits.size();
  const auto result = std::from_chars(digits.data(), end, parsed);
  if (!digits.empty() && result.ec == std::errc() && result.ptr == end) {
    value = parsed;
    return true;
  }
  double real = 0;
  if (!ParseDxfFloat(trimmed, real)) return false;
  // Inside the range where the conversion is defined.
  real = std::clamp(std::round(real), -9.2e18, 9.2e18);
  value = static_cast<std::int64_t>(real);
  return true;
}

// Text is parsed only when asked for, and gives 0 when it is not a number.
double TDxfValue::AsFloat() const {
  switch (Kind) {
    case TDxfValueKind::Float:
      return Float;
    case TDxfValueKind::Integer:
      return static_cast<double>(Integer);
    default: {
      double v = 0;
      ParseDxfFloat(Text, v);
      return v;
    }
  }
}

// std::round rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
std::int64_t TDxfValue::AsInteger() const {
  switch (Kind) {
    case TDxfValueKind::Integer:
      return Integer;
    case TDxfValueKind::Float:
      return static_cast<std::int64_t>(std::clamp(std::round(Float), -9.2e18, 9.2e18));
    default: {
      std::int64_t v = 0;
      ParseDxfInteger(Text, v);
      return v;
    }
  }
}

// ---------------------------------------------------------------------------------------------------

int TDxfRecord::SlotOfCode(int code) {
  // Codes 0 to 255 use slots 0 to 255, and codes 1000 to 1256 use slots 256 to 512; 1010, for
  // example, lands in slot 266. Any other code has no slot: Store drops it and Get reports it
  // absent.
  if (code >= 0 && code <= 255) return code;
  if (code >= 1000 && code <= 1256) return code - 744;
  return -1;
}

// Every slot is allocated once, here, and reused for each record.
TDxfRecord::TDxfRecord() : Slots(SlotCount) {}

// Raising the stamp makes every stored slot stale without touching it. Only when the counter wraps
// to 0 are all slots reset to 0 and the counter restarted at 1, so no old value can match again.
void TDxfRecord::Clear() {
  if (++Stamp == 0) {
    for (TSlot& slot : Slots) slot.Stamp = 0;
    Stamp = 1;
  }
}

// A second pair with the same code overwrites the first. Of repeated 10/20 pairs, for example,
// only the last pair stays.
void TDxfRecord::Store(int code, const TDxfValue& value) {
  const int index = SlotOfCode(code);
  if (index < 0) return;
  TSlot& slot = Slots[static_cast<std::size_t>(index)];
  slot.Stamp = Stamp;
  slot.Value.Kind = value.Kind;
  slot.Value.Float = value.Float;
  slot.Value.Integer = value.Integer;
  if (value.Kind == TDxfValueKind::String)
    slot.Value.Text.assign(value.Text);  // keeps the slot's capacity: no allocation once warmed up
  else
    slot.Value.Text.clear();
}

bool TDxfRecord::Has(int code) const {
  return Get(code) != nullptr;
}

// Null when the code has no slot or was not stored since the last Clear.
const TDxfValue* TDxfRecord::Get(int code) const {
  const int index = SlotOfCode(code);
  if (index < 0) return nullptr;
  const TSlot& slot = Slots[static_cast<std::size_t>(index)];
  return slot.Stamp == Stamp ? &slot.Value : nullptr;
}

double TDxfRecord::Float(int code, double fallback) const {
  const TDxfValue* v = Get(code);
  return v ? v->AsFloat() : fallback;
}

std::int64_t TDxfRecord::Integer(int code, std::int64_t fallback) const {
  const TDxfValue* v = Get(code);
  return v ? v->AsInteger() : fallback;
}

// Gives an empty view both for absent codes and for numeric values, so these cannot be told apart
// from an empty string.
std::string_view TDxfRecord::Text(int code) const {
  const TDxfValue* v = Get(code);
  return v && v->Kind == TDxfValueKind::String ? std::string_view(v->Text) : std::string_view();
}

// ---------------------------------------------------------------------------------------------------

TDXFRead::TDXFRead(const std::string& fileName, TMessageSink onMessage) : OnMessage(std::move(onMessage)) {
  // Any exception, whether from opening the file or from Start (a binary file, a bad first code),
  // becomes OpenFailed plus a message to the sink.
  try {
    Stream = std::make_unique<TFileStream>(fileName, TFileStream::TMode::Read);
    Start();
  } catch (const std::exception& e) {
    OpenFailed = true;
    if (OnMessage) OnMessage(std::string(" error raised, with message: ") + e.what());
  }
}

TDXFRead::TDXFRead(std::unique_ptr<TStream> stream, TMessageSink onMessage)
    : Stream(std::move(stream)), OnMessage(std::move(onMessage)) {
  try {
    if (!Stream) throw EDxfError("no file");
    Start();
  } catch (const std::exception& e) {
    OpenFailed = true;
    if (OnMessage) OnMessage(std::string(" error raised, with message: ") + e.what());
  }
}

TDXFRead::~TDXFRead() = default;

// The buffer is allocated once and kept across Reset. All position and section state is reset
// before the first Fill.
void TDXFRead::Start() {
  if (!Buffer) {
    Capacity = InitialBuffer;
    Buffer = std::make_unique<char[]>(Capacity);
  }
  Begin = End = 0;
  Filled = 0;
  StreamEnded = false;
  FirstFill = true;
  InSection = false;
  Line = 0;
  Sections = 0;
  GroupCode = 0;
  GroupValue = TDxfValue();
  CurrentSection = DxfNoSection;
  Fill();
  static constexpr std::string_view BinarySentinel = "AutoCAD Binary DXF";
  // The check looks at the buffer after the byte-order mark, because Fill may already have moved
  // Begin past it.
  if (End - Begin >= BinarySentinel.size() &&
      std::string_view(Buffer.get() + Begin, BinarySentinel.size()) == BinarySentinel)
    throw EDxfError("This is a binary DXF file; only ASCII DXF files can be read. Save the drawing as ASCII DXF.");
  // Loads the first pair so that NextSection can look at GroupCode.
  ReadPair();
  NextSection();
}

std::uint64_t TDXFRead::BytesTotal() const {
  return Stream ? Stream->Size() : 0;
}

void TDXFRead::Reset() {
  Stream->Seek(0);
  Start();
}

// Moves the unread bytes to the front, then reads more. A 1.5 MiB line in a 1 MiB buffer fills it
// with no line end, so the buffer doubles to 2 MiB. Filled counts every byte read so far.
void TDXFRead::Fill() {
  if (Begin > 0) {
    std::memmove(Buffer.get(), Buffer.get() + Begin, End - Begin);
    End -= Begin;
    Begin = 0;
  }
  if (End == Capacity) {
    // One line longer than the buffer: make room for it.
    auto grown = std::make_unique<char[]>(Capacity * 2);
    std::memcpy(grown.get(), Buffer.get(), End);
    Buffer = std::move(grown);
    Capacity *= 2;
  }
  const std::size_t n = Stream->ReadSome(Buffer.get() + End, Capacity - End);
  if (n == 0) StreamEnded = true;
  End += n;
  Filled += n;
  // The byte-order mark is checked once the buffer holds three bytes. If the stream ends before
  // that, the check is dropped.
  if (FirstFill && End >= 3) {
    FirstFill = false;
    if (std::memcmp(Buffer.get(), "\xEF\xBB\xBF", 3) == 0) {
      Utf8Mark = true;
      Begin = 3;
    }
  } else if (StreamEnded) {
    FirstFill = false;
  }
}

// The view points into Buffer, and the next Fill moves or replaces those bytes. That is why
// ReadPair parses the code line before it reads the value line. A last line without a line end is
// still returned.
bool TDXFRead::ReadLine(std::string_view& line) {
  for (;;) {
    const char* start = Buffer.get() + Begin;
    const char* end = Buffer.get() + End;
    const char* p = start;
    while (p < end && *p != '\n' && *p != '\r') ++p;
    if (p < end) {
      // A CR at the end of the buffer may be the first half of a CRLF.
      if (*p == '\r' && p + 1 == end && !StreamEnded) {
        Fill();
        continue;
      }
      line = std::string_view(start, static_cast<std::size_t>(p - start));
      std::size_t next = static_cast<std::size_t>(p - Buffer.get()) + 1;
      // A CRLF is one line end, while "\n\r" counts as two.
      if (*p == '\r' && p + 1 < end && p[1] == '\n') ++next;
      Begin = next;
      ++Line;
      return true;
    }
    if (StreamEnded) {
      if (start == end) return false;
      line = std::string_view(start, static_cast<std::size_t>(end - start));
      Begin = End;
      ++Line;
      return true;
    }
    Fill();
  }
}

// Consumes the rest of the file.
bool TDXFRead::OnlyBlankLinesRemain() {
  std::string_view line;
  while (ReadLine(line))
    if (!TrimDxf(line).empty()) return false;
  return true;
}

// Returns false at the end of the file, when only blank lines remain, or when a code line has no
// value line after it. A blank code line followed by more text throws, giving the blank line's
// number. Codes must be 0 to 65535. A numeric value that does not parse is stored as 0 without an
// error.
bool TDXFRead::ReadPair() {
  std::string_view codeLine;
  if (!ReadLine(codeLine)) return false;
  const std::string_view codeText = TrimDxf(codeLine);
  if (codeText.empty()) {
    const std::uint64_t line = Line;
    if (OnlyBlankLinesRemain()) return false;
    throw EDxfError(fmt::format("Invalid DXF file. Line {}: a group code is missing.", line));
  }
  int code = -1;
  const char* codeEnd = codeText.data() + codeText.size();
  const auto parsed = std::from_chars(codeText.data(), codeEnd, code);
  if (parsed.ec != std::errc() || parsed.ptr != codeEnd || code < 0 || code > 65535)
    throw EDxfError(fmt::format("Invalid DXF file. Line {}: \"{}\" is not a group code.", Line, ShownLine(codeText)));
  std::string_view valueLine;
  if (!ReadLine(valueLine)) return false;
  GroupCode = static_cast<std::uint16_t>(code);
  switch (ClassOfCode(code)) {
    case ClassTrimmed:
      GroupValue.Kind = TDxfValueKind::String;
      GroupValue.Text.assign(TrimDxf(valueLine));
      break;
    case ClassRaw:
      GroupValue.Kind = TDxfValueKind::String;
      GroupValue.Text.assign(valueLine);
      break;
    case ClassFloat:
      GroupValue.Kind = TDxfValueKind::Float;
      ParseDxfFloat(valueLine, GroupValue.Float);
      GroupValue.Integer = 0;
      break;
    case ClassInteger:
      GroupValue.Kind = TDxfValueKind::Integer;
      ParseDxfInteger(valueLine, GroupValue.Integer);
      GroupValue.Float = 0;
      break;
  }
  return true;
}

// True only for a code other than 0, so loops over it stop at the next group-0 record or at the
// end of the file.
bool TDXFRead::ReadPairNonZero() {
  return ReadPair() && GroupCode != 0;
}

void TDXFRead::Truncated() const {
  throw EDxfTruncated(fmt::format("The DXF file is truncated: it ends at line {} inside a section.", Line));
}

void TDXFRead::ReadPairInSection() {
  if (!ReadPair()) Truncated();
}

// Skips pairs until a group-0 SECTION. ENDSEC clears InSection, so the file may end or reach EOF
// after it. Ending inside a section throws as truncated. When no section follows, CurrentSection
// stays DxfNoSection.
void TDXFRead::NextSection() {
  CurrentSection = DxfNoSection;
  for (;;) {
    if (GroupCode == 0) {
      if (GroupValue.Is("SECTION")) break;
      if (GroupValue.Is("ENDSEC")) {
        InSection = false;
      } else if (GroupValue.Is("EOF")) {
        if (InSection) Truncated();
        return;
      }
    }
    if (!ReadPair()) {
      if (InSection) Truncated();
      return;
    }
  }
  InSection = true;
  ++Sections;
  // Reads the name pair without checking its code.
  ReadPairInSection();
  struct TName {
    std::string_view Name;
    TDxfSection Section;
  };
  static constexpr TName Names[] = {{"HEADER", DxfHeader},
                                    {"TABLES", DxfTables},
                                    {"BLOCKS", DxfBlocks},
                                    {"ENTITIES", DxfEntities},
                                    {"CLASSES", DxfClasses}};
  // Unknown names, names compared with different case, and non-string values all make
  // DxfOtherSection.
  std::uint8_t section = DxfOtherSection;
  if (GroupValue.Kind == TDxfValueKind::String) {
    const std::string_view name = TrimDxf(GroupValue.Text);
    for (const TName& n : Names)
      if (name == n.Name) section = n.Section;
  }
  // On return, GroupCode and GroupValue hold the first pair inside the section.
  ReadPairInSection();
  CurrentSection = section;
}

// Skips to the first pair with endCode, then clears the record and stores pairs up to the next
// endCode or group 0. With endCode 10 and the pairs 8, 10, 20, 10, for example, the 8 is dropped,
// 10 and 20 are stored, and it returns 10 with the second 10 current. It returns 0 with the record
// untouched when a group 0 comes before endCode.
int TDXFRead::ReadRecord(int endCode, TDxfRecord& record) {
  while (GroupCode != endCode && GroupCode != 0) ReadPairInSection();
  if (GroupCode == 0 && endCode != 0) return 0;
  record.Clear();
  do {
    record.Store(GroupCode, GroupValue);
    ReadPairInSection();
  } while (GroupCode != endCode && GroupCode != 0);
  return endCode;
}

}  // namespace vorlan
