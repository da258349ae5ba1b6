#pragma once
// Byte streams for the binary file formats (drawings, block libraries, projects, undo snapshots).
// Every field is little-endian without padding; the helpers below read and write one field at a time.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace vorlan {

static_assert(std::endian::native == std::endian::little,
              "the binary formats are little-endian and the streams copy fields as they lie in memory");

// Raised when a stream cannot deliver or take the bytes asked for (a file that ends early, a full disk).
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Reads up to count bytes; returns how many were read.
  virtual std::size_t ReadSome(void* buffer, std::size_t count) = 0;
  virtual void Write(const void* buffer, std::size_t count) = 0;
  virtual std::uint64_t Position() const = 0;
  virtual void Seek(std::uint64_t position) = 0;
  virtual std::uint64_t Size() const = 0;

  std::uint64_t Remaining() const {
    const auto size = Size();
    const auto pos = Position();
    return pos < size ? size - pos : 0;
  }

  // Reads exactly count bytes or raises EStreamError.
  void Read(void* buffer, std::size_t count);

  template <typename T>
  T ReadValue() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    Read(&value, sizeof(T));
    return value;
  }

  template <typename T>
  void WriteValue(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Write(&value, sizeof(T));
  }

  std::uint8_t ReadU8() { return ReadValue<std::uint8_t>(); }
  std::uint16_t ReadU16() { return ReadValue<std::uint16_t>(); }
  std::int16_t ReadI16() { return ReadValue<std::int16_t>(); }
  std::int32_t ReadI32() { return ReadValue<std::int32_t>(); }
  std::uint32_t ReadU32() { return ReadValue<std::uint32_t>(); }
  double ReadF64() { return ReadValue<double>(); }
  bool ReadBool() { return ReadU8() != 0; }
  std::string ReadBytes(std::size_t count);

  void WriteU8(std::uint8_t v) { WriteValue(v); }
  void WriteU16(std::uint16_t v) { WriteValue(v); }
  void WriteI16(std::int16_t v) { WriteValue(v); }
  void WriteI32(std::int32_t v) { WriteValue(v); }
  void WriteU32(std::uint32_t v) { WriteValue(v); }
  void WriteF64(double v) { WriteValue(v); }
  void WriteBool(bool v) { WriteU8(v ? 1 : 0); }
  void WriteBytes(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
};

// A stream in memory; also the form of undo snapshots and of files read whole.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : Data(std::move(bytes)) {}

  std::size_t ReadSome(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;
  std::uint64_t Position() const override { return Pos; }
  void Seek(std::uint64_t position) override;
  std::uint64_t Size() const override { return Data.size(); }

  const std::string& Bytes() const { return Data; }
  std::string TakeBytes();
  void Clear();

 private:
  std::string Data;
  std::size_t Pos = 0;
};

// A file opened for reading or for writing, buffered by the C library.
class TFileStream : public TStream {
 public:
  enum class TMode { Read, Create };
  TFileStream(const std::string& fileName, TMode mode);
  ~TFileStream() override;

  std::size_t ReadSome(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;
  std::uint64_t Position() const override;
  void Seek(std::uint64_t position) override;
  std::uint64_t Size() const override;

  // Flushes and closes; raises EStreamError when the data could not be written.
  void Close();

 protected:
  TFileStream(std::FILE* file, std::string name, TMode mode) : File(file), Name(std::move(name)), Mode(mode) {}
  std::FILE* File = nullptr;

 private:
  std::string Name;
  std::uint64_t CachedSize = 0;  // the size of a file opened for reading
  TMode Mode;
};

// A file written beside its target under a temporary name and renamed over it by Commit, so that a
// failure at any point leaves the previous file as it was. Without Commit the temporary file goes.
class TAtomicFileStream : public TFileStream {
 public:
  explicit TAtomicFileStream(const std::string& fileName);
  ~TAtomicFileStream() override;
  void Commit();

 private:
  std::string Target;
  std::string Temporary;
  bool Committed = false;
};

// Reads a whole file into memory; raises EStreamError when it cannot be read.
std::string ReadWholeFile(const std::string& fileName);

// Writes a file so that a failure never destroys the previous one: the bytes go to a temporary file in
// the same folder, which is flushed and then renamed over the target. Raises EStreamError on failure.
void WriteFileAtomically(const std::string& fileName, const std::string& bytes);

}  // namespace vorlan
