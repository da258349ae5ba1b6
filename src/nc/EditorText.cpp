/*
 * Keeps the text as two parallel vectors, each line's bytes in TextLines and the end that follows
 * it in Ends, and after Load, Clear or any edit the last line's end is None. Insert, Remove and
 * Replace clamp positions, turn the editor's breaks into the usual end, change the lines through
 * RawInsert and RawRemove and record a TStep with Push. Undo and Redo replay those steps through
 * Apply, walking Done back and forth over Steps. ReplaceAll and the line numbering change many
 * lines at once and record a Swap step holding the whole other state. Every change bumps Rev
 * through Touch.
 */
#include "nc/EditorText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace vorlan {

std::string EditorTooLargeText(std::uint64_t size, std::uint64_t limit) {
  // Rounds up to whole MiB: 70,000,000 bytes is 66.76 MiB and shows as 67, so a file just over the
  // limit never reads as equal to it.
  const auto mb = [](std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20); };
  return "The program is " + mb(size) + " MB, more than the G-code editor opens (" + mb(limit) +
         " MB); \"Simulate program\" plays a program of any size.";
}

namespace {

// None yields no bytes, so the last line, which always has None, adds nothing after it in Save.
std::string_view EndBytes(TLineEnd end) {
  switch (end) {
    case TLineEnd::LF:
      return "\n";
    case TLineEnd::CRLF:
      return "\r\n";
    case TLineEnd::CR:
      return "\r";
    case TLineEnd::None:
      break;
  }
  return {};
}

bool IsSeparator(unsigned char c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '!':
    case '(':
    case ')':
    case ',':
    case '.':
    case ':':
    case ';':
    case '?':
    case '[':
    case ']':
    case '{':
    case '}':
    case '"':
    case '\'':
      return true;
    default:
      return false;
  }
}

// Every byte of 128 or more counts as a word character, so a multi-byte UTF-8 letter next to a
// match makes it fail the whole-word test.
bool IsWordChar(unsigned char c) {
  return c >= 128 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// UTF-8 continuation bytes have the form 10xxxxxx; a column is never left on one.
bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Only ASCII letters fold, so without MatchCase non-ASCII bytes still have to match exactly.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool MatchAt(const std::string& line, std::size_t at, std::string_view what, const TFindOptions& options) {
  // Checked first so the loop below and the byte after the match never read past the line.
  if (at + what.size() > line.size()) return false;
  for (std::size_t i = 0; i < what.size(); ++i) {
    const char a = line[at + i], b = what[i];
    if (options.MatchCase ? a != b : Lower(a) != Lower(b)) return false;
  }
  if (!options.WholeWord) return true;
  // A whole word needs a non-word byte or the line's edge on both sides.
  const bool leftOk = at == 0 || !IsWordChar(static_cast<unsigned char>(line[at - 1]));
  const std::size_t after = at + what.size();
  const bool rightOk = after >= line.size() || !IsWordChar(static_cast<unsigned char>(line[after]));
  return leftOk && rightOk;
}

// Splits raw text at its line ends (LF, CR LF or CR) into pieces and the end after each but the last.
void SplitRaw(std::string_view raw, std::vector<std::string_view>& pieces, std::vector<TLineEnd>& ends) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\n' && raw[i] != '\r') continue;
    pieces.push_back(raw.substr(start, i - start));
    // CR directly followed by LF is one CR LF end; the ++i skips its LF.
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
      ends.push_back(TLineEnd::CRLF);
      ++i;
    } else {
      ends.push_back(raw[i] == '\r' ? TLineEnd::CR : TLineEnd::LF);
    }
    start = i + 1;
  }
  // The rest after the last break is always a piece, so there is one more piece than ends.
  pieces.push_back(raw.substr(start));
}

}  // namespace

TEditorText::TEditorText() {
  Clear();
}

void TEditorText::Clear() {
  TextLines.assign(1, std::string());
  Ends.assign(1, TLineEnd::None);
  Usual = TLineEnd::LF;
  Steps.clear();
  Done = 0;
  IsModified = false;
  Touch();
}

void TEditorText::Load(std::string_view bytes) {
  TextLines.clear();
  Ends.clear();
  // Most programs have short lines: a guess from the size saves the vectors' regrowth.
  TextLines.reserve(bytes.size() / 20 + 1);
  Ends.reserve(bytes.size() / 20 + 1);
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t start = 0;
  bool usualFound = false;
  // The bound includes size so that text ending in a break gets a final empty line with end None.
  while (start <= size) {
    std::size_t i = start;
    // A line ends at LF or CR; memchr finds the usual LF fast, a CR before it is looked for in the line.
    const void* lf = size > start ? std::memchr(data + start, '\n', size - start) : nullptr;
    const std::size_t lfAt = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
    // The CR search stops before the LF, so whichever break comes first ends the line: in "a\rb\n"
    // the line is "a" with CR and the next starts at b.
    const void* cr = lfAt > start ? std::memchr(data + start, '\r', lfAt - start) : nullptr;
    TLineEnd end = TLineEnd::None;
    std::size_t next = size + 1;
    if (cr) {
      i = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
      if (i + 1 < size && data[i + 1] == '\n') {
        end = TLineEnd::CRLF;
        next = i + 2;
      } else {
        end = TLineEnd::CR;
        next = i + 1;
      }
    } else if (lf) {
      i = lfAt;
      end = TLineEnd::LF;
      next = i + 1;
    } else {
      i = size;
    }
    TextLines.emplace_back(data + start, i - start);
    Ends.push_back(end);
    if (end != TLineEnd::None && !usualFound) {
      Usual = end;
      usualFound = true;
    }
    // None means neither byte was found, which only happens for the last line.
    if (end == TLineEnd::None) break;
    start = next;
  }
  // A text without any break takes LF for the breaks the editor makes.
  if (!usualFound) Usual = TLineEnd::LF;
  Steps.clear();
  Done = 0;
  IsModified = false;
  Touch();
}

std::string TEditorText::Save() const {
  std::size_t total = 0;
  // The size is summed first so the output string is allocated once.
  for (std::size_t i = 0; i < TextLines.size(); ++i) total += TextLines[i].size() + EndBytes(Ends[i]).size();
  std::string out;
  out.reserve(total);
  for (std::size_t i = 0; i < TextLines.size(); ++i) {
    out += TextLines[i];
    out += EndBytes(Ends[i]);
  }
  return out;
}

std::size_t TEditorText::TextLineCount() const {
  if (Empty()) return 0;
  std::size_t n = TextLines.size();
  // A final empty line exists only because of a closing break, so "G1\n" (lines "G1" and "")
  // counts as 1.
  if (n > 1 && TextLines.back().empty()) --n;
  return n;
}

std::size_t TEditorText::LongestLine() const {
  std::size_t longest = 0;
  for (const std::string& line : TextLines) longest = std::max(longest, line.size());
  return longest;
}

TTextPos TEditorText::Clamp(TTextPos pos) const {
  pos.Line = std::clamp(pos.Line, 0, LineCount() - 1);
  const std::string& line = Line(pos.Line);
  pos.Col = std::clamp(pos.Col, 0, static_cast<int>(line.size()));
  // A column equal to the line's size is kept, as it is the position after the last character.
  while (pos.Col > 0 && pos.Col < static_cast<int>(line.size()) &&
         IsContinuation(static_cast<unsigned char>(line[static_cast<std::size_t>(pos.Col)])))
    --pos.Col;
  return pos;
}

TTextPos TEditorText::End() const {
  return {LineCount() - 1, static_cast<int>(TextLines.back().size())};
}

TTextPos TEditorText::Next(TTextPos pos) const {
  pos = Clamp(pos);
  const std::string& line = Line(pos.Line);
  // At a line's end the next position is the start of the following line; at the end of the text
  // it stays put.
  if (pos.Col >= static_cast<int>(line.size())) return pos.Line + 1 < LineCount() ? TTextPos{pos.Line + 1, 0} : pos;
  ++pos.Col;
  while (pos.Col < static_cast<int>(line.size()) &&
         IsContinuation(static_cast<unsigned char>(line[static_cast<std::size_t>(pos.Col)])))
    ++pos.Col;
  return pos;
}

TTextPos TEditorText::Prior(TTextPos pos) const {
  pos = Clamp(pos);
  if (pos.Col == 0) return pos.Line > 0 ? TTextPos{pos.Line - 1, static_cast<int>(Line(pos.Line - 1).size())} : pos;
  const std::string& line = Line(pos.Line);
  --pos.Col;
  while (pos.Col > 0 && IsContinuation(static_cast<unsigned char>(line[static_cast<std::size_t>(pos.Col)]))) --pos.Col;
  return pos;
}

std::string TEditorText::Text(TTextPos a, TTextPos b) const {
  a = Clamp(a);
  b = Clamp(b);
  // Lines are always joined with "\n" here, whatever their stored ends are.
  if (b < a) std::swap(a, b);
  if (a.Line == b.Line)
    return Line(a.Line).substr(static_cast<std::size_t>(a.Col), static_cast<std::size_t>(b.Col - a.Col));
  std::string out = Line(a.Line).substr(static_cast<std::size_t>(a.Col));
  for (int l = a.Line + 1; l < b.Line; ++l) {
    out += '\n';
    out += Line(l);
  }
  out += '\n';
  out += Line(b.Line).substr(0, static_cast<std::size_t>(b.Col));
  return out;
}

// Unlike Text, it does not clamp and needs a before b; it keeps each line's stored end so that
// undo puts back the exact bytes.
std::string TEditorText::RawText(TTextPos a, TTextPos b) const {
  if (a.Line == b.Line)
    return Line(a.Line).substr(static_cast<std::size_t>(a.Col), static_cast<std::size_t>(b.Col - a.Col));
  std::string out = Line(a.Line).substr(static_cast<std::size_t>(a.Col));
  out += EndBytes(EndOf(a.Line));
  for (int l = a.Line + 1; l < b.Line; ++l) {
    out += Line(l);
    out += EndBytes(EndOf(l));
  }
  out += Line(b.Line).substr(0, static_cast<std::size_t>(b.Col));
  return out;
}

// Each break of any kind becomes the usual end: with CR LF usual, "a\nb\rc" becomes "a\r\nb\r\nc".
std::string TEditorText::Normalise(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  const std::string_view usual = EndBytes(Usual);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += usual;
    } else {
      out += text[i];
    }
  }
  return out;
}

TTextPos TEditorText::RawInsert(TTextPos at, std::string_view raw) {
  std::vector<std::string_view> pieces;
  std::vector<TLineEnd> ends;
  SplitRaw(raw, pieces, ends);
  const auto li = static_cast<std::size_t>(at.Line);
  std::string& line = TextLines[li];
  // Text without a break is put into the line as it stands and the line keeps its end.
  if (pieces.size() == 1) {
    line.insert(static_cast<std::size_t>(at.Col), pieces[0]);
    return {at.Line, at.Col + static_cast<int>(pieces[0].size())};
  }
  // The rest of the line after the insertion point moves to the last new line, which also takes
  // the line's old end. Inserting "A\nB" at column 2 of "G1X5" (LF) gives "G1A" with LF and "BX5"
  // with LF, and the result is {line + 1, 1}.
  std::string tail = line.substr(static_cast<std::size_t>(at.Col));
  const TLineEnd lastEnd = Ends[li];
  line.resize(static_cast<std::size_t>(at.Col));
  line += pieces[0];
  Ends[li] = ends[0];
  std::vector<std::string> newLines;
  newLines.reserve(pieces.size() - 1);
  std::vector<TLineEnd> newEnds;
  newEnds.reserve(pieces.size() - 1);
  for (std::size_t p = 1; p < pieces.size(); ++p) {
    newLines.emplace_back(pieces[p]);
    newEnds.push_back(p < ends.size() ? ends[p] : lastEnd);
  }
  // Taken before the tail is appended, so the returned position is right after the inserted text
  // and not at the end of the line.
  const TTextPos end{at.Line + static_cast<int>(pieces.size()) - 1, static_cast<int>(pieces.back().size())};
  newLines.back() += tail;
  TextLines.insert(TextLines.begin() + static_cast<std::ptrdiff_t>(li + 1), std::make_move_iterator(newLines.begin()),
                   std::make_move_iterator(newLines.end()));
  Ends.insert(Ends.begin() + static_cast<std::ptrdiff_t>(li + 1), newEnds.begin(), newEnds.end());
  return end;
}

void TEditorText::RawRemove(TTextPos a, TTextPos b) {
  const auto la = static_cast<std::size_t>(a.Line), lb = static_cast<std::size_t>(b.Line);
  if (la == lb) {
    TextLines[la].erase(static_cast<std::size_t>(a.Col), static_cast<std::size_t>(b.Col - a.Col));
    return;
  }
  // The head of line a and the tail of line b become one line ending as b did, and the lines after
  // a up to b go.
  TextLines[la].resize(static_cast<std::size_t>(a.Col));
  TextLines[la] += std::string_view(TextLines[lb]).substr(static_cast<std::size_t>(b.Col));
  Ends[la] = Ends[lb];
  TextLines.erase(TextLines.begin() + static_cast<std::ptrdiff_t>(la + 1),
                  TextLines.begin() + static_cast<std::ptrdiff_t>(lb + 1));
  Ends.erase(Ends.begin() + static_cast<std::ptrdiff_t>(la + 1), Ends.begin() + static_cast<std::ptrdiff_t>(lb + 1));
}

void TEditorText::Touch() {
  ++Rev;
}

void TEditorText::Push(TStep step) {
  // A new step drops every undone step, so redo is no longer possible after an edit.
  Steps.resize(Done);
  Steps.push_back(std::move(step));
  Done = Steps.size();
  IsModified = true;
  Touch();
}

TTextPos TEditorText::Insert(TTextPos at, std::string_view text, bool typing) {
  at = Clamp(at);
  const std::string raw = Normalise(text);
  if (raw.empty()) return at;
  const TTextPos end = RawInsert(at, raw);
  // Characters typed one after another undo together, up to a line break.
  if (typing && Done > 0 && Done == Steps.size() && Steps.back().Kind == TStepKind::Insert && Steps.back().Typing &&
      Steps.back().To == at && raw.find_first_of("\r\n") == std::string::npos &&
      Steps.back().Raw.find_first_of("\r\n") == std::string::npos) {
    Steps.back().Raw += raw;
    Steps.back().To = end;
    IsModified = true;
    Touch();
    return end;
  }
  TStep step;
  step.Kind = TStepKind::Insert;
  step.At = at;
  step.To = end;
  step.Raw = raw;
  step.Typing = typing;
  Push(std::move(step));
  return end;
}

void TEditorText::Remove(TTextPos a, TTextPos b) {
  a = Clamp(a);
  b = Clamp(b);
  if (b < a) std::swap(a, b);
  if (a == b) return;
  TStep step;
  step.Kind = TStepKind::Remove;
  step.At = a;
  step.To = b;
  step.Raw = RawText(a, b);
  RawRemove(a, b);
  Push(std::move(step));
}

TTextPos TEditorText::Replace(TTextPos a, TTextPos b, std::string_view text) {
  a = Clamp(a);
  b = Clamp(b);
  if (b < a) std::swap(a, b);
  // An empty range is a plain insert and empty text a plain removal, each recorded as its own kind
  // of step.
  if (a == b) return Insert(a, text);
  if (text.empty()) {
    Remove(a, b);
    return a;
  }
  // One undo step: the removal's record takes the inserted text along.
  const TTextPos removedTo = b;
  TStep step;
  step.Kind = TStepKind::Replace;
  step.At = a;
  step.RemovedTo = removedTo;
  step.Raw = RawText(a, b);
  RawRemove(a, b);
  step.Inserted = Normalise(text);
  const TTextPos end = RawInsert(a, step.Inserted);
  step.To = end;
  Push(std::move(step));
  return end;
}

// Forward redoes a step and backward undoes it; for an undone insert the caret goes to where the
// text started.
void TEditorText::Apply(TStep& step, bool forward, TTextPos* caret) {
  TTextPos where = step.At;
  switch (step.Kind) {
    case TStepKind::Insert:
      if (forward) {
        where = RawInsert(step.At, step.Raw);
      } else {
        RawRemove(step.At, step.To);
      }
      break;
    case TStepKind::Remove:
      if (forward) {
        RawRemove(step.At, step.To);
      } else {
        where = RawInsert(step.At, step.Raw);
      }
      break;
    case TStepKind::Replace:
      // Redo removes up to RemovedTo, the old end; undo removes up to To, the end of the inserted
      // text, and puts Raw back.
      if (forward) {
        RawRemove(step.At, step.RemovedTo);
        where = RawInsert(step.At, step.Inserted);
      } else {
        RawRemove(step.At, step.To);
        RawInsert(step.At, step.Raw);
      }
      break;
    case TStepKind::Swap: {
      // A whole-text change: the lines held are the other state.
      std::swap(TextLines, step.Lines);
      std::swap(Ends, step.Ends);
      where = {0, 0};
      break;
    }
  }
  IsModified = true;
  Touch();
  if (caret) *caret = Clamp(where);
}

bool TEditorText::Undo(TTextPos* caret) {
  if (Done == 0) return false;
  // Done counts the applied steps: undo steps back first and then reverses, redo applies and then
  // steps on.
  --Done;
  Apply(Steps[Done], false, caret);
  return true;
}

bool TEditorText::Redo(TTextPos* caret) {
  if (Done >= Steps.size()) return false;
  Apply(Steps[Done], true, caret);
  ++Done;
  return true;
}

bool TEditorText::Find(std::string_view what, TTextPos from, const TFindOptions& options, TTextPos& start,
                       TTextPos& end) const {
  // Matches never cross lines, so empty text or text holding a break finds nothing.
  if (what.empty() || what.find_first_of("\r\n") != std::string_view::npos) return false;
  from = Clamp(from);
  const int count = LineCount();
  if (!options.Backward) {
    for (int l = from.Line; l < count; ++l) {
      const std::string& line = Line(l);
      // Forward, a match may start right at from, so searching again from a match's start finds it
      // again.
      for (std::size_t c = l == from.Line ? static_cast<std::size_t>(from.Col) : 0; c + what.size() <= line.size();
           ++c) {
        if (MatchAt(line, c, what, options)) {
          start = {l, static_cast<int>(c)};
          end = {l, static_cast<int>(c + what.size())};
          return true;
        }
      }
    }
    return false;
  }
  for (int l = from.Line; l >= 0; --l) {
    const std::string& line = Line(l);
    // Backward, on from's line a match must end at or before from's column.
    const std::size_t limit = l == from.Line ? static_cast<std::size_t>(from.Col) : line.size();
    if (limit < what.size()) continue;
    // Counts c down from limit − size to 0 without going below zero: with limit 5 and size 2 it
    // checks 3, 2, 1, 0, and column 3 ends at 5.
    for (std::size_t c = limit - what.size() + 1; c-- > 0;) {
      if (MatchAt(line, c, what, options)) {
        start = {l, static_cast<int>(c)};
        end = {l, static_cast<int>(c + what.size())};
        return true;
      }
    }
  }
  return false;
}

std::size_t TEditorText::ReplaceAll(std::string_view what, std::string_view with, const TFindOptions& options) {
  if (what.empty() || what.find_first_of("\r\n") != std::string_view::npos) return 0;
  // Breaks are dropped from the replacement so that every line keeps exactly one entry in Ends.
  std::string replacement(with);
  replacement.erase(
      std::remove_if(replacement.begin(), replacement.end(), [](char c) { return c == '\r' || c == '\n'; }),
      replacement.end());
  // A full copy of the lines is taken for the Swap step before anything changes.
  std::vector<std::string> before = TextLines;
  std::size_t count = 0;
  for (std::string& line : TextLines) {
    std::string out;
    std::size_t c = 0;
    bool changed = false;
    while (c < line.size()) {
      // Matches are taken left to right without overlap: replacing "aa" in "aaa" replaces only the
      // first two bytes.
      if (c + what.size() <= line.size() && MatchAt(line, c, what, options)) {
        out += replacement;
        c += what.size();
        ++count;
        changed = true;
      } else {
        out += line[c++];
      }
    }
    if (changed) line = std::move(out);
  }
  // No step is recorded, and the text is not marked modified, when nothing matched.
  if (count == 0) return 0;
  TStep step;
  step.Kind = TStepKind::Swap;
  step.Lines = std::move(before);
  // The ends do not change here, but the step needs a copy because undo swaps both vectors.
  step.Ends = Ends;
  Push(std::move(step));
  return count;
}

std::size_t TEditorText::CountWords(std::string_view text) {
  std::size_t words = 0;
  bool inWord = false;
  for (const char ch : text) {
    const bool sep = IsSeparator(static_cast<unsigned char>(ch));
    // A word starts at each non-separator that follows a separator or the start, so "G1 X5, Y2"
    // counts 3.
    if (!sep && !inWord) ++words;
    inWord = !sep;
  }
  return words;
}

TWordCount TEditorText::Count() const {
  TWordCount count;
  count.Lines = TextLineCount();
  for (const std::string& line : TextLines) count.Words += CountWords(line);
  return count;
}

int TEditorText::NumberWidth(std::size_t lines) {
  if (lines <= 9) return 1;
  if (lines <= 99) return 2;
  if (lines <= 999) return 3;
  return 5;
}

bool TEditorText::AddLineNumbers() {
  const std::size_t lines = TextLineCount();
  if (lines == 0) return false;
  const int width = NumberWidth(lines);
  TStep step;
  step.Kind = TStepKind::Swap;
  step.Lines = TextLines;
  step.Ends = Ends;
  // Only the counted lines are numbered, so the empty line after a final break gets no number.
  for (std::size_t i = 0; i < lines; ++i) {
    std::string number = std::to_string(i + 1);
    if (static_cast<int>(number.size()) < width) number.insert(0, static_cast<std::size_t>(width) - number.size(), '0');
    TextLines[i].insert(0, number + ": ");
  }
  Push(std::move(step));
  return true;
}

bool TEditorText::RemoveLineNumbers() {
  const std::size_t lines = TextLineCount();
  if (lines == 0) return false;
  std::vector<std::size_t> prefix(lines);
  for (std::size_t i = 0; i < lines; ++i) {
    const std::string& line = TextLines[i];
    std::size_t d = 0;
    while (d < line.size() && line[d] >= '0' && line[d] <= '9') ++d;
    // Every counted line needs at least one digit followed by ": "; the first line without them
    // returns before anything is changed.
    if (d == 0 || line.compare(d, 2, ": ") != 0) return false;
    prefix[i] = d + 2;
  }
  TStep step;
  step.Kind = TStepKind::Swap;
  step.Lines = TextLines;
  step.Ends = Ends;
  // The prefixes measured above are removed only once all the lines have passed.
  for (std::size_t i = 0; i < lines; ++i) TextLines[i].erase(0, prefix[i]);
  Push(std::move(step));
  return true;
}

}  // namespace vorlan
