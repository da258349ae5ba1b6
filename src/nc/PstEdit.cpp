/*
 * Edits a post-processor definition as INI sections and keys for an editor. Open loads the
 * definition along with two INI files of key descriptions, the user's and the shipped one. Tabs
 * and Rows supply what the editor shows, and StoreSection writes edited rows back, setting Changed
 * only when the file text really differs. Save and SaveAs write the file and clear Changed. Test
 * posts a sample operation with the definition as it stands on disk under PstFileName, so unsaved
 * edits are not included, and returns the program text.
 */
#include "nc/PstEdit.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <memory>

#include "geometry/ACurva.h"
#include "machining/CurvaNci.h"
#include "machining/OpManager.h"
#include "nc/ScriveGCode.h"
#include "platform/AppConfig.h"
#include "platform/Folders.h"
#include "platform/Stream.h"

namespace vorlan {

namespace fs = std::filesystem;

namespace {

bool SameText(std::string_view a, std::string_view b) {
  // Compares byte by byte through tolower, ignoring case.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsLineNumber(std::string_view key) {
  int number = 0;
  // "3" is a line number; "0", "-1", "3a" and an empty key are not, because the whole key must
  // parse and be positive.
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  return error == std::errc() && end == key.data() + key.size() && number > 0;
}

TIniFile LoadOrEmpty(const std::string& fileName) {
  std::error_code ec;
  // No name, or a path that is not a regular file, gives an empty INI rather than an error.
  if (fileName.empty() || !fs::is_regular_file(fileName, ec)) return {};
  return TIniFile::LoadFromFile(fileName);
}

// The sample: a tool numbered 1 at 1000 rpm, feed 50 and plunge 25, above at 2 and down to -1, along
// (0,0), (0,5) and a counter-clockwise arc to (5,10) about (5,5); drilled with the simple cycle.
std::unique_ptr<TOpManagerField> SampleOperation(bool cycle) {
  auto op = std::make_unique<TOpManagerField>(cycle ? OpKind::Drill : OpKind::Contour);
  TParametriOperazione& p = op->Params;
  p.ZRapid = 2;
  p.DepthTotal = -1;
  p.Tool.ToolNumber = 1;
  p.Tool.SpindleSpeed = 1000;
  p.Tool.FeedRate = 50;
  p.Tool.PlungeRate = 25;
  auto curve = std::make_unique<TCurvaNci>();
  AddVertex(*curve, StraightVertex({0, 0}));
  AddVertex(*curve, StraightVertex({0, 5}));
  AddVertex(*curve, ArcVertex(VertexKind::ArcCCW, {5, 10}, {5, 5}));
  curve->Z = -1;
  // The cycle code makes the sample a hole posted through the simple drilling cycle's templates
  // instead of a contour.
  if (cycle) curve->CycleCode = NcCycle::SimpleDrilling;
  op->NcCurves.Add(std::move(curve));
  return op;
}

}  // namespace

void TPstEdit::Open(const std::string& fileName, const std::string& commentsFile, const std::string& shippedComments) {
  // All three files are read before any member changes, so a load that throws leaves the editor as
  // it was.
  TIniFile file = LoadOrEmpty(fileName);
  TIniFile comments = LoadOrEmpty(commentsFile);
  TIniFile shipped;
  // The shipped descriptions only help: a copy that cannot be read gives none.
  if (!shippedComments.empty() && shippedComments != commentsFile) {
    try {
      shipped = LoadOrEmpty(shippedComments);
    } catch (const std::exception&) {
    }
  }
  PstFileName = fileName;
  PstFile = std::move(file);
  PstComments = std::move(comments);
  ShippedComments = std::move(shipped);
  Changed = false;
}

bool TPstEdit::IsTemplateSection(std::string_view section) {
  return std::any_of(std::begin(TemplateSectionNames), std::end(TemplateSectionNames),
                     [&](const char* name) { return SameText(name, section); });
}

bool TPstEdit::TestsCycle(std::string_view section) {
  // The match is case-sensitive: "Cycle_1" contains "Cycle", "cycle_1" does not.
  return std::string_view(section).find("Cycle") != std::string_view::npos;
}

std::vector<std::string> TPstEdit::Tabs() const {
  std::vector<std::string> tabs = PstFile.Sections();
  // Template sections the file lacks are added after the existing ones, in TemplateSectionNames
  // order, so the editor can create them.
  for (const char* name : TemplateSectionNames)
    if (!PstFile.SectionExists(name)) tabs.emplace_back(name);
  return tabs;
}

std::vector<TPstRow> TPstEdit::Rows(std::string_view section) const {
  std::vector<TPstRow> rows;
  for (const std::string& key : PstFile.Keys(section)) rows.push_back({key, PstFile.ReadString(section, key, "")});
  // An empty or missing section shows three blank rows; in template sections they are keyed 1 to 3
  // so they can be filled in as lines.
  if (rows.empty()) {
    const bool numbered = IsTemplateSection(section);
    for (int i = 1; i <= 3; ++i) rows.push_back({numbered ? std::to_string(i) : std::string(), ""});
  }
  return rows;
}

void TPstEdit::StoreSection(std::string_view section, const std::vector<TPstRow>& rows) {
  // A copy of the whole file, compared as text afterwards to decide Changed.
  const TIniFile before = PstFile;
  if (IsTemplateSection(section)) {
    // The rows are the lines: every numbered line goes, then the rows come back as 1, 2, ...
    for (const std::string& key : PstFile.Keys(section))
      if (IsLineNumber(key)) PstFile.DeleteKey(section, key);
    for (std::size_t i = 0; i < rows.size(); ++i) PstFile.WriteString(section, std::to_string(i + 1), rows[i].Value);
  } else {
    // Rows with no key are dropped, and keys absent from the rows are kept rather than deleted.
    for (const TPstRow& row : rows)
      if (!row.Key.empty()) PstFile.WriteString(section, row.Key, row.Value);
  }
  // Changed is only ever set here, never cleared.
  if (PstFile.ToString() != before.ToString()) Changed = true;
}

std::string TPstEdit::Description(std::string_view section) const {
  std::string text(section);
  text += '\n';
  std::vector<std::pair<std::string, std::string>> lines;
  auto has = [&lines](const std::string& key) {
    for (const auto& line : lines)
      if (SameText(line.first, key)) return true;
    return false;
  };
  // The user's descriptions come first; the shipped file only adds keys not already present,
  // compared without case.
  for (const TIniFile* comments : {&PstComments, &ShippedComments})
    for (const std::string& key : comments->Keys(section))
      if (!has(key)) lines.emplace_back(key, comments->ReadString(section, key, ""));
  // A description of the section that only the shipped file gives still comes first.
  if (PstComments.Keys(section).empty() || !SameText(PstComments.Keys(section).front(), "Desc")) {
    const auto desc =
        std::find_if(lines.begin(), lines.end(), [](const auto& line) { return SameText(line.first, "Desc"); });
    // rotate moves the shipped Desc to the front and keeps the other lines in order; this happens
    // only when the user's file has no Desc of its own.
    if (desc != lines.end() && !PstComments.Find(section, "Desc")) std::rotate(lines.begin(), desc, desc + 1);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A Desc at the front becomes a paragraph followed by a blank line; any other line prints as
    // key=value.
    if (i == 0 && SameText(lines[i].first, "Desc"))
      text += lines[i].second + "\n\n";
    else
      text += lines[i].first + "=" + lines[i].second + "\n";
  }
  return text;
}

void TPstEdit::Save() {
  PstFile.SaveToFile(PstFileName);
  // Changed is cleared only after SaveToFile returns, so a failed save leaves it set.
  Changed = false;
}

void TPstEdit::SaveAs(const std::string& fileName) {
  PstFile.SaveToFile(fileName);
  // The name changes only once the save has succeeded.
  PstFileName = fileName;
  Changed = false;
}

std::string TPstEdit::Test(bool cycle, const TAppConfig& config) const {
  TScriveGCode writer;
  writer.UseSettings(config);
  try {
    writer.LoadPostFile(PstFileName, config.SystemTol);
  } catch (const EPostProcessorError& e) {
    throw EPstTestError(e.what());
  }
  TGestioneID ids;
  TOpManager operations(ids);
  operations.AddOperation(SampleOperation(cycle));

  std::string folder;
  try {
    // A folder of its own per test, so concurrent tests cannot share an output file.
    folder = CreateUniqueFolder(TempFolder(), "psttest-");
  } catch (const EFolderError& e) {
    throw EPstTestError(e.what());
  }
  std::string text;
  std::string failure;
  try {
    writer.SetOutputFile((fs::path(folder) / ("test." + writer.Definition().FileExtension)).string());
    // Any other result leaves text empty, and the caller receives an empty program.
    if (writer.PostList(operations) == TPostResult::Written) {
      writer.SaveProgram(writer.OutputFile());
      text = ReadWholeFile(writer.OutputFile());
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  std::error_code ec;
  // The folder goes whether posting worked or not, before a failure is raised again as
  // EPstTestError; a failed removal is ignored.
  fs::remove_all(folder, ec);
  if (!failure.empty()) throw EPstTestError(failure);
  return text;
}

}  // namespace vorlan
