#pragma once
// The program-wide objects of one run: the configuration (with the tolerance references pointed at it),
// the language file and the user services. main creates it and hands it to the main window; a test
// builds its own on a folder of its own.

#include <memory>
#include <string>
#include <vector>

#include "editing/Chains.h"
#include "editing/CleanUpCommands.h"
#include "editing/CommandTable.h"
#include "editing/Offset.h"
#include "editing/PointPatterns.h"
#include "editing/TextCommands.h"
#include "editing/Transforms.h"
#include "machining/OpManager.h"
#include "model/VectFont.h"
#include "platform/AppConfig.h"
#include "platform/Language.h"
#include "platform/LanguageKeys.h"
#include "platform/Tolerances.h"

namespace vorlan {

class TUserServices;

class TAppContext {
 public:
  // Reads the configuration from userFolder/vorlan.ini (the defaults when there is none; a file that
  // cannot be read is reported and the defaults are used without overwriting it) and loads the
  // configured language from programFolder/languages.
  TAppContext(TUserServices& services, std::string userFolder, std::string programFolder);
  ~TAppContext();
  TAppContext(const TAppContext&) = delete;
  TAppContext& operator=(const TAppContext&) = delete;

  TAppConfig& Config() { return *Configuration; }
  const TAppConfig& Config() const { return *Configuration; }
  TLanguage& Language() { return Texts; }
  const TLanguage& Language() const { return Texts; }
  TUserServices& Services() { return UserServices; }
  const std::string& UserFolder() const { return UserPath; }
  const std::string& ProgramFolder() const { return ProgramPath; }
  // The single-line fonts: RomanC.fnd as font 0 and the SFonts, installed for every text of the run.
  TVectFontRegistry& Fonts() { return FontRegistry; }
  // The SFonts as registered, in index order, for the single-line text panel.
  const std::vector<TSingleLineFontEntry>& SingleLineFonts() const { return SingleLineFontList; }

  // The interactive commands the window offers; a test may add rows before it builds the window.
  TCommandTable& Commands() { return CommandTable; }
  // The working chains and the chain ID counter of this run.
  TChainContext& Chains() { return ChainContext; }
  // The machining operations of the open project.
  TOpManager& Operations() { return OperationManager; }
  // The settings of the transform panels, shared by the four transform commands.
  TTransformSettings& Transforms() { return TransformSettings; }
  // The choices of the points-along page.
  TPointsAlongSettings& PointsAlong() { return PointsAlongSettings; }
  // The hooks of the text panels, through which the two text commands show them.
  TTextCommandHooks& TextCommands() { return TextHooks; }
  // The settings of the clean-up pages (explode report, target layer, small entities).
  TCleanUpSettings& CleanUp() { return CleanUpSettings; }
  // The offset panel's settings and the running offset command.
  TOffsetSettings& Offset() { return OffsetSettings; }

  // The steps the main window's start-up and shut-down went through, in order: what a test reads to see
  // that the window starts and closes in the right order.
  void Step(std::string name) { LifeSteps.push_back(std::move(name)); }
  const std::vector<std::string>& Steps() const { return LifeSteps; }

  // Releases the language file and loads the named one; returns whether it was found.
  bool SwitchLanguage(const std::string& name);

  // Writes the configuration into the user folder, creating it when needed. A failure is shown to the
  // user in one message box and gives false.
  bool SaveConfig();

 private:
  // The message of a language key with an English fallback: these boxes must say something even when
  // the language file is missing.
  std::string Message(LangKey key, const char* fallback) const;

  TUserServices& UserServices;
  std::string UserPath;
  std::string ProgramPath;
  std::string ReadError;  // why the configuration file could not be read, if it could not
  std::unique_ptr<TAppConfig> Configuration;
  TToleranceScope ToleranceScope;
  TLanguage Texts;
  TVectFontRegistry FontRegistry;
  std::vector<TSingleLineFontEntry> SingleLineFontList;
  TFontRegistryScope FontScope;
  TCommandTable CommandTable = TCommandTable::Standard();
  TChainContext ChainContext;
  TOpManager OperationManager{ChainContext.ChainIDCounter};
  TTransformSettings TransformSettings;
  TPointsAlongSettings PointsAlongSettings;
  TTextCommandHooks TextHooks;
  TCleanUpSettings CleanUpSettings;
  TOffsetSettings OffsetSettings;
  std::vector<std::string> LifeSteps;
};

}  // namespace vorlan
