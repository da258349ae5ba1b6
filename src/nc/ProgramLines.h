#pragma once
// The lines of a part program as the simulator and the list of lines read them, one at a time by their
// number. A program posted or opened in the usual way is held as a list of lines; a program of millions
// of lines (a picture engraving) is read from its file as it is asked for, so that simulating it in the
// window costs the memory of a sparse index of where its lines start, not of its text.
//
// Lines are numbered from 0 and given without their line end (LF or CR LF), as a text is split into
// them: a last line without a line end counts, an empty file has no lines.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

class TFileStream;
class TProgress;

class TProgramLines {
 public:
  virtual ~TProgramLines() = default;
  virtual std::size_t Count() const = 0;
  // Line index (below Count); the text stays valid until the next call on this object. A line the
  // file no longer has (it was cut short since it was opened) is empty.
  virtual std::string_view Line(std::size_t index) const = 0;
  // Another reader of the same lines with a place of its own: the list of lines reads where it shows
  // while the simulator reads where it plays, and neither makes the other seek.
  virtual std::unique_ptr<TProgramLines> Reader() const = 0;
};

// Lines held in memory: owned, or borrowed from a caller that keeps them alive and unchanged.
class TProgramLineList : public TProgramLines {
 public:
  explicit TProgramLineList(std::vector<std::string> lines);
  explicit TProgramLineList(const std::vector<std::string>* lines);
  std::size_t Count() const override { return Lines ? Lines->size() : 0; }
  std::string_view Line(std::size_t index) const override { return (*Lines)[index]; }
  std::unique_ptr<TProgramLines> Reader() const override;

 private:
  std::shared_ptr<const std::vector<std::string>> Owned;
  const std::vector<std::string>* Lines = nullptr;
};

// Lines read from a file as they are asked for. Opening reads the file once, counting its lines and
// noting where every Stride-th starts; a line is then found by a seek to the line noted before it and
// at most Stride - 1 lines read over, and the next line follows without a seek.
class TProgramFile : public TProgramLines {
 public:
  static constexpr std::size_t Stride = 256;

  // Raises EStreamError when the file cannot be read and ECancelled when progress is cancelled while
  // it is counted. removeWhenDone: the file is a temporary one of the caller's, deleted once the last
  // reader of it is gone.
  static std::unique_ptr<TProgramFile> Open(const std::string& fileName, TProgress* progress = nullptr,
                                            bool removeWhenDone = false);
  ~TProgramFile() override;
  TProgramFile(const TProgramFile&) = delete;
  TProgramFile& operator=(const TProgramFile&) = delete;

  std::size_t Count() const override;
  std::string_view Line(std::size_t index) const override;
  std::unique_ptr<TProgramLines> Reader() const override;

  const std::string& FileName() const;
  std::uint64_t FileSize() const;
  // The bytes the index holds (its memory, apart from the one read buffer of each reader).
  std::size_t IndexBytes() const;

 private:
  struct TIndex;
  explicit TProgramFile(std::shared_ptr<const TIndex> index);
  // Makes the buffer hold the line starting at offset up to its line end (or the end of the file) and
  // returns where the line end is in the buffer (BufferLength when the file ended).
  std::size_t FillLine(std::uint64_t offset) const;

  std::shared_ptr<const TIndex> Index;
  std::unique_ptr<TFileStream> File;
  mutable std::vector<char> Buffer;
  mutable std::uint64_t BufferStart = 0;  // the file offset of Buffer[0]
  mutable std::size_t BufferLength = 0;
  mutable std::size_t NextLine = 0;  // the line that starts at NextOffset
  mutable std::uint64_t NextOffset = 0;
};

// Opens a program file as a list in memory when it is at most inMemoryBytes long (the simulator then
// steps anywhere at once), else as a TProgramFile. Raises EStreamError and ECancelled as those do.
std::unique_ptr<TProgramLines> OpenProgramLines(const std::string& fileName, std::uint64_t inMemoryBytes,
                                                TProgress* progress = nullptr, bool removeWhenDone = false);

// A text split into its lines (LF or CR LF ends; a last line without an end counts).
std::vector<std::string> SplitProgramText(std::string_view text);

}  // namespace vorlan
