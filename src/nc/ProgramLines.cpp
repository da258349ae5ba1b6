/*
 * Gives a program's lines either as strings held in memory or by reading them from the file on
 * demand. TProgramFile::Open scans the file once in large chunks, counting lines and recording the
 * offset of every Stride-th line start in a TIndex. Every reader made from that index opens its
 * own stream and keeps its own buffer and place (NextLine, NextOffset), so a run of consecutive
 * Line calls needs no seek. The index is shared by all readers and deletes a temporary file once
 * the last reader is destroyed. OpenProgramLines picks between the two kinds by file size.
 */
#include "nc/ProgramLines.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/Progress.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

// What a reader reads at a time; a longer line grows its buffer.
constexpr std::size_t ReadBytes = 1 << 16;
// What counting the lines of a file reads at a time.
constexpr std::size_t CountBytes = 1 << 20;

// Only one trailing CR is dropped, so CR LF and LF ends give the same text; a CR elsewhere in the
// line stays.
std::string_view WithoutCarriageReturn(const char* text, std::size_t length) {
  if (length > 0 && text[length - 1] == '\r') --length;
  return {text, length};
}

}  // namespace

// The vector sits behind a shared pointer so that readers made by Reader share it; Lines points
// into it.
TProgramLineList::TProgramLineList(std::vector<std::string> lines)
    : Owned(std::make_shared<const std::vector<std::string>>(std::move(lines))), Lines(Owned.get()) {}

// Owned stays empty here, so the caller must keep the vector alive for as long as any reader of it
// exists.
TProgramLineList::TProgramLineList(const std::vector<std::string>* lines) : Lines(lines) {}

std::unique_ptr<TProgramLines> TProgramLineList::Reader() const {
  // Copying Owned keeps an owned list alive even after the reader it came from is destroyed.
  auto reader = std::make_unique<TProgramLineList>(Lines);
  reader->Owned = Owned;
  return reader;
}

struct TProgramFile::TIndex {
  std::string FileName;
  std::uint64_t Size = 0;
  std::size_t Count = 0;
  // Starts[k] is the offset of line k * Stride.
  std::vector<std::uint64_t> Starts;  // where lines 0, Stride, 2 Stride, ... start
  bool Remove = false;

  // The index is shared by every reader, so this runs only when the last reader is gone; a failed
  // removal is ignored.
  ~TIndex() {
    if (Remove) {
      std::error_code ec;
      std::filesystem::remove(FileName, ec);
    }
  }
};

std::unique_ptr<TProgramFile> TProgramFile::Open(const std::string& fileName, TProgress* progress,
                                                 bool removeWhenDone) {
  auto index = std::make_shared<TIndex>();
  index->FileName = fileName;
  // From here on the temporary file goes with the index, whatever happens.
  index->Remove = removeWhenDone;
  TFileStream file(fileName, TFileStream::TMode::Read);
  index->Size = file.Size();
  std::vector<char> chunk(CountBytes);
  std::uint64_t offset = 0;
  std::size_t lines = 0;
  bool lineOpen = false;  // bytes of a line have been read whose end has not
  for (;;) {
    const std::size_t n = file.ReadSome(chunk.data(), chunk.size());
    if (n == 0) break;
    const char* p = chunk.data();
    const char* end = p + n;
    while (p < end) {
      // A start is noted at the first byte after a line end, not at the LF itself, so a file
      // ending in LF gains no empty last line: "a\nb\n" counts 2.
      if (!lineOpen) {
        if (lines % Stride == 0) index->Starts.push_back(offset + static_cast<std::uint64_t>(p - chunk.data()));
        lineOpen = true;
      }
      const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      // No LF in the rest of this chunk: the line carries on into the next chunk, and lineOpen
      // stops its start from being noted twice.
      if (!found) break;
      p = static_cast<const char*>(found) + 1;
      ++lines;
      lineOpen = false;
    }
    offset += n;
    if (progress) ReportProgress(progress, static_cast<std::size_t>(offset), static_cast<std::size_t>(index->Size));
  }
  // A last line without an LF still counts; an empty file never opens a line and has Count 0 and
  // no Starts.
  if (lineOpen) ++lines;
  index->Count = lines;
  // The bytes actually read, which may differ from the size reported before reading if the file
  // changed.
  index->Size = offset;
  return std::unique_ptr<TProgramFile>(new TProgramFile(std::move(index)));
}

TProgramFile::TProgramFile(std::shared_ptr<const TIndex> index) : Index(std::move(index)) {
  // Each reader has its own stream, so one reader's seeks never move another's place.
  File = std::make_unique<TFileStream>(Index->FileName, TFileStream::TMode::Read);
  Buffer.resize(ReadBytes);
}

TProgramFile::~TProgramFile() = default;

std::size_t TProgramFile::Count() const {
  return Index->Count;
}

const std::string& TProgramFile::FileName() const {
  return Index->FileName;
}

std::uint64_t TProgramFile::FileSize() const {
  return Index->Size;
}

std::size_t TProgramFile::IndexBytes() const {
  return Index->Starts.capacity() * sizeof(std::uint64_t) + sizeof(TIndex);
}

std::unique_ptr<TProgramLines> TProgramFile::Reader() const {
  return std::unique_ptr<TProgramFile>(new TProgramFile(Index));
}

std::size_t TProgramFile::FillLine(std::uint64_t offset) const {
  // Already in the buffer, line end and all?
  if (offset >= BufferStart && offset <= BufferStart + BufferLength) {
    const std::size_t from = static_cast<std::size_t>(offset - BufferStart);
    if (const void* found = std::memchr(Buffer.data() + from, '\n', BufferLength - from))
      return static_cast<std::size_t>(static_cast<const char*>(found) - Buffer.data());
  }
  // Read afresh from the line's start, growing the buffer until the line end or the end of the file.
  File->Seek(offset);
  BufferStart = offset;
  BufferLength = 0;
  for (;;) {
    // The buffer doubles when full (64 KiB, then 128 KiB, and so on) and stays that size for later
    // lines.
    if (BufferLength == Buffer.size()) Buffer.resize(Buffer.size() * 2);
    const std::size_t n = File->ReadSome(Buffer.data() + BufferLength, Buffer.size() - BufferLength);
    // Only the bytes just read are searched, since earlier ones held no LF.
    const std::size_t searchFrom = BufferLength;
    BufferLength += n;
    if (const void* found = std::memchr(Buffer.data() + searchFrom, '\n', n))
      return static_cast<std::size_t>(static_cast<const char*>(found) - Buffer.data());
    // End of file without an LF: returning BufferLength tells callers the line has no end.
    if (n == 0) return BufferLength;
  }
}

std::string_view TProgramFile::Line(std::size_t index) const {
  if (index >= Index->Count) return {};
  // The line just after the previous one is read straight from NextOffset with no seek.
  if (index != NextLine) {
    // Back, or far ahead: from the noted line before it.
    const std::size_t noted = index / Stride;
    // A jump to a noted start is made when going back, or when that start lies beyond the current
    // place. With NextLine 10, index 300 gives noted 1, 256 > 10, so the read starts at Starts[1]
    // and skips 44 lines. Index 20 reads on over 10 lines.
    if (index < NextLine || noted * Stride > NextLine) {
      NextLine = noted * Stride;
      NextOffset = Index->Starts[noted];
    }
    while (NextLine < index) {
      const std::size_t end = FillLine(NextOffset);
      if (end >= BufferLength) return {};  // the file was cut short since it was counted
      NextOffset = BufferStart + end + 1;
      ++NextLine;
    }
  }
  const std::size_t end = FillLine(NextOffset);
  const std::size_t from = static_cast<std::size_t>(NextOffset - BufferStart);
  // The line is empty only when nothing is left at all; a last line without an LF (end equals
  // BufferLength, from below it) is still returned.
  if (end >= BufferLength && from >= BufferLength) return {};
  // The min keeps NextOffset at the file end after a last line without an LF.
  NextOffset = BufferStart + std::min(end + 1, BufferLength);
  ++NextLine;
  return WithoutCarriageReturn(Buffer.data() + from, end - from);
}

std::unique_ptr<TProgramLines> OpenProgramLines(const std::string& fileName, std::uint64_t inMemoryBytes,
                                                TProgress* progress, bool removeWhenDone) {
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(fileName, ec);
  // When the size cannot be found, the file route is taken and raises its own stream error. An
  // empty file (size 0) is always read into memory.
  if (ec || size > inMemoryBytes) return TProgramFile::Open(fileName, progress, removeWhenDone);
  std::vector<std::string> lines;
  try {
    lines = SplitProgramText(ReadWholeFile(fileName));
  } catch (...) {
    // The temporary file is removed even when reading fails, and the error is passed on.
    if (removeWhenDone) std::filesystem::remove(fileName, ec);
    throw;
  }
  if (removeWhenDone) std::filesystem::remove(fileName, ec);
  return std::make_unique<TProgramLineList>(std::move(lines));
}

// Splits the same way Open counts: "a\r\nb" gives "a" and "b", "a\n" gives only "a", and an empty
// text gives no lines.
std::vector<std::string> SplitProgramText(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(WithoutCarriageReturn(text.data() + start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace vorlan
