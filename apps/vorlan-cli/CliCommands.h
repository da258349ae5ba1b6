#pragma once
// The sub-commands of vorlan-cli. Each one adds itself to the parser and, when chosen, sets the action
// that main runs after parsing.

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/DocumentFiles.h"
#include "model/VectFont.h"
#include "platform/AppConfig.h"
#include "platform/Folders.h"

namespace vorlan {
class TPostProcessor;
class TQZCmp2D;
enum class TFileKind;
}  // namespace vorlan

namespace vorlan::cli {

struct TCommands {
  std::function<int()> Action;
  int Run() const { return Action ? Action() : 0; }
};

void AddCommands(CLI::App& app, TCommands& commands);

// The program's single-line fonts for the texts of a drawing, for as long as a command runs.
class TCliFonts {
 public:
  TCliFonts() : Scope(&Registry) {
    Registry.SetMessageSink([](const std::string& m) { std::fprintf(stderr, "vorlan-cli: %s\n", m.c_str()); });
    try {
      RegisterProgramFonts(Registry, ProgramFolder());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vorlan-cli: %s\n", e.what());
    }
  }

 private:
  TVectFontRegistry Registry;
  TFontRegistryScope Scope;
};

// Reads any drawing file the program opens into the document; on failure prints one line to stderr and
// returns false. The DXF importer's counters go to stderr.
bool ReadDrawingOrReport(const std::string& fileName, TQZCmp2D& doc, TFileKind& kind);

// The file of a post-processor definition: a path or a file name ending in ".pst" is a file; anything
// else is the name of a definition in the user's pst folder, or else among the definitions the program
// ships. None when there is no such file; looked then names where it was looked for.
std::optional<std::string> FindDefinition(const std::string& pst, const std::string& userFolder, std::string& looked);

// The user's folder and configuration, as every command that posts or plays a program reads them; when
// the configuration cannot be read, prints why and gives false.
bool ReadCliConfig(std::string& userFolder, std::optional<TAppConfig>& config);
// The file of the definition pst (FindDefinition); when there is none, prints where it was looked for,
// since a misspelt name must not quietly fall back to the defaults.
std::optional<std::string> FindDefinitionOrReport(const std::string& pst, const std::string& userFolder);

// The estimated machining time of a posted program (its lines, read with definition) as the commands
// print it: "estimate" as H:MM:SS, the seconds in all, at feed and at rapid, and the length cut without
// a known feed.
nlohmann::ordered_json EstimatedTimeJson(const TPostProcessor& definition, const std::vector<std::string>& lines,
                                         double systemTol);

void AddArcFitCommand(CLI::App& app, TCommands& commands);
void AddCamCommand(CLI::App& app, TCommands& commands);
void AddChainsCommand(CLI::App& app, TCommands& commands);
void AddConfigCommand(CLI::App& app, TCommands& commands);
void AddDocumentCommands(CLI::App& app, TCommands& commands);
void AddPostCommand(CLI::App& app, TCommands& commands);
void AddSendCommand(CLI::App& app, TCommands& commands);
void AddSimulateCommand(CLI::App& app, TCommands& commands);
void AddRenderCommand(CLI::App& app, TCommands& commands);
void AddTextCommand(CLI::App& app, TCommands& commands);
void AddTraceCommand(CLI::App& app, TCommands& commands);

}  // namespace vorlan::cli
