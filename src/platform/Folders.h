#pragma once
// Where the program finds its files:
// - the user data folder holds "vorlan.ini", the post-processor definitions ("pst/") and the tool
//   libraries ("tools/"): $VORLAN_USER_PATH when set, else $XDG_DATA_HOME/vorlan, else
//   ~/.local/share/vorlan;
// - the program folder holds what ships with the program ("languages/", the fonts, the "pst/"
//   templates, "Library.blk", the tracer "qztr"): the folder of the running executable in a build tree,
//   <prefix>/share/vorlan when installed, or $VORLAN_PROGRAM_PATH when set;
// - the temporary folder, private to the user, where the tracer's files go.

#include <stdexcept>
#include <string>

namespace vorlan {

// Raised when a folder cannot be found, created or trusted.
class EFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string UserFolder();
std::string ConfigFileName(const std::string& userFolder);  // userFolder + "/vorlan.ini"
// Creates the user folder with its "pst" and "tools" folders when they are missing. Raises EFolderError.
void EnsureUserFolder(const std::string& userFolder);
// Gives the user a copy of what the program ships for a folder of the user data (the default tool
// library in "tools"): every file of programFolder/folder that userFolder/folder lacks is copied there.
// A file the user already has is never touched, whatever it holds, and a copy that fails half-way
// leaves nothing behind. Raises EFolderError when the folder cannot be created or a copy fails.
void InstallShippedFiles(const std::string& programFolder, const std::string& userFolder, const std::string& folder);

std::string ProgramFolder();

// The private temporary folder: $XDG_RUNTIME_DIR/vorlan when that folder is set, else
// /tmp/vorlan-<uid>. It is created with mode 0700; an existing one is used only when it is a real folder
// (not a link) owned by the user and closed to everyone else, since a folder that another user can
// write would let that user replace the files the program runs the tracer on. Raises EFolderError.
std::string TempFolder();
// The same checks on a folder given by the caller (the tests use their own).
std::string PrivateFolder(const std::string& path);

// A new folder with a name no one else has (prefix + random letters) inside parent, mode 0700, for the
// files of one job; the caller removes it. Raises EFolderError.
std::string CreateUniqueFolder(const std::string& parent, const std::string& prefix);

}  // namespace vorlan
