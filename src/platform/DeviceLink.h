#pragma once
// A byte link to a machine controller: a serial port (a USB-serial adapter, /dev/ttyUSB0 or
// /dev/ttyACM0) at a baud rate, or a TCP connection to a network bridge ("host:port"). Reads and writes
// never block longer than asked; a link whose peer went away (the cable pulled) reports that it is lost.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorlan {

// The port cannot be opened; the message says why in the user's words (missing, busy, no permission).
class EDeviceLinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TDeviceLink {
 public:
  // Opens a serial port, raw, 8 data bits, no parity, one stop bit, no flow control. Throws
  // EDeviceLinkError.
  static std::unique_ptr<TDeviceLink> OpenSerial(const std::string& path, int baud);
  // Connects to "host:port". Throws EDeviceLinkError.
  static std::unique_ptr<TDeviceLink> ConnectTcp(const std::string& address);
  // Takes over a descriptor already open (a socket pair or a pseudo-terminal in tests).
  static std::unique_ptr<TDeviceLink> Adopt(int fd, std::string name);
  // A serial port for a path, a TCP connection for "host:port" (no '/' in it).
  static std::unique_ptr<TDeviceLink> Open(const std::string& port, int baud);

  ~TDeviceLink();
  TDeviceLink(const TDeviceLink&) = delete;
  TDeviceLink& operator=(const TDeviceLink&) = delete;

  // Writes all the bytes, waiting at most timeoutMs for room; false when the link is lost or the time
  // ran out.
  bool Write(std::string_view bytes, int timeoutMs = 1000);
  // Appends what arrives within timeoutMs (0: only what is there); false when the link is lost.
  bool Read(std::string& into, int timeoutMs);
  bool Lost() const { return LostValue; }
  const std::string& Name() const { return NameValue; }
  int Descriptor() const { return Fd; }

 private:
  TDeviceLink(int fd, std::string name) : Fd(fd), NameValue(std::move(name)) {}
  int Fd;
  std::string NameValue;
  bool LostValue = false;
};

}  // namespace vorlan
