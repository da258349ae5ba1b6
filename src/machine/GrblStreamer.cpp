/*
 * Turns a program into the lines that are sent, then tracks one stream: which lines may go and
 * which line each answer belongs to. PrepareStreamLines strips the text and keeps each line's file
 * number. Start checks every line, TakeToSend hands out lines and records them in Pending and
 * InFlight, and OnOk or OnError consumes the oldest record. Pause, Resume, Stop and Fail only
 * change the state, and answers are still matched while the stream is paused.
 */
#include "machine/GrblStreamer.h"

#include <utility>

namespace vorlan {

std::vector<TStreamLine> PrepareStreamLines(std::string_view program) {
  std::vector<TStreamLine> lines;
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < program.size()) {
    std::size_t end = program.find('\n', start);
    if (end == std::string_view::npos) end = program.size();
    const std::string_view raw = program.substr(start, end - start);
    start = end + 1;
    ++number;
    std::string text;
    bool inComment = false;
    for (const char c : raw) {
      if (inComment) {
        // The closing ')' is dropped as well; a '(' never closed removes the rest of the line.
        inComment = c != ')';
        continue;
      }
      if (c == '(') {
        inComment = true;
      } else if (c == ';') {
        break;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        text += c;
      }
    }
    if (text.empty() || text == "%") continue;
    lines.push_back({std::move(text), number});
  }
  return lines;
}

TGrblStreamer::TGrblStreamer(std::vector<TStreamLine> lines, TStreamMode mode, bool checkMode, std::size_t bufferSize)
    : Lines(std::move(lines)), Mode(mode), CheckMode(checkMode), BufferSize(bufferSize) {}

void TGrblStreamer::Start() {
  if (StateValue != TStreamState::Ready) return;
  // A line that does not fit the buffer even when it is empty could never go.
  for (const TStreamLine& line : Lines) {
    // The +1 is the '\n' sent after each line, so with 128 bytes the longest allowed text is 127
    // characters.
    if (line.Text.size() + 1 > BufferSize) {
      StateValue = TStreamState::Failed;
      Reason = "line " + std::to_string(line.SourceLine) + " is longer than the controller's receive buffer (" +
               std::to_string(BufferSize) + " bytes)";
      return;
    }
  }
  StateValue = Lines.empty() ? TStreamState::Finished : TStreamState::Running;
}

void TGrblStreamer::Pause() {
  if (StateValue == TStreamState::Running) StateValue = TStreamState::Paused;
}

void TGrblStreamer::Resume() {
  if (StateValue == TStreamState::Paused) StateValue = TStreamState::Running;
}

void TGrblStreamer::Stop() {
  // A Finished or Failed stream keeps its state.
  if (StateValue == TStreamState::Running || StateValue == TStreamState::Paused || StateValue == TStreamState::Ready)
    StateValue = TStreamState::Stopped;
}

void TGrblStreamer::Fail(std::string reason) {
  if (StateValue == TStreamState::Finished || StateValue == TStreamState::Failed) return;
  StateValue = TStreamState::Failed;
  Reason = std::move(reason);
}

std::string TGrblStreamer::TakeToSend() {
  std::string out;
  if (StateValue != TStreamState::Running) return out;
  while (NextLine < Lines.size()) {
    const std::size_t bytes = Lines[NextLine].Text.size() + 1;
    // With a buffer of 128, 120 bytes in flight and a 10-character line, 120 + 11 > 128, so the
    // line waits for answers.
    if (Mode == TStreamMode::SendResponse ? !Pending.empty() : InFlight + bytes > BufferSize) break;
    out += Lines[NextLine].Text;
    out += '\n';
    InFlight += bytes;
    Pending.push_back(NextLine);
    ++NextLine;
  }
  return out;
}

void TGrblStreamer::OnOk() {
  Answer(true, 0);
}

void TGrblStreamer::OnError(int code) {
  Answer(false, code);
}

void TGrblStreamer::Answer(bool ok, int code) {
  if (Pending.empty()) {
    ++Unexpected;
    return;
  }
  // GRBL answers in order, so each answer belongs to the oldest line sent.
  const std::size_t index = Pending.front();
  Pending.pop_front();
  InFlight -= Lines[index].Text.size() + 1;
  ++AnsweredCount;
  if (!ok) {
    ErrorList.push_back({Lines[index].SourceLine, Lines[index].Text, code});
    // The lines already in the controller's buffer would still run: the stream ends here, and the sender
    // stops the machine.
    if (!CheckMode && Active()) {
      StateValue = TStreamState::Failed;
      Reason = "line " + std::to_string(Lines[index].SourceLine) + " (" + Lines[index].Text +
               "): error:" + std::to_string(code) + " " + GrblErrorMeaning(code);
      return;
    }
  }
  // A paused stream can finish too; a Failed one never becomes Finished.
  if (Active() && AnsweredCount == Lines.size()) StateValue = TStreamState::Finished;
}

std::size_t TGrblStreamer::LastAnsweredSourceLine() const {
  // Answers come in order, so the first AnsweredCount lines are the answered ones.
  return AnsweredCount == 0 ? 0 : Lines[AnsweredCount - 1].SourceLine;
}

}  // namespace vorlan
