#include "platform/DeviceLink.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vorlan {

namespace {

speed_t BaudConstant(int baud) {
  switch (baud) {
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    case 460800:
      return B460800;
    case 921600:
      return B921600;
    default:
      return 0;
  }
}

void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

std::unique_ptr<TDeviceLink> TDeviceLink::OpenSerial(const std::string& path, int baud) {
  const speed_t speed = BaudConstant(baud);
  if (speed == 0) throw EDeviceLinkError(std::to_string(baud) + " is not a baud rate a serial port takes");
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) throw EDeviceLinkError(path + " does not exist: is the machine plugged in and on?");
    if (error == EACCES)
      throw EDeviceLinkError("no permission to open " + path +
                             ": your user may need to be in the dialout group (sudo adduser $USER dialout, then "
                             "log in again)");
    if (error == EBUSY) throw EDeviceLinkError(path + " is busy: another program uses the port");
    throw EDeviceLinkError(path + ": " + std::strerror(error));
  }
  // Another sender holding the port would mix its lines with ours.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    throw EDeviceLinkError(path + " is busy: another program uses the port");
  }
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) {
    const int error = errno;
    ::close(fd);
    throw EDeviceLinkError(path + " is not a serial port (" + std::strerror(error) + ")");
  }
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  // HUPCL off: dropping DTR when the port closes resets many controllers, which would stop a job that
  // is still running from their buffer.
  tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | HUPCL);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  // What came before we listened is dropped; what comes once the port is set up is kept.
  tcflush(fd, TCIOFLUSH);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) {
    const int error = errno;
    ::close(fd);
    throw EDeviceLinkError(path + ": the port settings were refused (" + std::strerror(error) + ")");
  }
  return std::unique_ptr<TDeviceLink>(new TDeviceLink(fd, path));
}

std::unique_ptr<TDeviceLink> TDeviceLink::ConnectTcp(const std::string& address) {
  const std::size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == address.size())
    throw EDeviceLinkError("\"" + address + "\" is no network address: write it as host:port");
  const std::string host = address.substr(0, colon);
  const std::string port = address.substr(colon + 1);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); error != 0)
    throw EDeviceLinkError(address + ": " + gai_strerror(error));
  std::string why = "no address";
  for (addrinfo* a = found; a; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      freeaddrinfo(found);
      SetNonBlocking(fd);
      return std::unique_ptr<TDeviceLink>(new TDeviceLink(fd, address));
    }
    why = std::strerror(errno);
    ::close(fd);
  }
  freeaddrinfo(found);
  throw EDeviceLinkError(address + ": " + why);
}

std::unique_ptr<TDeviceLink> TDeviceLink::Adopt(int fd, std::string name) {
  SetNonBlocking(fd);
  return std::unique_ptr<TDeviceLink>(new TDeviceLink(fd, std::move(name)));
}

std::unique_ptr<TDeviceLink> TDeviceLink::Open(const std::string& port, int baud) {
  if (port.find('/') == std::string::npos && port.find(':') != std::string::npos) return ConnectTcp(port);
  return OpenSerial(port, baud);
}

TDeviceLink::~TDeviceLink() {
  if (Fd >= 0) ::close(Fd);
}

bool TDeviceLink::Write(std::string_view bytes, int timeoutMs) {
  while (!bytes.empty() && !LostValue) {
    // A network bridge that went away must not end the program with SIGPIPE: on a socket the write says
    // so as an error instead (ENOTSOCK: a serial port, written as a file).
    ssize_t n = ::send(Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(Fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{Fd, POLLOUT, 0};
      const int ready = ::poll(&p, 1, timeoutMs);
      if (ready == 0) return false;
      if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) LostValue = true;
      continue;
    }
    LostValue = true;
  }
  return !LostValue;
}

bool TDeviceLink::Read(std::string& into, int timeoutMs) {
  if (LostValue) return false;
  pollfd p{Fd, POLLIN, 0};
  const int ready = ::poll(&p, 1, timeoutMs);
  if (ready <= 0) return true;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(Fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < sizeof buffer) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Readable with nothing to read and hung up: the peer is gone.
      if (p.revents & (POLLHUP | POLLERR)) LostValue = true;
      return !LostValue;
    }
    // End of file (the peer closed) or an error such as EIO (the adapter unplugged).
    LostValue = true;
    return false;
  }
}

}  // namespace vorlan
