// vorlan-cli post: writes the G-code program of a project's machining operations with a post-processor
// definition, as the post button of the window does (or one operation, as "post this operation" does),
// and prints where it went as JSON.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "CliCommands.h"
#include "machining/OpManager.h"
#include "model/QZCmp2D.h"
#include "nc/ScriveGCode.h"
#include "nc/TimeEstimate.h"
#include "platform/AppConfig.h"
#include "platform/Folders.h"
#include "platform/Stream.h"
#include "platform/Tolerances.h"

namespace vorlan::cli {

namespace {

namespace fs = std::filesystem;

// Filled by CLI11 while parsing and read by RunPost once the action runs.
struct TPostOptions {
  bool List = false;
  std::string Project;
  std::string Pst;  // empty: the configuration's
  std::string Output;
  int Only = 0;  // 0: every operation
};

// Maps the definition's dialect code to a short name; any code outside the four cases gets the
// fallback text.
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

// Prints the message and returns status: 1 by default, 2 where the command line itself is wrong.
int Fail(const std::string& message, int status = 1) {
  std::fprintf(stderr, "vorlan-cli: %s\n", message.c_str());
  return status;
}

// The definitions a name can choose: the user's, then those the program ships that the user lacks, in
// the order they are offered for choosing, each with its description.
int ListPosts(const std::string& userFolder, const TAppConfig& config) {
  // Shipped names are entered first and the user's overwrite them, so a user definition with the
  // same name as a shipped one wins. A program folder that cannot be found (EFolderError) only
  // leaves out the shipped ones.
  std::map<std::string, std::pair<std::string, const char*>> found;  // name: file, source
  try {
    const std::string shipped = PostFolder(ProgramFolder());
    for (const std::string& name : ListPostNames(shipped))
      found[name] = {PostFileName(ProgramFolder(), name), "shipped"};
  } catch (const EFolderError&) {
  }
  for (const std::string& name : ListPostNames(PostFolder(userFolder)))
    found[name] = {PostFileName(userFolder, name), "user"};
  std::vector<std::string> names;
  for (const auto& entry : found) names.push_back(entry.first);

  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const std::string& name : OrderForChoice(names)) {
    const auto& [file, source] = found[name];
    nlohmann::ordered_json entry;
    entry["name"] = name;
    entry["source"] = source;
    entry["file"] = file;
    TPostProcessor definition;
    // A definition that fails to load is still listed, with "error" in place of its description,
    // so one broken file does not stop the listing.
    try {
      definition.LoadPostFile(file, config.SystemTol);
      entry["machines"] = definition.PostComment.empty() ? "" : definition.PostComment.front();
      entry["description"] = definition.PostComment;
    } catch (const EPostProcessorError& e) {
      entry["error"] = e.what();
    }
    list.push_back(std::move(entry));
  }
  nlohmann::ordered_json json;
  json["configured"] = config.Pst;
  json["definitions"] = std::move(list);
  // The replace handler puts replacement characters in place of invalid UTF-8 in a description,
  // where the default would make dump throw.
  std::puts(json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  return 0;
}

int RunPost(const TPostOptions& options) {
  std::string userFolder;
  std::optional<TAppConfig> config;
  if (!ReadCliConfig(userFolder, config)) return 1;
  // The configuration's tolerances hold for the whole run, listing included.
  TToleranceScope tolerances(config->ToleranceRefs());
  if (options.List) {
    if (!options.Project.empty() || !options.Pst.empty() || !options.Output.empty() || options.Only != 0)
      return Fail("post --list takes no project and no other option", 2);
    return ListPosts(userFolder, *config);
  }
  if (options.Project.empty()) return Fail("post: the project to post is missing (or --list the definitions)", 2);

  // An empty --pst falls back to the configured definition.
  const std::string pst = options.Pst.empty() ? config->Pst : options.Pst;
  const auto definition = FindDefinitionOrReport(pst, userFolder);
  if (!definition) return 1;
  // The definition is loaded before the project is read, so a bad definition fails before any
  // drawing work.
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
  if (doc.MachiningUnread())
    return Fail(options.Project + ": the machining operations could not be read (the section is damaged or cut short)");

  const TOpManagerField* only = nullptr;
  if (options.Only != 0) {
    // With 3 operations, --only 4 and --only -2 both give status 2; --only 2 picks index 1.
    if (options.Only < 1 || static_cast<std::size_t>(options.Only) > operations.Count())
      return Fail("--only " + std::to_string(options.Only) + ": the project has " + std::to_string(operations.Count()) +
                      " operations",
                  2);
    only = &operations.Operation(static_cast<std::size_t>(options.Only - 1));
    if (only->Off) return Fail("operation " + std::to_string(options.Only) + " is switched off");
  }

  std::string output = options.Output;
  // std::filesystem::replace_extension adds the dot when the extension lacks one, so
  // "parts/plate.fwp" with extension "nc" or ".nc" becomes "parts/plate.nc".
  if (output.empty()) output = fs::path(options.Project).replace_extension(writer.Definition().FileExtension).string();
  std::error_code ec;
  // With an error_code, equivalent gives false when the output does not exist yet, so only an
  // existing file that is the project, under any spelling of its path, is refused.
  if (fs::equivalent(output, options.Project, ec))
    return Fail("the program would replace the project " + options.Project + "; choose another file with -o", 2);
  writer.SetOutputFile(output);

  try {
    // PostOne gets the 1-based number the user gave.
    const TPostResult result = only ? writer.PostOne(*only, options.Only) : writer.PostList(operations);
    if (result == TPostResult::NoOperations)
      return Fail(options.Project + ": the project has no machining operations: no program was written");
    if (result == TPostResult::NoToolpath)
      return Fail(options.Project + ": the first operation has no toolpath: no program was written");
    // The program is saved only when posting gave neither NoOperations nor NoToolpath and threw
    // nothing.
    writer.SaveProgram(output);
  } catch (const ENcWriteError& e) {
    return Fail(options.Project + ": " + e.what() + "; no program was written");
  } catch (const EStreamError& e) {
    return Fail(output + ": " + e.what());
  }

  nlohmann::ordered_json json;
  json["program"] = output;
  json["definition"] = *definition;
  json["dialect"] = DialectName(writer.Definition().DialectCode);
  // Under --only the count is 1; otherwise it is every operation in the manager, switched-off ones
  // included.
  json["operations"] = only ? 1 : operations.Count();
  json["lines"] = writer.Lines().size();
  json["time"] = EstimatedTimeJson(writer.Definition(), writer.Lines(), config->SystemTol);
  std::puts(json.dump(2).c_str());
  return 0;
}

}  // namespace

// Minutes are turned into seconds rounded to a tenth: 1.2345 minutes gives 74.07, printed as 74.1.
nlohmann::ordered_json EstimatedTimeJson(const TPostProcessor& definition, const std::vector<std::string>& lines,
                                         double systemTol) {
  const TSimCounts counts = EstimateProgram(definition, lines, systemTol);
  nlohmann::ordered_json json;
  json["estimate"] = FormatDuration(counts.Minutes());
  json["seconds"] = std::round(counts.Minutes() * 60 * 10) / 10;
  json["feed_seconds"] = std::round(counts.FeedMinutes * 60 * 10) / 10;
  json["rapid_seconds"] = std::round(counts.RapidMinutes * 60 * 10) / 10;
  // Cut without a feed the program gives (or rapids without a rapid speed): not in the seconds.
  json["untimed_length"] = counts.UntimedLength;
  return json;
}

// A path or a file name ending in ".pst" is a file; anything else is the name of a definition in the
// user's pst folder, or else among the definitions the program ships.
bool ReadCliConfig(std::string& userFolder, std::optional<TAppConfig>& config) {
  // Either step failing, through UserFolder or the TAppConfig constructor, gives false after one
  // stderr line, and config may then be left empty.
  try {
    userFolder = UserFolder();
    config.emplace(ConfigFileName(userFolder));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan-cli: the configuration cannot be read: %s\n", e.what());
    return false;
  }
  return true;
}

// Wraps FindDefinition and adds the stderr line naming every place searched.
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
  // "mill.pst" or "dir/mill" is taken as given; "mill" is searched first as the user's file, then
  // as the shipped one.
  if (pst.find('/') != std::string::npos || fs::path(pst).extension() == ".pst") {
    looked = pst;
    // The error_code makes exists report false instead of throwing when the path cannot be
    // checked.
    if (fs::exists(pst, ec)) return pst;
    return std::nullopt;
  }
  const std::string user = PostFileName(userFolder, pst);
  looked = user;
  if (fs::exists(user, ec)) return user;
  try {
    const std::string shipped = PostFileName(ProgramFolder(), pst);
    // looked grows to "user or shipped"; when the program folder cannot be found, it names the
    // user's file alone.
    looked += " or " + shipped;
    if (fs::exists(shipped, ec)) return shipped;
  } catch (const EFolderError&) {
  }
  return std::nullopt;
}

void AddPostCommand(CLI::App& app, TCommands& commands) {
  auto* command = app.add_subcommand(
      "post", "Write the G-code program of a project's machining operations with a post-processor definition");
  // The options live in a shared_ptr so they outlast this function for the callbacks that read
  // them.
  auto options = std::make_shared<TPostOptions>();
  command->add_flag("--list", options->List,
                    "List the definitions (the user's and the shipped ones) with their descriptions; no project");
  command->add_option("PROJECT", options->Project, "The project (.fwp) whose operations are posted");
  command->add_option("--pst", options->Pst,
                      "The definition: a name from the user's pst folder (or the shipped ones), or a .pst file; "
                      "default: the configuration's Pst");
  command->add_option("-o,--output", options->Output,
                      "The program file; default: next to the project, with the definition's extension");
  // The default 0 posts every operation.
  command->add_option("--only", options->Only, "Post only operation N (1-based), as \"post this operation\" does");
  // The callback only stores the action; main runs it after parsing has finished.
  command->callback([&commands, options] { commands.Action = [options] { return RunPost(*options); }; });
}

}  // namespace vorlan::cli
