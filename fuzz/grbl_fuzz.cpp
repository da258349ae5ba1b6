// Fuzz target: any bytes as what the GRBL sender reads from outside, chosen by the first byte. Even: a
// program to stream, checked by the GRBL word checker and prepared into lines, then streamed against
// answers taken from the rest of the bytes (ok, error, nothing), with pause, resume and stop among
// them. Odd: lines from a controller, parsed one by one. Nothing raises or hangs; the streamer never has
// more bytes in flight than the receive buffer takes, nor more answers than lines sent.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "machine/GrblProtocol.h"
#include "machine/GrblStreamer.h"
#include "nc/GrblWords.h"

namespace {

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "grbl_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlan;
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode & 1) {
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      const TGrblMessage message = ParseGrblLine(text.substr(start, end - start));
      if (message.Kind == TGrblMessageKind::Error) (void)GrblErrorMeaning(message.Code);
      if (message.Kind == TGrblMessageKind::Alarm) (void)GrblAlarmMeaning(message.Code);
      start = end + 1;
    }
    return 0;
  }
  (void)CheckGrblProgram(text);
  const bool sendResponse = mode & 2;
  const bool checkMode = mode & 4;
  TGrblStreamer streamer(PrepareStreamLines(text),
                         sendResponse ? TStreamMode::SendResponse : TStreamMode::CharacterCounting, checkMode);
  streamer.Start();
  // Each byte of the program is also an event: the lines it lets go, an answer, or a user's button.
  for (std::size_t i = 0; i < text.size() && streamer.Active(); ++i) {
    (void)streamer.TakeToSend();
    if (streamer.InFlightBytes() > GrblRxBufferSize) Fault("more bytes in flight than the buffer takes");
    switch (static_cast<std::uint8_t>(text[i]) % 8) {
      case 0:
        streamer.OnError(text[i] % 40);
        break;
      case 1:
        streamer.Pause();
        break;
      case 2:
        streamer.Resume();
        break;
      case 3:
        if (i % 97 == 0) streamer.Stop();
        break;
      default:
        streamer.OnOk();
        break;
    }
    if (streamer.Answered() > streamer.Sent()) Fault("more answers than lines sent");
  }
  (void)streamer.LastAnsweredSourceLine();
  return 0;
}
