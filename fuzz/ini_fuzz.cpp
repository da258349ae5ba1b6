// Fuzz target: any bytes as an INI file (the configuration, language files, post-processor
// definitions). Parsing never fails; every key it finds must read back with the same value after the
// file is written out and parsed again, and every value must go through the number readers.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/IniFile.h"

namespace {

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "ini_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlan;
  const TIniFile ini = TIniFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const TIniFile again = TIniFile::Parse(ini.ToString());
  for (const auto& section : ini.Sections()) {
    if (!again.SectionExists(section)) Fault("a section is lost when the file is written");
    for (const auto& key : ini.Keys(section)) {
      if (ini.Find(section, key) != again.Find(section, key)) Fault("a value changes when the file is written");
      ini.ReadInteger(section, key, 0);
      ini.ReadFloat(section, key, 0);
      ini.ReadBool(section, key, false);
    }
  }
  if (again.ToString() != TIniFile::Parse(again.ToString()).ToString()) Fault("writing the file is not stable");
  // Writing keys and sections on top of what was read must keep the file readable.
  TIniFile edited = ini;
  for (const auto& section : ini.Sections()) {
    for (const auto& key : ini.Keys(section)) edited.WriteString(section, key, "1.5");
    edited.WriteFloat(section, "Added", 0.25);
  }
  const TIniFile reread = TIniFile::Parse(edited.ToString());
  for (const auto& section : ini.Sections())
    if (reread.ReadFloat(section, "Added", 0) != 0.25) Fault("a key written into a section is lost");
  return 0;
}
