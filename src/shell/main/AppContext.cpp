#include "shell/main/AppContext.h"

#include "platform/Folders.h"
#include "platform/LanguageKeys.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"

namespace vorlan {

namespace {

std::unique_ptr<TAppConfig> ReadConfig(const std::string& fileName, std::string& error) {
  try {
    return std::make_unique<TAppConfig>(fileName);
  } catch (const EStreamError& e) {
    error = e.what();
    return std::make_unique<TAppConfig>(fileName, TIniFile());
  }
}

}  // namespace

TAppContext::TAppContext(TUserServices& services, std::string userFolder, std::string programFolder)
    : UserServices(services),
      UserPath(std::move(userFolder)),
      ProgramPath(std::move(programFolder)),
      Configuration(ReadConfig(ConfigFileName(UserPath), ReadError)),
      ToleranceScope(Configuration->ToleranceRefs()),
      FontScope(&FontRegistry) {
  Texts.Open(ProgramPath, Configuration->Language);
  // A first run gives the user the shipped tool library and post-processor definitions (never over the
  // user's own files). Without a writable user folder the tool page starts with an empty list and the
  // definitions are read from the program folder; the settings save at exit tells the user about it.
  for (const char* folder : {"tools", "pst"}) {
    try {
      InstallShippedFiles(ProgramPath, UserPath, folder);
    } catch (const EFolderError&) {
    }
  }
  FontRegistry.SetMessageSink([this](const std::string& message) {
    UserServices.MessageBox(message, "Vorlan", TMessageIcon::Error, TMessageButtons::Ok);
  });
  try {
    SingleLineFontList = RegisterProgramFonts(FontRegistry, ProgramPath);
  } catch (const std::exception& e) {
    UserServices.MessageBox(e.what(), "Vorlan", TMessageIcon::Error, TMessageButtons::Ok);
  }
  if (!ReadError.empty()) {
    UserServices.MessageBox(Message(LangKey::ConfigNotRead, "The settings could not be read; the defaults are used.") +
                                std::string(LanguageLineBreak) + ReadError,
                            Message(LangKey::WarningCaption, "Warning"), TMessageIcon::Warning, TMessageButtons::Ok);
  }
}

TAppContext::~TAppContext() = default;

bool TAppContext::SwitchLanguage(const std::string& name) {
  Configuration->Language = name;
  return Texts.Open(ProgramPath, name);
}

std::string TAppContext::Message(LangKey key, const char* fallback) const {
  auto text = Texts.LangString(key);
  return text.empty() ? std::string(fallback) : text;
}

bool TAppContext::SaveConfig() {
  try {
    EnsureUserFolder(UserPath);
    Configuration->Save();
    return true;
  } catch (const std::exception& e) {
    UserServices.MessageBox(Message(LangKey::ConfigNotSaved, "The settings could not be saved.") +
                                std::string(LanguageLineBreak) + e.what(),
                            Message(LangKey::WarningCaption, "Warning"), TMessageIcon::Warning, TMessageButtons::Ok);
    return false;
  }
}

}  // namespace vorlan
