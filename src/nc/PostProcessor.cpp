/*
 * Reads a post-processor definition from an INI file into a TPostProcessor, and lists, names and
 * orders the definition files of a data folder. ReadDefinition fills a copy of the object through
 * TDefinitionReader, which gives each key its default when the key is missing or empty and raises
 * EPostProcessorError naming the file, section, key and value when a value is not of its kind.
 * Only when every key has been read does the copy replace the object. ResetDefinition reads an
 * empty INI, so the defaults written in ReadDefinition are the whole default definition.
 * LoadPostFile checks the path before loading, and the listing helpers work with names without the
 * ".pst" extension, which PostFileName adds back.
 */
#include "nc/PostProcessor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/IniFile.h"
#include "platform/Stream.h"

namespace vorlan {

namespace fs = std::filesystem;

namespace {

// Dereferences without a check: it is only reached with the literal defaults of this file ("1.3",
// "1.1", "1.0"), all of which parse.
TNumberFormat Format(std::string_view text) {
  return *ParseNumberFormat(text);
}

// Only A to Z change, so the result does not depend on the C locale and bytes above 127 stay as
// they are.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

// Reads the keys of one file, raising on the first value that is not of its kind.
class TDefinitionReader {
 public:
  TDefinitionReader(const TIniFile& ini, const std::string& fileName) : Ini(ini), FileName(fileName) {}

  // Unlike the other readers it checks nothing: whatever ReadString gives is used as the text.
  std::string Text(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    return Ini.ReadString(section, key, defaultValue);
  }

  // A missing or empty value takes the default, as it always did.
  std::int64_t Integer(std::string_view section, std::string_view key, std::int64_t defaultValue, std::int64_t min,
                       std::int64_t max) const {
    // Find tells a missing key from a present one, so "Key=" and no key both give the default. A
    // bad value raises, e.g. MaxLineLength=200000 fails as outside 0 to 100000.
    const auto value = Ini.Find(section, key);
    if (!value || value->empty()) return defaultValue;
    const auto number = ParseInteger(*value);
    if (!number) Fail(section, key, *value, "is not a whole number");
    if (*number < min || *number > max)
      Fail(section, key, *value, "is outside " + std::to_string(min) + " to " + std::to_string(max));
    return *number;
  }

  // The bounds are exactly those of int32, so the cast never truncates.
  std::int32_t Int32(std::string_view section, std::string_view key, std::int32_t defaultValue) const {
    return static_cast<std::int32_t>(Integer(section, key, defaultValue, std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max()));
  }

  // Words are matched without regard to case; otherwise any whole number counts, nonzero as true:
  // "2" gives true, "maybe" raises.
  bool Flag(std::string_view section, std::string_view key, bool defaultValue) const {
    const auto value = Ini.Find(section, key);
    if (!value || value->empty()) return defaultValue;
    const std::string lower = Lower(*value);
    if (lower == "true" || lower == "yes") return true;
    if (lower == "false" || lower == "no") return false;
    const auto number = ParseInteger(*value);
    if (!number) Fail(section, key, *value, "is not 0 or 1");
    return *number != 0;
  }

  // No range is checked: any number ParseFloat accepts is kept.
  double Real(std::string_view section, std::string_view key, double defaultValue) const {
    const auto value = Ini.Find(section, key);
    if (!value || value->empty()) return defaultValue;
    const auto number = ParseFloat(*value);
    if (!number) Fail(section, key, *value, "is not a number");
    return *number;
  }

  // A bad value in the file raises; only the default goes through Format, which does not check.
  TNumberFormat NumberFormat(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    const auto value = Ini.Find(section, key);
    if (!value || value->empty()) return Format(defaultValue);
    const auto format = ParseNumberFormat(*value);
    if (!format)
      Fail(section, key, *value,
           "is not a number format: write the width and the precision, such as 1.3 for three decimals");
    return *format;
  }

  // Keys "1" to count; with stopAtGap the list ends at the first missing or empty key.
  std::vector<std::string> Lines(std::string_view section, int count, bool stopAtGap) const {
    std::vector<std::string> lines;
    // Keys above count are never read. With keys 1, 2 and 4 set, stopAtGap gives the lines of 1
    // and 2, and without it those of 1, 2 and 4.
    for (int i = 1; i <= count; ++i) {
      const auto value = Ini.Find(section, std::to_string(i));
      if (!value || value->empty()) {
        if (stopAtGap) break;
        continue;
      }
      lines.push_back(*value);
    }
    return lines;
  }

  // A template from this holds zero or one line, never an empty string.
  std::vector<std::string> SingleLine(std::string_view section, std::string_view key) const {
    const std::string value = Text(section, key, "");
    if (value.empty()) return {};
    return {value};
  }

  // The message reads as, for example, "mill.pst: [X Axis] Scale=abc is not a number".
  [[noreturn]] void Fail(std::string_view section, std::string_view key, std::string_view value,
                         const std::string& what) const {
    throw EPostProcessorError(FileName + ": [" + std::string(section) + "] " + std::string(key) + "=" +
                              std::string(value) + " " + what);
  }

 private:
  // References: the reader must not outlive the INI and the name it was built from, as in
  // ReadDefinition where both outlive it.
  const TIniFile& Ini;
  const std::string& FileName;
};

// The match is exact and case-sensitive: "iso" or an empty text gives Other.
std::uint8_t DialectOf(const std::string& text) {
  if (text == "ISO") return PostDialect::Iso;
  if (text == "HEI") return PostDialect::Heidenhain;
  if (text == "XIL") return PostDialect::Xil;
  if (text == "SBO") return PostDialect::ShopBot;
  return PostDialect::Other;
}

}  // namespace

// The defaults come from the same ReadDefinition a file goes through, so they are kept in one
// place.
TPostProcessor::TPostProcessor() {
  ResetDefinition();
}

// With no keys every value is its default; every default passes its own check, and each scale of 1
// leaves ScaleActive false even at tolerance 0.
void TPostProcessor::ResetDefinition() {
  ReadDefinition(TIniFile(), "", 0);
}

void TPostProcessor::ReadDefinition(const TIniFile& ini, const std::string& fileName, double systemTol) {
  // Everything is read into a copy first: a definition that fails half-way is not used at all.
  TPostProcessor d(*this);
  // d holds everything read so far: any Fail below leaves *this untouched.
  const TDefinitionReader r(ini, fileName);

  d.OutputSeq = r.Flag("Block Numbering", "OutputSeq", false);
  d.SeqPrefix = r.Text("Block Numbering", "Pref", "N");
  d.SeqStart = r.Int32("Block Numbering", "SeqStart", 1);
  d.SeqInc = r.Int32("Block Numbering", "SeqInc", 1);
  d.SeqMax = r.Int32("Block Numbering", "SeqMax", 999999);

  d.XPrefix = r.Text("X Axis", "Pref", "X");
  d.XFormat = r.NumberFormat("X Axis", "Format", "1.3");
  d.XScale = r.Real("X Axis", "Scale", 1.0);
  d.YPrefix = r.Text("Y Axis", "Pref", "Y");
  d.YFormat = r.NumberFormat("Y Axis", "Format", "1.3");
  d.YScale = r.Real("Y Axis", "Scale", 1.0);
  d.ZPrefix = r.Text("Z Axis", "Pref", "Z");
  d.ZFormat = r.NumberFormat("Z Axis", "Format", "1.3");
  d.ZScale = r.Real("Z Axis", "Scale", 1.0);
  d.RotaryPrefix = r.Text("Rotary Axis", "Pref", "C");
  d.RotaryFormat = r.NumberFormat("Rotary Axis", "Format", "1.3");

  d.IPref = r.Text("ArcDef", "IPref", "I");
  d.JPref = r.Text("ArcDef", "JPref", "J");
  d.RPref = r.Text("ArcDef", "RPref", "R");
  d.ArcFormat = r.NumberFormat("ArcDef", "Format", "1.3");
  d.XYModal = r.Flag("ArcDef", "XYModal", true);
  // Any other value would write arcs without a centre or with a centre at the origin.
  d.ArcOutput = static_cast<std::int32_t>(r.Integer("ArcDef", "ArcOutput", ArcOutputMode::CentreWords,
                                                    ArcOutputMode::CentreWords, ArcOutputMode::SignedRadius));
  // A value outside Absolute to AbsoluteToStart raises rather than being clamped.
  d.ArcCenter = static_cast<std::int32_t>(r.Integer("ArcDef", "ArcCenter", ArcCentreMode::Absolute,
                                                    ArcCentreMode::Absolute, ArcCentreMode::AbsoluteToStart));

  d.ToolPrefix = r.Text("Tool", "Pref", "T");
  d.ToolFormat = r.NumberFormat("Tool", "Format", "1.1");
  d.Tofflen = r.Text("Tool", "Tofflen", "H");

  d.FeedPrefix = r.Text("Feed", "Pref", "F");
  d.FeedFormat = r.NumberFormat("Feed", "Format", "1.0");
  d.RapidWord = r.Text("Feed", "Rapid", "");
  d.RapidFeedrate = r.Real("Feed", "RapidFeedrate", 2000);
  // Derived, not read: an empty or missing Rapid key means the definition has no rapid word.
  d.HasRapidWord = !d.RapidWord.empty();

  d.SpindleCW = r.Text("MCode", "SpindleCW", "M3");
  d.SpindleCCW = r.Text("MCode", "SpindleCCW", "M4");
  d.SpindleOff = r.Text("MCode", "SpindleOff", "M5");
  d.CoolantOn = r.Text("MCode", "CoolantOn", "M8");
  d.CoolantOff = r.Text("MCode", "CoolantOff", "M9");
  d.SpindleCWCoolOn = r.Text("MCode", "SpindleCWCoolOn", "M13");
  d.SpindleCCWCoolOn = r.Text("MCode", "SpindleCCWCoolOn", "M14");

  // The order is rapid, linear, clockwise arc, anticlockwise arc.
  d.MotionCodes = {r.Text("GCode", "Rapid", "G0"), r.Text("GCode", "Linear", "G1"),
                   r.Text("GCode", "Circular_CW", "G2"), r.Text("GCode", "Circular_CCW", "G3")};
  d.XILSuffixCW = r.Text("GCode", "XILSuffix_CW", "");
  d.XILSuffixCCW = r.Text("GCode", "XILSuffix_CCW", "");
  d.SBOXYPref = r.Text("ShopBot", "SBO_XYPref", "");
  d.SBOXYZPref = r.Text("ShopBot", "SBO_XYZPref", "");

  d.XYZModal = r.Flag("Default", "XYZModal", false);
  // GModal is the default of G0Modal, G1Modal and G2-G3Modal, and G2-G3Modal that of both arc
  // flags: GModal=1 with G0Modal=0 leaves only rapids non-modal.
  const bool gModal = r.Flag("Default", "GModal", false);
  const bool arcsModal = r.Flag("Default", "G2-G3Modal", gModal);
  d.ModalFlags = {r.Flag("Default", "G0Modal", gModal), r.Flag("Default", "G1Modal", gModal), arcsModal, arcsModal};
  d.FModal = r.Flag("Default", "FModal", true);
  d.DelZero = r.Flag("Default", "DelZero", false);
  d.IncrementalMode = r.Flag("Default", "Incremental_mode", false);
  d.OmitZ = r.Flag("Default", "Omit_Z", false);
  d.LpjPost = r.Flag("Default", "LPJ_Post", false);
  // Spaces=1 puts one blank between words; 0 puts none.
  d.Separator = r.Flag("Default", "Spaces", true) ? " " : "";
  const std::string extension = r.Text("Default", "File_extension", "NC");
  // The extension becomes part of a file name next to the project: a folder or a path in it would put
  // the program somewhere else.
  if (extension.empty() || extension == "." || extension == ".." ||
      extension.find_first_of("/\\") != std::string::npos ||
      std::any_of(extension.begin(), extension.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
    r.Fail("Default", "File_extension", extension, "is not a plain file extension");
  // Stored in lower case: "NC" gives "nc".
  d.FileExtension = Lower(extension);
  d.StartComment = r.Text("Default", "StartComment", "(");
  d.EndComment = r.Text("Default", "EndComment", ")");
  d.DialectCode = DialectOf(r.Text("Default", "Dialect", "ISO"));

  // The post comment ends at its first gap; the templates below skip gaps.
  d.PostComment = r.Lines("Post Comment", MaxPostComments, true);
  d.StartOfFile = r.Lines("Start_of_file", MaxTemplateLines, false);
  d.ToolChange = r.Lines("Tool_change", MaxTemplateLines, false);
  d.EndOfFile = r.Lines("End_of_file", MaxTemplateLines, false);
  d.BeforeFirstFeedMove = r.Lines("BeforeFirstFeedMove", MaxTemplateLines, false);
  d.AfterFirstFeedMove = r.Lines("AfterFirstFeedMove", MaxTemplateLines, false);
  d.BeforeLastFeedMove = r.Lines("BeforeLastFeedMove", MaxTemplateLines, false);
  d.AfterLastFeedMove = r.Lines("AfterLastFeedMove", MaxTemplateLines, false);
  d.HasBeforeFirstFeedMove = !d.BeforeFirstFeedMove.empty();
  d.HasAfterFirstFeedMove = !d.AfterFirstFeedMove.empty();
  d.HasAfterLastFeedMove = !d.AfterLastFeedMove.empty();
  d.HasBeforeLastFeedMove = !d.BeforeLastFeedMove.empty();

  d.CycleFormat = r.NumberFormat("Cycle", "Format", "1.3");
  d.DepthPrefix = r.Text("Cycle", "DepthPrefix", "Z");
  d.RefHeightPrefix = r.Text("Cycle", "Ref_heightPrefix", "R");
  d.PeckPrefix = r.Text("Cycle", "Peck_incrementPrefix", "Q");
  d.PitchPrefix = r.Text("Cycle", "PitchPrefix", "F");
  // Slots 1 to 3 hold the definitions, 4 to 6 the moves and 7 to 9 the cancels of cycles 1 to 3;
  // this loop never fills slot 0.
  for (int cycle = 1; cycle <= 3; ++cycle) {
    const std::string section = "Cycle_" + std::to_string(cycle);
    d.Exploded[static_cast<std::size_t>(cycle)] = r.Flag(section, "Exploded", true);
    d.CycleTemplates[static_cast<std::size_t>(cycle)] = r.SingleLine(section, "Cycle_def");
    d.CycleTemplates[static_cast<std::size_t>(cycle + 3)] = r.SingleLine(section, "Cycle_move");
    d.CycleTemplates[static_cast<std::size_t>(cycle + 6)] = r.SingleLine(section, "Cycle_cancel");
  }
  for (int cycle = 1; cycle <= 3; ++cycle)
    d.CycleRefused[static_cast<std::size_t>(cycle)] = r.Text("Cycle_" + std::to_string(cycle), "Refused", "");
  // 0 is the default and lowest allowed value; a larger value raises above 100000.
  d.MaxLineLength = static_cast<std::int32_t>(r.Integer("Default", "MaxLineLength", 0, 0, 100000));
  d.AsciiOnly = r.Flag("Default", "AsciiOnly", false);
  d.ReservedChars = r.Text("Default", "ReservedChars", "");
  // Negative powers raise; the upper bound only keeps the cast exact.
  d.PowerMax =
      static_cast<std::int32_t>(r.Integer("Laser", "PowerMax", 0, 0, std::numeric_limits<std::int32_t>::max()));
  d.LaserRapidOff = r.Flag("Laser", "RapidOff", false);
  // The reset is needed because d starts as a copy of the held definition: without it a focus of a
  // previous file would survive a file that has none.
  d.FocusZ.reset();
  // Set only when the key holds text, so a missing key means no focus height rather than a height
  // of 0.
  if (const auto focus = ini.Find("Laser", "FocusZ"); focus && !focus->empty()) d.FocusZ = r.Real("Laser", "FocusZ", 0);
  // A scale counts only beyond the tolerance: with systemTol 0.001, XScale 1.0005 leaves scaling
  // off and 1.01 turns it on.
  d.ScaleActive =
      std::fabs(d.XScale - 1) > systemTol || std::fabs(d.YScale - 1) > systemTol || std::fabs(d.ZScale - 1) > systemTol;

  *this = std::move(d);
}

bool TPostProcessor::LoadPostFile(const std::string& fileName, double systemTol) {
  std::error_code ec;
  // With the error_code overload a failing status does not throw; a status that cannot be known
  // counts as not existing below.
  const fs::file_status status = fs::status(fileName, ec);
  if (!fs::exists(status)) {
    // A missing file gives the defaults, unlike a failing one, which raises and keeps the
    // definition held.
    ResetDefinition();
    return false;
  }
  if (fs::is_directory(status)) throw EPostProcessorError(fileName + ": is a folder, not a post-processor file");
  TIniFile ini;
  // Load failures are rethrown with the file name in front, as EPostProcessorError like the
  // others.
  try {
    ini = TIniFile::LoadFromFile(fileName);
  } catch (const std::exception& e) {
    throw EPostProcessorError(fileName + ": " + e.what());
  }
  // Can still raise on a bad value; the held definition then stays.
  ReadDefinition(ini, fileName, systemTol);
  return true;
}

std::string PostFolder(const std::string& dataFolder) {
  return (fs::path(dataFolder) / "pst").string();
}

// For example "data" and "mill" give data/pst/mill.pst on the platform's separator.
std::string PostFileName(const std::string& dataFolder, const std::string& name) {
  return (fs::path(dataFolder) / "pst" / (name + ".pst")).string();
}

std::vector<std::string> ListPostNames(const std::string& postFolder) {
  std::vector<std::string> names;
  std::error_code ec;
  // An error opening or advancing ends the loop quietly, so a missing folder gives an empty list
  // and a failure part-way gives the names found so far.
  for (fs::directory_iterator it(postFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    // Exactly ".pst": the name is turned back into a file name with that extension.
    if (path.extension() != ".pst") continue;
    // A folder named "x.pst" is skipped, as is an entry whose type cannot be read.
    if (!it->is_regular_file(ec)) continue;
    names.push_back(path.stem().string());
  }
  // Sorted by byte value, so upper-case names come before lower-case ones.
  std::sort(names.begin(), names.end());
  return names;
}

// Folder and last extension go: "pst/mill.pst" gives "mill".
std::string PostNameOfFile(const std::string& fileName) {
  return fs::path(fileName).stem().string();
}

std::vector<std::string> OrderForChoice(std::vector<std::string> names) {
  // The position of name in SmallMachinePosts, or the length of that list for any other name, so
  // all unlisted names share the last rank.
  auto rank = [](const std::string& name) {
    int i = 0;
    for (const char* first : SmallMachinePosts) {
      if (name == first) return i;
      ++i;
    }
    return i;
  };
  // Listed names come first in the list's order, the rest after them alphabetically; equal names
  // keep their order.
  std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const int ra = rank(a), rb = rank(b);
    return ra != rb ? ra < rb : a < b;
  });
  return names;
}

}  // namespace vorlan
