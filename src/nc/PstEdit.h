#pragma once
// What the post-processor editor works on, without its window: the definition file held as an INI file
// in memory, the section descriptions of "PstComment.txt", the rows of one section as the grid shows
// them, writing a section's rows back, saving, and the test posting of a sample operation.
//
// The template sections (the start, tool change and end blocks and the four blocks around the first and
// last feed moves) are numbered lines "1" to "20"; every other section is shown by its key names.
// Writing a template section back replaces all its numbered lines, so a deleted row is gone from the
// file and from every program posted with it.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/IniFile.h"

namespace vorlan {

class TAppConfig;

// A test posting that could not be made (the definition is not valid, the program cannot be written).
class EPstTestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TPstRow {
  std::string Key;  // the key name; for a template section the line number ("1", "2", ...)
  std::string Value;
};

class TPstEdit {
 public:
  // Opens fileName (a missing file gives an empty definition) and the descriptions of commentsFile (a
  // missing one gives none). shippedComments, the descriptions the program ships, fill in what the
  // user's copy lacks: a copy made by an older version knows none of the keys added since. Raises
  // EStreamError when a file exists but cannot be read.
  void Open(const std::string& fileName, const std::string& commentsFile, const std::string& shippedComments = "");

  const std::string& FileName() const { return PstFileName; }
  const TIniFile& File() const { return PstFile; }

  // The tabs: every section of the file in file order, then each template section the file lacks.
  std::vector<std::string> Tabs() const;
  static bool IsTemplateSection(std::string_view section);
  // Sections of drilling cycles test with a drilling sample.
  static bool TestsCycle(std::string_view section);

  // The section's rows: its keys and values in file order (a template section's lines by number), or
  // three empty rows when the section has none.
  std::vector<TPstRow> Rows(std::string_view section) const;
  // Writes rows back into the section. A template section gets lines "1" to the row count and loses
  // every other numbered line it had; other sections get each row's key set to its value.
  void StoreSection(std::string_view section, const std::vector<TPstRow>& rows);

  // The memo text of a section: its name, then the description ("Desc") and an empty line, then each
  // other key of its comment section as "key=text"; the user's descriptions first, then the shipped
  // ones of keys the user's lack.
  std::string Description(std::string_view section) const;

  // Whether the file in memory holds changes that are not on disk.
  bool Unsaved() const { return Changed; }
  // Writes the file through a temporary file and a rename; EStreamError on failure.
  void Save();
  // Writes the definition to fileName and goes on editing that file.
  void SaveAs(const std::string& fileName);

  // Posts the sample operation (drilling when cycle is set, else a contour) with the definition as it
  // is saved on disk, into a private temporary folder that is removed afterwards, and returns the
  // program's text. Raises EPstTestError.
  std::string Test(bool cycle, const TAppConfig& config) const;

 private:
  std::string PstFileName;
  TIniFile PstFile;
  TIniFile PstComments;
  TIniFile ShippedComments;
  bool Changed = false;
};

}  // namespace vorlan
