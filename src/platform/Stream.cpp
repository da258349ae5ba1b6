/*
 * Implements the byte streams. TStream's exact reads are built on each subclass's ReadSome.
 * TMemoryStream grows a string under a cursor, and TFileStream wraps a C FILE. TAtomicFileStream
 * fills TFileStream's FILE slot with a hidden temporary file beside the target; Commit flushes,
 * syncs and renames it over the target, and destruction without Commit removes it. ReadWholeFile
 * and WriteFileAtomically are the one-call forms.
 */
#include "platform/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include <fmt/format.h>

namespace vorlan {

void TStream::Read(void* buffer, std::size_t count) {
  if (count == 0) return;
  // A short read, from a file that ends early or a memory stream at its end, becomes an error
  // rather than partly filled data.
  if (ReadSome(buffer, count) != count) throw EStreamError("Stream read error");
}

std::string TStream::ReadBytes(std::size_t count) {
  // Never allocate more than the stream can still deliver: a corrupt length must not exhaust memory.
  if (count > Remaining()) throw EStreamError("Stream read error");
  std::string bytes(count, '\0');
  Read(bytes.data(), count);
  return bytes;
}

std::size_t TMemoryStream::ReadSome(void* buffer, std::size_t count) {
  const std::size_t available = Pos < Data.size() ? Data.size() - Pos : 0;
  const std::size_t n = count < available ? count : available;
  if (n) std::memcpy(buffer, Data.data() + Pos, n);
  Pos += n;
  return n;
}

void TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return;
  // Writing inside the data overwrites it, and writing past the end grows the string: 4 bytes
  // written at Pos 10 of 12 bytes make it 14 long.
  if (Pos + count > Data.size()) Data.resize(Pos + count);
  std::memcpy(Data.data() + Pos, buffer, count);
  Pos += count;
}

void TMemoryStream::Seek(std::uint64_t position) {
  // Seeking to the size itself is allowed, since that is where appending starts.
  if (position > Data.size()) throw EStreamError("Stream seek error");
  Pos = static_cast<std::size_t>(position);
}

std::string TMemoryStream::TakeBytes() {
  std::string bytes = std::move(Data);
  Clear();
  return bytes;
}

void TMemoryStream::Clear() {
  Data.clear();
  Pos = 0;
}

TFileStream::TFileStream(const std::string& fileName, TMode mode) : Name(fileName), Mode(mode) {
  File = std::fopen(fileName.c_str(), mode == TMode::Read ? "rb" : "wb");
  if (!File) {
    throw EStreamError(fmt::format("Cannot open file \"{}\": {}", fileName, std::strerror(errno)));
  }
  if (mode == TMode::Read) {
    std::error_code ec;
    // The size is read once when opening for reading, so Remaining needs no seek. An unknown size
    // counts as zero, which makes ReadBytes refuse any nonzero count.
    CachedSize = std::filesystem::file_size(fileName, ec);
    if (ec) CachedSize = 0;
  }
}

TFileStream::~TFileStream() {
  if (File) std::fclose(File);
}

std::size_t TFileStream::ReadSome(void* buffer, std::size_t count) {
  return std::fread(buffer, 1, count, File);
}

void TFileStream::Write(const void* buffer, std::size_t count) {
  if (count && std::fwrite(buffer, 1, count, File) != count) {
    throw EStreamError(fmt::format("Cannot write file \"{}\": {}", Name, std::strerror(errno)));
  }
}

std::uint64_t TFileStream::Position() const {
  const auto pos = ftello(File);
  return pos < 0 ? 0 : static_cast<std::uint64_t>(pos);
}

void TFileStream::Seek(std::uint64_t position) {
  if (fseeko(File, static_cast<off_t>(position), SEEK_SET) != 0) throw EStreamError("Stream seek error");
}

std::uint64_t TFileStream::Size() const {
  if (Mode == TMode::Read) return CachedSize;
  const auto here = ftello(File);
  fseeko(File, 0, SEEK_END);
  const auto end = ftello(File);
  fseeko(File, here, SEEK_SET);
  return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

void TFileStream::Close() {
  if (!File) return;
  // Written data is synced to disk as well as flushed, and errno is saved before fclose can change
  // it.
  const bool ok = std::fflush(File) == 0 && (Mode == TMode::Read || fsync(fileno(File)) == 0);
  const int err = errno;
  const bool closed = std::fclose(File) == 0;
  File = nullptr;
  if (!ok || !closed) throw EStreamError(fmt::format("Cannot write file \"{}\": {}", Name, std::strerror(err)));
}

std::string ReadWholeFile(const std::string& fileName) {
  TFileStream file(fileName, TFileStream::TMode::Read);
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const std::size_t n = file.ReadSome(buffer, sizeof buffer);
    bytes.append(buffer, n);
    // A read shorter than the buffer means end of file or an error; either way the loop ends with
    // what was read.
    if (n < sizeof buffer) break;
  }
  return bytes;
}

namespace {

std::string TemporaryBeside(const std::string& fileName, int& fd) {
  namespace fs = std::filesystem;
  const fs::path target(fileName);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string hidden(".");
  // A target "a/b.vdr" gives the pattern "a/.b.vdr.XXXXXX", whose X's mkstemp replaces. Keeping
  // the file in the same folder keeps the later rename on one file system.
  hidden.append(target.filename().string()).append(".XXXXXX");
  std::string pattern = (folder / hidden).string();
  fd = mkstemp(pattern.data());
  if (fd < 0) throw EStreamError(fmt::format("Cannot write file \"{}\": {}", fileName, std::strerror(errno)));
  return pattern;
}

// A new file gets the usual permissions, an existing one keeps its own.
mode_t ModeFor(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) == 0) return st.st_mode & 07777;
  // The umask can only be read by setting it, so it is set to zero and put straight back.
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

TAtomicFileStream::TAtomicFileStream(const std::string& fileName)
    : TFileStream(nullptr, fileName, TMode::Create), Target(fileName) {
  int fd = -1;
  Temporary = TemporaryBeside(fileName, fd);
  File = fdopen(fd, "wb");
  if (!File) {
    const int err = errno;
    close(fd);
    unlink(Temporary.c_str());
    throw EStreamError(fmt::format("Cannot write file \"{}\": {}", fileName, std::strerror(err)));
  }
}

TAtomicFileStream::~TAtomicFileStream() {
  if (Committed) return;
  if (File) {
    std::fclose(File);
    File = nullptr;
  }
  unlink(Temporary.c_str());
}

void TAtomicFileStream::Commit() {
  auto fail = [&](int err) {
    if (File) std::fclose(File);
    File = nullptr;
    unlink(Temporary.c_str());
    Committed = true;  // nothing left to clean up
    throw EStreamError(fmt::format("Cannot write file \"{}\": {}", Target, std::strerror(err)));
  };
  if (std::fflush(File) != 0) fail(errno);
  // The temporary file takes the target's permissions before the rename, so the replaced file
  // keeps them.
  if (fchmod(fileno(File), ModeFor(Target)) != 0 || fsync(fileno(File)) != 0) fail(errno);
  const bool closed = std::fclose(File) == 0;
  File = nullptr;
  if (!closed) fail(errno);
  // The target is replaced only once the data is on disk and the file is closed.
  if (std::rename(Temporary.c_str(), Target.c_str()) != 0) fail(errno);
  Committed = true;
}

void WriteFileAtomically(const std::string& fileName, const std::string& bytes) {
  TAtomicFileStream file(fileName);
  file.Write(bytes.data(), bytes.size());
  file.Commit();
}

}  // namespace vorlan
