// vorlan-cli post: writes the G-code program of a project's machining operations with a post-processor
// definition, as the post button of the window does (or one operation, as "post this operation" does),
// and prints where it went as JSON.

#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "CliCommands.h"
#include "machining/OpManager.h"
#include "model/QZCmp2D.h"
#include "nc/ScriveGCode.h"
#include "platform/AppConfig.h"
#include "platform/Folders.h"
#include "platform/Stream.h"
#include "platform/Tolerances.h"

namespace vorlan::cli {

namespace {

namespace fs = std::filesystem;

struct TPostOptions {
  std::string Project;
  std::string Pst;  // empty: the configuration's
  std::string Output;
  int Only = 0;  // 0: every operation
};

const char* DialectName(std::uint8_t dialect) {
  switch (dialect) {
    case PostDialect::Iso:
      return "ISO";
    case PostDialect::Heidenhain:
      return "HEI";
    case PostDialect::Xil:
      return "XIL";
    case PostDialect::ShopBot:
      return "SBO";
  }
  return "other (written as ISO)";
}

int Fail(const std::string& message, int status = 1) {
  std::fprintf(stderr, "vorlan-cli: %s\n", message.c_str());
  return status;
}

int RunPost(const TPostOptions& options) {
  std::string userFolder;
  std::optional<TAppConfig> config;
  if (!ReadCliConfig(userFolder, config)) return 1;
  TToleranceScope tolerances(config->ToleranceRefs());

  const std::string pst = options.Pst.empty() ? config->Pst : options.Pst;
  const auto definition = FindDefinitionOrReport(pst, userFolder);
  if (!definition) return 1;
  TScriveGCode writer;
  writer.UseSettings(*config);
  try {
    writer.LoadPostFile(*definition, config->SystemTol);
  } catch (const EPostProcessorError& e) {
    return Fail(e.what());
  }

  TCliFonts fonts;
  TQZCmp2D doc;
  TGestioneID chainIds;
  TOpManager operations(chainIds);
  doc.SetMachiningHook(&operations);
  TFileKind kind;
  if (!ReadDrawingOrReport(options.Project, doc, kind)) return 1;

  const TOpManagerField* only = nullptr;
  if (options.Only != 0) {
    if (options.Only < 1 || static_cast<std::size_t>(options.Only) > operations.Count())
      return Fail("--only " + std::to_string(options.Only) + ": the project has " + std::to_string(operations.Count()) +
                      " operations",
                  2);
    only = &operations.Operation(static_cast<std::size_t>(options.Only - 1));
    if (only->Off) return Fail("operation " + std::to_string(options.Only) + " is switched off");
  }

  std::string output = options.Output;
  if (output.empty()) output = fs::path(options.Project).replace_extension(writer.FileExtension).string();
  std::error_code ec;
  if (fs::equivalent(output, options.Project, ec))
    return Fail("the program would replace the project " + options.Project + "; choose another file with -o", 2);
  writer.OutputFile = output;

  try {
    const TPostResult result = only ? writer.PostOne(*only, options.Only) : writer.PostList(operations);
    if (result == TPostResult::NoOperations)
      return Fail(options.Project + ": the project has no machining operations: no program was written");
    if (result == TPostResult::NoToolpath)
      return Fail(options.Project + ": the first operation has no toolpath: no program was written");
    writer.SaveProgram(output);
  } catch (const ENcWriteError& e) {
    return Fail(options.Project + ": " + e.what() + "; no program was written");
  } catch (const EStreamError& e) {
    return Fail(output + ": " + e.what());
  }

  nlohmann::ordered_json json;
  json["program"] = output;
  json["definition"] = *definition;
  json["dialect"] = DialectName(writer.DialectCode);
  json["operations"] = only ? 1 : operations.Count();
  json["lines"] = writer.Lines.size();
  std::puts(json.dump(2).c_str());
  return 0;
}

}  // namespace

// A path or a file name ending in ".pst" is a file; anything else is the name of a definition in the
// user's pst folder, or else among the definitions the program ships.
bool ReadCliConfig(std::string& userFolder, std::optional<TAppConfig>& config) {
  try {
    userFolder = UserFolder();
    config.emplace(ConfigFileName(userFolder));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan-cli: the configuration cannot be read: %s\n", e.what());
    return false;
  }
  return true;
}

std::optional<std::string> FindDefinitionOrReport(const std::string& pst, const std::string& userFolder) {
  std::string looked;
  auto definition = FindDefinition(pst, userFolder, looked);
  if (!definition)
    std::fprintf(stderr, "vorlan-cli: the post-processor definition \"%s\" was not found (looked for %s)\n",
                 pst.c_str(), looked.c_str());
  return definition;
}

std::optional<std::string> FindDefinition(const std::string& pst, const std::string& userFolder, std::string& looked) {
  std::error_code ec;
  if (pst.find('/') != std::string::npos || fs::path(pst).extension() == ".pst") {
    looked = pst;
    if (fs::exists(pst, ec)) return pst;
    return std::nullopt;
  }
  const std::string user = PostFileName(userFolder, pst);
  looked = user;
  if (fs::exists(user, ec)) return user;
  try {
    const std::string shipped = PostFileName(ProgramFolder(), pst);
    looked += " or " + shipped;
    if (fs::exists(shipped, ec)) return shipped;
  } catch (const EFolderError&) {
  }
  return std::nullopt;
}

void AddPostCommand(CLI::App& app, TCommands& commands) {
  auto* command = app.add_subcommand(
      "post", "Write the G-code program of a project's machining operations with a post-processor definition");
  auto options = std::make_shared<TPostOptions>();
  command->add_option("PROJECT", options->Project, "The project (.fwp) whose operations are posted")->required();
  command->add_option("--pst", options->Pst,
                      "The definition: a name from the user's pst folder (or the shipped ones), or a .pst file; "
                      "default: the configuration's Pst");
  command->add_option("-o,--output", options->Output,
                      "The program file; default: next to the project, with the definition's extension");
  command->add_option("--only", options->Only, "Post only operation N (1-based), as \"post this operation\" does");
  command->callback([&commands, options] { commands.Action = [options] { return RunPost(*options); }; });
}

}  // namespace vorlan::cli
