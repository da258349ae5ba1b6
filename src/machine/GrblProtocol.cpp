/*
 * Turns single lines from a GRBL controller into typed messages and gives the texts for its error
 * and alarm codes. ParseGrblLine tries each line form in a fixed order and fills a TGrblMessage.
 * Status reports go through ReadStatus, which splits the bracket contents on '|', then each field
 * on ':' and ','. Numbers are read with the strict helpers ReadInt and ReadDouble. The two code
 * tables are indexed by code minus one, so their order must follow the numbering of the codes.
 */
#include "machine/GrblProtocol.h"

#include <charconv>
#include <vector>

namespace vorlan {

namespace {

// Indexed by error code minus one: "error:1" reads the first entry. Empty entries are codes with
// no text here, which GrblErrorMeaning reports as unlisted. Removing or reordering an entry would
// shift the text of every later code.
constexpr std::array<std::string_view, 38> ErrorMeanings = {
    "G-code words consist of a letter and a value. Letter was not found.",
    "Numeric value format is not valid or missing an expected value.",
    "Grbl '$' system command was not recognized or supported.",
    "Negative value received for an expected positive value.",
    "Homing cycle is not enabled via settings.",
    "Minimum step pulse time must be greater than 3usec.",
    "EEPROM read failed. Reset and restored to default values.",
    "Grbl '$' command cannot be used unless Grbl is IDLE. Ensures smooth operation during a job.",
    "G-code locked out during alarm or jog state.",
    "Soft limits cannot be enabled without homing also enabled.",
    "Max characters per line exceeded. Line was not processed and executed.",
    "Grbl '$' setting value exceeds the maximum step rate supported.",
    "Safety door detected as opened and door state initiated.",
    "Build info or startup line exceeded EEPROM line length limit.",
    "Jog target exceeds machine travel. Command ignored.",
    "Jog command with no '=' or contains prohibited g-code.",
    "Laser mode requires PWM output.",
    "",
    "",
    "Unsupported or invalid g-code command found in block.",
    "More than one g-code command from same modal group found in block.",
    "Feed rate has not yet been set or is undefined.",
    "G-code command in block requires an integer value.",
    "Two G-code commands that both require the use of the XYZ axis words were detected in the block.",
    "A G-code word was repeated in the block.",
    "A G-code command implicitly or explicitly requires XYZ axis words in the block, but none were detected.",
    "N line number value is not within the valid range of 1 - 9,999,999.",
    "A G-code command was sent, but is missing some required P or L value words in the line.",
    "Grbl supports six work coordinate systems G54-G59. G59.1, G59.2, and G59.3 are not supported.",
    "The G53 G-code command requires either a G0 seek or G1 feed motion mode to be active. A different motion "
    "was active.",
    "There are unused axis words in the block and G80 motion mode cancel is active.",
    "A G2 or G3 arc was commanded but there are no XYZ axis words in the selected plane to trace the arc.",
    "The motion command has an invalid target. G2, G3, and G38.2 generates this error, if the arc is impossible "
    "to generate or if the probe target is the current position.",
    "A G2 or G3 arc, traced with the radius definition, had a mathematical error when computing the arc "
    "geometry. Try either breaking up the arc into semi-circles or quadrants, or redefine them with the arc "
    "offset definition.",
    "A G2 or G3 arc, traced with the offset definition, is missing the IJK offset word in the selected plane to "
    "trace the arc.",
    "There are unused, leftover G-code words that aren't used by any command in the block.",
    "The G43.1 dynamic tool length offset command cannot apply an offset to an axis other than its configured "
    "axis. The Grbl default axis is the Z-axis.",
    "Tool number greater than max supported value.",
};

// Indexed by alarm code minus one, as in GrblAlarmMeaning: ALARM:1 is the first entry and ALARM:9
// the last.
constexpr std::array<std::string_view, 9> AlarmMeanings = {
    "Hard limit triggered. Machine position is likely lost due to sudden and immediate halt. Re-homing is "
    "highly recommended.",
    "G-code motion target exceeds machine travel. Machine position safely retained. Alarm may be unlocked.",
    "Reset while in motion. Grbl cannot guarantee position. Lost steps are likely. Re-homing is highly "
    "recommended.",
    "Probe fail. The probe is not in the expected initial state before starting probe cycle, where G38.2 and "
    "G38.3 is not triggered and G38.4 and G38.5 is triggered.",
    "Probe fail. Probe did not contact the workpiece within the programmed travel for G38.2 and G38.4.",
    "Homing fail. Reset during active homing cycle.",
    "Homing fail. Safety door was opened during active homing cycle.",
    "Homing fail. Cycle failed to clear limit switch when pulling off. Try increasing pull-off setting or check "
    "wiring.",
    "Homing fail. Could not find limit switch within search distance. Defined as 1.5 * max_travel on search and "
    "5 * max_travel on locate phases.",
};

// True only when the whole text is one number: "12" passes, while "12a", " 12" and "" fail. A
// failing call may still have written value, so callers must decide on the result alone.
bool ReadInt(std::string_view text, int& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Applies the same whole-text rule to decimals such as "0.000" or "-1.5"; std::from_chars takes no
// leading '+' and ignores the locale.
bool ReadDouble(std::string_view text, double& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Splits at every separator and keeps empty parts: "1,,3" gives "1", "" and "3". An empty text
// gives one empty part, so the result is never empty. The parts are views into text, which must
// outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Reads the first three comma-separated numbers and ignores any parts after the third. Fewer than
// three parts, or any unreadable one, gives no position at all.
std::optional<TGrblXYZ> ReadXYZ(std::string_view text) {
  const auto parts = Split(text, ',');
  if (parts.size() < 3) return std::nullopt;
  TGrblXYZ p;
  if (!ReadDouble(parts[0], p.X) || !ReadDouble(parts[1], p.Y) || !ReadDouble(parts[2], p.Z)) return std::nullopt;
  return p;
}

// Names compare exactly and case-sensitively. Any other word, an empty one included, gives
// Unknown, which ReadStatus takes to mean the line is not a report.
TGrblState StateByName(std::string_view name) {
  constexpr std::array<std::pair<std::string_view, TGrblState>, 9> States = {{{"Idle", TGrblState::Idle},
                                                                              {"Run", TGrblState::Run},
                                                                              {"Hold", TGrblState::Hold},
                                                                              {"Jog", TGrblState::Jog},
                                                                              {"Alarm", TGrblState::Alarm},
                                                                              {"Door", TGrblState::Door},
                                                                              {"Check", TGrblState::Check},
                                                                              {"Home", TGrblState::Home},
                                                                              {"Sleep", TGrblState::Sleep}}};
  for (const auto& [text, state] : States)
    if (text == name) return state;
  return TGrblState::Unknown;
}

// The fields of a report; false when it is no report at all (no state first).
bool ReadStatus(std::string_view inside, TGrblStatus& status) {
  // "Idle|MPos:1.000,2.000,0.000|FS:0,0" splits into the state field and the named fields. Split
  // always returns at least one part, so fields[0] exists even for "<>".
  const auto fields = Split(inside, '|');
  const auto state = Split(fields[0], ':');
  // The state field may carry a sub-state after a colon, as in "Hold:1"; only the name before the
  // colon is looked up.
  status.State = StateByName(state[0]);
  if (status.State == TGrblState::Unknown) return false;
  int sub = 0;
  // An unreadable sub-state leaves SubState as it was, which is -1 in a fresh message.
  if (state.size() > 1 && ReadInt(state[1], sub)) status.SubState = sub;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const std::string_view field = fields[i];
    const std::size_t colon = field.find(':');
    const std::string_view name = field.substr(0, colon);
    // A field without a colon gets an empty value. Its numbers list is then one empty part, which
    // no ReadInt or ReadDouble accepts.
    const std::string_view value = colon == std::string_view::npos ? std::string_view() : field.substr(colon + 1);
    const auto numbers = Split(value, ',');
    // Field names not tested below are skipped, so a report with fields this code does not know
    // still parses.
    if (name == "MPos") {
      status.MachinePos = ReadXYZ(value);
    } else if (name == "WPos") {
      status.WorkPos = ReadXYZ(value);
    } else if (name == "WCO") {
      status.WorkOffset = ReadXYZ(value);
    } else if (name == "FS" || name == "F") {
      // "FS:500,8000" gives feed 500 and spindle 8000; the shorter "F:500" form gives only the
      // feed.
      double feed = 0, speed = 0;
      if (!numbers.empty() && ReadDouble(numbers[0], feed)) status.Feed = feed;
      if (numbers.size() > 1 && ReadDouble(numbers[1], speed)) status.Spindle = speed;
    } else if (name == "Bf") {
      int blocks = 0, bytes = 0;
      // Both Bf counts must read, or neither is set: "Bf:15,128" gives 15 free planner blocks and
      // 128 free receive bytes.
      if (numbers.size() == 2 && ReadInt(numbers[0], blocks) && ReadInt(numbers[1], bytes)) {
        status.PlannerFree = blocks;
        status.RxFree = bytes;
      }
    } else if (name == "Ln") {
      int line = 0;
      if (ReadInt(value, line)) status.LineNumber = line;
    } else if (name == "Ov") {
      // The three overrides are taken together or not at all; "Ov:100,100,100" means all three are
      // at 100 percent.
      std::array<int, 3> ov{};
      if (numbers.size() == 3 && ReadInt(numbers[0], ov[0]) && ReadInt(numbers[1], ov[1]) && ReadInt(numbers[2], ov[2]))
        status.Overrides = ov;
    } else if (name == "Pn") {
      // Pins and accessories are kept as letters; when the field is absent the string stays as it
      // was.
      status.Pins = std::string(value);
    } else if (name == "A") {
      status.Accessories = std::string(value);
    }
  }
  // One position gives the other through the offset.
  if (status.WorkOffset) {
    const TGrblXYZ& o = *status.WorkOffset;
    // Worked example: MPos 10,5,0 with WCO 2,1,0 gives WPos 8,4,0. A report carrying both
    // positions keeps them as sent, and only an offset in this same report is used.
    if (status.MachinePos && !status.WorkPos)
      status.WorkPos = TGrblXYZ{status.MachinePos->X - o.X, status.MachinePos->Y - o.Y, status.MachinePos->Z - o.Z};
    if (status.WorkPos && !status.MachinePos)
      status.MachinePos = TGrblXYZ{status.WorkPos->X + o.X, status.WorkPos->Y + o.Y, status.WorkPos->Z + o.Z};
  }
  return true;
}

}  // namespace

std::string_view GrblStateName(TGrblState state) {
  constexpr std::array<std::string_view, 10> Names = {"?",     "Idle", "Run",   "Hold", "Jog",
                                                      "Alarm", "Door", "Check", "Home", "Sleep"};
  // Indexes by the enumerator's value, so Names must keep TGrblState's order, with Unknown first
  // as "?".
  return Names[static_cast<std::size_t>(state)];
}

std::optional<std::string> GrblWelcomeVersion(std::string_view line) {
  constexpr std::string_view Prefix = "Grbl ";
  // A line shorter than the prefix compares only as much text as it has, and fails.
  if (line.substr(0, Prefix.size()) != Prefix) return std::nullopt;
  const std::string_view rest = line.substr(Prefix.size());
  const std::size_t end = rest.find(' ');
  // The version runs to the first space or to the end of the line: "Grbl 1.1h ['$' for help]"
  // gives "1.1h".
  const std::string_view version = rest.substr(0, end);
  // A digit must come first, so a line such as "Grbl is ready" is not taken as a welcome.
  if (version.empty() || version[0] < '0' || version[0] > '9') return std::nullopt;
  return std::string(version);
}

TGrblMessage ParseGrblLine(std::string_view line) {
  TGrblMessage message;
  message.Text = std::string(line);
  // The tests run in order, and the welcome is tried last. Text keeps the whole line unless a
  // branch replaces it.
  if (line == "ok") {
    message.Kind = TGrblMessageKind::Ok;
  } else if (line.substr(0, 6) == "error:" && ReadInt(line.substr(6), message.Code)) {
    message.Kind = TGrblMessageKind::Error;
  } else if (line.substr(0, 6) == "ALARM:" && ReadInt(line.substr(6), message.Code)) {
    message.Kind = TGrblMessageKind::Alarm;
  } else if (line.size() >= 2 && line.front() == '<' && line.back() == '>') {
    // A bracketed line whose first field is no known state stays Other, with its full text.
    if (ReadStatus(line.substr(1, line.size() - 2), message.Status)) message.Kind = TGrblMessageKind::Status;
  } else if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
    message.Kind = TGrblMessageKind::Feedback;
    message.Text = std::string(line.substr(1, line.size() - 2));
  } else if (line.size() >= 3 && line.front() == '$' && line.find('=') != std::string_view::npos) {
    message.Kind = TGrblMessageKind::Setting;
  } else if (auto version = GrblWelcomeVersion(line)) {
    message.Kind = TGrblMessageKind::Welcome;
    message.Text = *version;
  }
  return message;
}

std::string GrblErrorMeaning(int code) {
  // Code 1 reads entry 0. Codes of 0 or below, codes past the table, and codes with an empty entry
  // all get the unlisted text with the code.
  if (code >= 1 && code <= static_cast<int>(ErrorMeanings.size()) && !ErrorMeanings[code - 1].empty())
    return std::string(ErrorMeanings[code - 1]);
  return "An error GRBL 1.1 does not list (code " + std::to_string(code) + ").";
}

std::string GrblAlarmMeaning(int code) {
  // Uses the same indexing as the errors; this table has no empty entries.
  if (code >= 1 && code <= static_cast<int>(AlarmMeanings.size())) return std::string(AlarmMeanings[code - 1]);
  return "An alarm GRBL 1.1 does not list (code " + std::to_string(code) + ").";
}

}  // namespace vorlan
