/*
 * Works out the folders the program reads and writes from environment variables, the XDG rules and
 * /proc/self/exe, and raises EFolderError with a message meant for the user whenever a folder
 * cannot be found, made or used. UserFolder and ProgramFolder only compute paths. EnsureUserFolder
 * and InstallShippedFiles then create the user folder tree and copy shipped files into it without
 * overwriting anything. TempFolder picks a base path and leaves the creation and ownership checks
 * to PrivateFolder. CreateUniqueFolder makes a fresh 0700 folder inside a parent the caller gives.
 */
#include "platform/Folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace vorlan {

namespace fs = std::filesystem;

namespace {

// An unset variable and one set to the empty string both come back empty, so every caller treats
// an empty variable as not set.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

std::string UserFolder() {
  // The environment variable takes the place the registry value had: an administrator or a test points
  // the program at another folder with it.
  if (auto path = Environment("VORLAN_USER_PATH"); !path.empty()) return path;
  // XDG: a relative XDG_DATA_HOME is invalid and must be ignored.
  if (auto data = Environment("XDG_DATA_HOME"); !data.empty() && fs::path(data).is_absolute())
    return (fs::path(data) / "vorlan").string();
  // HOME is used only when both earlier choices give nothing; for example HOME=/home/a yields
  // /home/a/.local/share/vorlan.
  auto home = Environment("HOME");
  if (home.empty()) throw EFolderError("the user data folder is unknown: neither VORLAN_USER_PATH nor HOME is set");
  return (fs::path(home) / ".local" / "share" / "vorlan").string();
}

std::string ConfigFileName(const std::string& userFolder) {
  return (fs::path(userFolder) / "vorlan.ini").string();
}

void EnsureUserFolder(const std::string& userFolder) {
  // The empty name stands for the user folder itself. create_directories also makes missing
  // parents and reports no error for a folder that already exists, so this can run on every start.
  for (const char* sub : {"", "pst", "tools"}) {
    std::error_code ec;
    const fs::path folder = *sub ? fs::path(userFolder) / sub : fs::path(userFolder);
    fs::create_directories(folder, ec);
    if (ec) throw EFolderError("cannot create the folder " + folder.string() + ": " + ec.message());
  }
}

void InstallShippedFiles(const std::string& programFolder, const std::string& userFolder, const std::string& folder) {
  const fs::path source = fs::path(programFolder) / folder;
  const fs::path target = fs::path(userFolder) / folder;
  std::error_code ec;
  // A program folder without this subfolder ships nothing for it, and the target is then not
  // created; an error while checking also counts as no folder.
  if (!fs::is_directory(source, ec)) return;
  fs::create_directories(target, ec);
  if (ec) throw EFolderError("cannot create the folder " + target.string() + ": " + ec.message());
  // All names are collected before any copy, so a folder that cannot be read raises one error
  // before anything is written; subfolders are skipped.
  std::vector<fs::path> shipped;
  try {
    for (const fs::directory_entry& entry : fs::directory_iterator(source))
      if (entry.is_regular_file()) shipped.push_back(entry.path());
  } catch (const fs::filesystem_error& e) {
    throw EFolderError("cannot read the folder " + source.string() + ": " + e.code().message());
  }
  for (const fs::path& file : shipped) {
    const fs::path destination = target / file.filename();
    // symlink_status does not follow links, so even a dangling link at the destination counts as a
    // file the user has and is left alone.
    if (fs::exists(fs::symlink_status(destination, ec))) continue;
    // Copied under a temporary name and then linked to its own name, which fails rather than replace a
    // file that appeared meanwhile; the user never sees half a file.
    const fs::path temporary = target / (".install-" + file.filename().string());
    // A temporary left by an earlier interrupted run is removed first, because copy_file without
    // options fails when its target exists.
    fs::remove(temporary, ec);
    std::string failure;
    if (!fs::copy_file(file, temporary, ec))
      failure = ec.message();
    else if (::link(temporary.c_str(), destination.c_str()) != 0 && errno != EEXIST)
      failure = std::strerror(errno);
    fs::remove(temporary, ec);
    if (!failure.empty())
      throw EFolderError("cannot copy " + file.string() + " to " + destination.string() + ": " + failure);
  }
}

std::string ProgramFolder() {
  if (auto path = Environment("VORLAN_PROGRAM_PATH"); !path.empty()) return path;
  std::error_code ec;
  // On Linux this link names the running executable; for /opt/v/bin/prog the folder is /opt/v/bin
  // and the installed data folder tried next is /opt/v/share/vorlan.
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw EFolderError("cannot find the program's own folder: " + ec.message());
  const fs::path folder = executable.parent_path();
  // A build tree has the data beside the programs; an installation keeps it in share/vorlan.
  if (fs::is_directory(folder / "languages", ec)) return folder.string();
  const fs::path installed = folder.parent_path() / "share" / "vorlan";
  if (fs::is_directory(installed, ec)) return installed.string();
  // When neither place holds the data, the executable's folder is returned without any further
  // check.
  return folder.string();
}

std::string PrivateFolder(const std::string& path) {
  // EEXIST is accepted so an existing folder can be reused; the checks below decide whether it may
  // be.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    throw EFolderError("cannot create the temporary folder " + path + ": " + std::strerror(errno));
  struct stat info {};
  // lstat rather than stat, so a symbolic link at the path is seen as a link and refused by the
  // S_ISDIR test instead of being followed.
  if (::lstat(path.c_str(), &info) != 0)
    throw EFolderError("cannot examine the temporary folder " + path + ": " + std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) throw EFolderError("the temporary folder " + path + " is not a folder");
  if (info.st_uid != ::geteuid()) throw EFolderError("the temporary folder " + path + " belongs to another user");
  // 077 keeps only the group and other bits; mode 0755 leaves 055 and is refused, while 0700
  // leaves 0.
  if ((info.st_mode & 077) != 0)
    throw EFolderError("the temporary folder " + path + " is open to other users; it must have mode 0700");
  return path;
}

std::string CreateUniqueFolder(const std::string& parent, const std::string& prefix) {
  // With parent /tmp/x and prefix "job-" the pattern is /tmp/x/job-XXXXXX. mkdtemp replaces the
  // six X in the string itself, which is why the buffer is handed over writable and then returned.
  std::string pattern = (fs::path(parent) / (prefix + "XXXXXX")).string();
  // mkdtemp makes the folder with mode 0700 and fails rather than take one that exists.
  if (!::mkdtemp(pattern.data()))
    throw EFolderError("cannot create a folder in " + parent + ": " + std::strerror(errno));
  return pattern;
}

std::string TempFolder() {
  // A relative value is ignored, and so is one naming no folder. The fallback carries the
  // effective uid, so users sharing /tmp get different folders.
  if (auto runtime = Environment("XDG_RUNTIME_DIR"); !runtime.empty() && fs::path(runtime).is_absolute()) {
    std::error_code ec;
    if (fs::is_directory(runtime, ec)) return PrivateFolder((fs::path(runtime) / "vorlan").string());
  }
  return PrivateFolder("/tmp/vorlan-" + std::to_string(::geteuid()));
}

}  // namespace vorlan
