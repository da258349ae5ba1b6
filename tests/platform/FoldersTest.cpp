/*
 * Checks the folder helpers: how the user folder is chosen from environment variables, creating it
 * with its subfolders, copying shipped files only where the user has none, the program folder, the
 * ownership and mode checks on the private folder, and the temporary folder. TEnvironment changes
 * variables for one case and puts them back when it is destroyed, so no case sees another case's
 * settings.
 */
#include "platform/Folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back afterwards.
class TEnvironment {
 public:
  // Puts every touched variable back, resetting one that existed before and removing one that did
  // not.
  ~TEnvironment() {
    for (const auto& [name, value] : Saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  void Set(const std::string& name, const char* value) {
    // Only the first Set of a name records the old value, so later Sets of the same name cannot
    // replace the original that the destructor restores.
    if (!Saved.count(name)) {
      const char* old = std::getenv(name.c_str());
      Saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name.c_str(), value, 1);
    else
      unsetenv(name.c_str());
  }

 private:
  // Maps each variable name to its value before its first Set. nullopt means the variable was not
  // set then.
  std::map<std::string, std::optional<std::string>> Saved;
};

TEST(Folders, TheUserFolderComesFromTheOverrideThenXdgThenHome) {
  // A null value unsets the variable. An empty override counts as no override, and a relative
  // XDG_DATA_HOME is skipped in favour of HOME's .local/share.
  const struct {
    const char* Override;
    const char* XdgDataHome;
    const char* Home;
    const char* Expected;
  } cases[] = {
      {"/srv/vorlan-user", "/data", "/home/ann", "/srv/vorlan-user"},
      {nullptr, "/data", "/home/ann", "/data/vorlan"},
      {"", "/data", "/home/ann", "/data/vorlan"},
      {nullptr, "relative/data", "/home/ann", "/home/ann/.local/share/vorlan"},  // invalid: ignored
      {nullptr, nullptr, "/home/ann", "/home/ann/.local/share/vorlan"},
  };
  // Each case gets its own TEnvironment, so all three variables are restored before the next case
  // sets them.
  for (const auto& c : cases) {
    TEnvironment env;
    env.Set("VORLAN_USER_PATH", c.Override);
    env.Set("XDG_DATA_HOME", c.XdgDataHome);
    env.Set("HOME", c.Home);
    EXPECT_EQ(UserFolder(), c.Expected);
    // The config file is vorlan.ini directly inside the chosen user folder.
    EXPECT_EQ(ConfigFileName(UserFolder()), std::string(c.Expected) + "/vorlan.ini");
  }
}

TEST(Folders, EnsureUserFolderCreatesItsSubfolders) {
  test::TTempDir dir;
  // The parents a and b do not exist yet, so EnsureUserFolder has to create every level.
  const auto user = dir.File("a/b/vorlan");
  EnsureUserFolder(user);
  EXPECT_TRUE(fs::is_directory(user + "/pst"));
  EXPECT_TRUE(fs::is_directory(user + "/tools"));
  EnsureUserFolder(user);  // again: nothing to do, no error
  std::ofstream(dir.File("file")) << "x";
  // A path that is an existing regular file cannot become the folder, so it raises EFolderError
  // instead.
  EXPECT_THROW(EnsureUserFolder(dir.File("file")), EFolderError);
}

TEST(Folders, ShippedFilesAreCopiedOnlyWhereTheUserHasNone) {
  test::TTempDir dir;
  const auto program = dir.File("program"), user = dir.File("user");
  fs::create_directories(program + "/tools");
  std::ofstream(program + "/tools/Tools_mm.tlb") << "shipped";
  std::ofstream(program + "/tools/Extra.tlb") << "extra";
  fs::create_directories(user + "/tools");
  std::ofstream(user + "/tools/Extra.tlb") << "mine";

  // Only Tools_mm.tlb has no user copy, so it is the only file copied. Extra.tlb keeps the user's
  // text.
  InstallShippedFiles(program, user, "tools");
  const auto text = [](const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(text(user + "/tools/Tools_mm.tlb"), "shipped");
  EXPECT_EQ(text(user + "/tools/Extra.tlb"), "mine");                        // never overwritten
  // Exactly two entries are left, the copied library and the user's own file, so no temporary file
  // from the copy remains.
  EXPECT_EQ(std::distance(fs::directory_iterator(user + "/tools"), {}), 2);  // nothing temporary left

  // A library the user changed stays changed at the next start; one the user deleted comes back.
  std::ofstream(user + "/tools/Tools_mm.tlb") << "edited";
  InstallShippedFiles(program, user, "tools");
  EXPECT_EQ(text(user + "/tools/Tools_mm.tlb"), "edited");
  fs::remove(user + "/tools/Tools_mm.tlb");
  InstallShippedFiles(program, user, "tools");
  EXPECT_EQ(text(user + "/tools/Tools_mm.tlb"), "shipped");
  // Nothing shipped for a folder: nothing to do.
  InstallShippedFiles(program, user, "pst");
  // No tools are shipped under pst, so the user's pst folder is not even created.
  EXPECT_FALSE(fs::exists(user + "/pst"));
  // A user folder that is a file cannot take the copies.
  std::ofstream(dir.File("plain")) << "x";
  EXPECT_THROW(InstallShippedFiles(program, dir.File("plain"), "tools"), EFolderError);
}

TEST(Folders, TheProgramFolderIsTheExecutablesFolderUnlessOverridden) {
  TEnvironment env;
  env.Set("VORLAN_PROGRAM_PATH", nullptr);
  // Without the override, the result is the folder of the running executable, read from the
  // /proc/self/exe link.
  EXPECT_EQ(ProgramFolder(), fs::read_symlink("/proc/self/exe").parent_path().string());
  env.Set("VORLAN_PROGRAM_PATH", "/opt/vorlan/share");
  EXPECT_EQ(ProgramFolder(), "/opt/vorlan/share");
}

TEST(Folders, ThePrivateFolderIsCreatedClosedAndRefusedWhenOthersCanReachIt) {
  test::TTempDir dir;
  const auto fresh = dir.File("fresh");
  EXPECT_EQ(PrivateFolder(fresh), fresh);
  struct stat info {};
  ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
  // A newly created private folder gets owner-only read, write and enter rights, mode 0700.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(PrivateFolder(fresh), fresh);  // the second time it is just checked

  const auto open = dir.File("open");
  fs::create_directory(open);
  // Mode 0755 lets group and others read and enter the folder, which is refused.
  fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  EXPECT_THROW(PrivateFolder(open), EFolderError);

  const auto link = dir.File("link");
  fs::create_directory_symlink(fresh, link);
  // A symbolic link is refused even when it points to a folder that passes the checks.
  EXPECT_THROW(PrivateFolder(link), EFolderError);

  const auto file = dir.File("file");
  std::ofstream(file) << "x";
  EXPECT_THROW(PrivateFolder(file), EFolderError);

  if (::geteuid() == 0) {  // only root can give a folder away
    const auto foreign = dir.File("foreign");
    fs::create_directory(foreign);
    fs::permissions(foreign, fs::perms::owner_all);
    // The folder's mode alone is private, so the refusal must come from the owner check.
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_THROW(PrivateFolder(foreign), EFolderError);
  }
}

TEST(Folders, TheTemporaryFolderLivesInTheRuntimeFolderWhenThereIsOne) {
  test::TTempDir dir;
  TEnvironment env;
  // The runtime folder is made owner-only before it is named in XDG_RUNTIME_DIR, and TempFolder
  // must create vorlan inside it.
  fs::permissions(dir.Path(), fs::perms::owner_all);
  env.Set("XDG_RUNTIME_DIR", dir.Path().c_str());
  EXPECT_EQ(TempFolder(), dir.File("vorlan"));
  EXPECT_TRUE(fs::is_directory(dir.File("vorlan")));
}

}  // namespace
}  // namespace vorlan
