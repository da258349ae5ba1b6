#pragma once
// The text of one tab of the G-code editor: a list of lines that opens a million-line program quickly,
// with the edit operations the editor widget needs, an undo stack, find and replace, the word count and
// the line numbering. It keeps each line's own end (LF, CR LF or CR) and whether the file ended with one,
// so a program saved without edits is written back byte for byte.
//
// Positions are (line, column) with the column a byte offset into the line's UTF-8 text. Text handed in
// by the editor uses "\n" for a line break; the breaks it makes take the document's usual line end (the
// first one of the file, LF for a new text).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

struct TTextPos {
  int Line = 0;
  int Col = 0;
  friend bool operator==(const TTextPos&, const TTextPos&) = default;
  friend bool operator<(const TTextPos& a, const TTextPos& b) {
    return a.Line < b.Line || (a.Line == b.Line && a.Col < b.Col);
  }
};

// The longest file the editor opens (a list of lines costs several times the file's bytes): a program
// beyond it, a picture engraving of millions of lines, is simulated from its file (ProgramLines.h).
constexpr std::uint64_t EditorMaxBytes = std::uint64_t{64} << 20;

// What the editor says of a file of size bytes that it does not open because it is longer than limit.
std::string EditorTooLargeText(std::uint64_t size, std::uint64_t limit);

enum class TLineEnd : std::uint8_t { None, LF, CRLF, CR };

struct TFindOptions {
  bool MatchCase = false;
  bool WholeWord = false;
  bool Backward = false;
};

struct TWordCount {
  std::size_t Lines = 0;
  std::size_t Words = 0;
};

class TEditorText {
 public:
  TEditorText();

  // Replaces the text by a file's bytes; no undo, not modified.
  void Load(std::string_view bytes);
  // The bytes to write: every line with its own end.
  std::string Save() const;
  // An empty text, as a new tab has.
  void Clear();

  const std::vector<std::string>& Lines() const { return TextLines; }
  int LineCount() const { return static_cast<int>(TextLines.size()); }
  const std::string& Line(int line) const { return TextLines[static_cast<std::size_t>(line)]; }
  TLineEnd EndOf(int line) const { return Ends[static_cast<std::size_t>(line)]; }
  TLineEnd UsualEnd() const { return Usual; }
  // The lines a user counts: a final line break does not start another line, an empty text has none.
  std::size_t TextLineCount() const;
  bool Empty() const { return TextLines.size() == 1 && TextLines[0].empty(); }
  // The longest line in bytes (for the width of the view).
  std::size_t LongestLine() const;

  // Keeps a position inside the text (a column on a UTF-8 character's first byte).
  TTextPos Clamp(TTextPos pos) const;
  TTextPos End() const;
  // The next and previous character positions, across line breaks.
  TTextPos Next(TTextPos pos) const;
  TTextPos Prior(TTextPos pos) const;

  // The text between two positions (in any order), line breaks as "\n".
  std::string Text(TTextPos a, TTextPos b) const;
  std::string AllText() const { return Text({0, 0}, End()); }

  // Edits: each is one undo step unless it continues a typing run (Typing true: single characters in a
  // row join one step). They return the position after the inserted text.
  TTextPos Insert(TTextPos at, std::string_view text, bool typing = false);
  void Remove(TTextPos a, TTextPos b);
  TTextPos Replace(TTextPos a, TTextPos b, std::string_view text);

  // Undo and redo one step; false when there is none. caret gets where the change was.
  bool Undo(TTextPos* caret = nullptr);
  bool Redo(TTextPos* caret = nullptr);
  bool CanUndo() const { return Done > 0; }
  bool CanRedo() const { return Done < Steps.size(); }

  // Any change sets it; the editor clears it after a successful write.
  bool Modified() const { return IsModified; }
  void SetModified(bool modified) { IsModified = modified; }
  // Counts edits (undo and redo too), so a view knows when to measure again.
  std::uint64_t Revision() const { return Rev; }

  // The next match of what from from (backward: the last one ending at or before from); within a line.
  bool Find(std::string_view what, TTextPos from, const TFindOptions& options, TTextPos& start, TTextPos& end) const;
  // Replaces every match; one undo step. Returns the number of replacements.
  std::size_t ReplaceAll(std::string_view what, std::string_view with, const TFindOptions& options);

  // Words of a text: runs of characters other than the separators (tab, line ends, blank and
  // ! ( ) , . : ; ? [ ] { } " ').
  static std::size_t CountWords(std::string_view text);
  TWordCount Count() const;
  // The zero-padded width of the line numbers for a text of lines lines: 1, 2, 3 or 5 digits.
  static int NumberWidth(std::size_t lines);
  // Puts "number: " before every line (one undo step); false, with no change, on an empty text.
  bool AddLineNumbers();
  // Takes the numbers off again when every line carries one; false, with no change, otherwise.
  bool RemoveLineNumbers();

 private:
  enum class TStepKind : std::uint8_t { Insert, Remove, Replace, Swap };
  struct TStep {
    TStepKind Kind = TStepKind::Insert;
    TTextPos At;
    TTextPos To;                     // the end of the inserted text (Insert)
    std::string Raw;                 // the removed or inserted text with its own line ends
    TTextPos RemovedTo;              // the end of the removed text (Replace)
    std::string Inserted;            // the inserted text (Replace)
    std::vector<std::string> Lines;  // the other state of a whole-text change (Swap)
    std::vector<TLineEnd> Ends;
    bool Typing = false;
  };

  TTextPos RawInsert(TTextPos at, std::string_view raw);
  std::string RawText(TTextPos a, TTextPos b) const;
  void RawRemove(TTextPos a, TTextPos b);
  std::string Normalise(std::string_view text) const;
  void Push(TStep step);
  void Apply(TStep& step, bool forward, TTextPos* caret);
  void Touch();

  std::vector<std::string> TextLines;
  std::vector<TLineEnd> Ends;
  TLineEnd Usual = TLineEnd::LF;
  std::vector<TStep> Steps;
  std::size_t Done = 0;
  bool IsModified = false;
  std::uint64_t Rev = 0;
};

}  // namespace vorlan
