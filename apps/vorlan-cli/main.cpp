// vorlan-cli: the headless tool for batch work and tests. Every importer, writer and reader of the
// libraries gets a sub-command here; output meant for programs is JSON.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "CliCommands.h"

int main(int argc, char** argv) {
  CLI::App app{"Vorlan command-line tool: inspect, convert and render drawings without the window.", "vorlan-cli"};
  app.set_version_flag("--version", std::string("vorlan-cli ") + VORLAN_VERSION);
  app.require_subcommand(0, 1);
  app.fallthrough(false);

  vorlan::cli::TCommands commands;
  vorlan::cli::AddCommands(app, commands);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ExtrasError& e) {
    // The first word that nothing of ours takes: a command or argument at the top, or a word after a
    // sub-command, which names that sub-command's help.
    std::string command = "vorlan-cli";
    std::string word = app.remaining().empty() ? std::string() : app.remaining().front();
    for (const CLI::App* sub : app.get_subcommands())
      if (word.empty() && !sub->remaining().empty()) {
        word = sub->remaining().front();
        command += " " + sub->get_name();
      }
    if (word.empty()) {
      std::fprintf(stderr, "vorlan-cli: %s\n", e.what());
    } else if (command != "vorlan-cli" && word.size() > 1 && word[0] == '-') {
      std::fprintf(stderr, "%s: unknown option \"%s\" (see %s --help)\n", command.c_str(), word.c_str(),
                   command.c_str());
    } else {
      std::fprintf(stderr, "%s: unknown command or argument \"%s\" (see %s --help)\n", command.c_str(), word.c_str(),
                   command.c_str());
    }
    return 2;
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "vorlan-cli: %s\n", e.what());
    return e.get_exit_code() ? e.get_exit_code() : 2;
  }

  if (app.get_subcommands().empty()) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  }
  return commands.Run();
}
