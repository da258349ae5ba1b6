#pragma once
// The sub-commands of vorlan-cli. Each one adds itself to the parser and, when chosen, sets the action
// that main runs after parsing.

#include <CLI/CLI.hpp>

#include <functional>

namespace vorlan::cli {

struct TCommands {
  std::function<int()> Action;
  int Run() const { return Action ? Action() : 0; }
};

void AddCommands(CLI::App& app, TCommands& commands);

void AddConfigCommand(CLI::App& app, TCommands& commands);
void AddDocumentCommands(CLI::App& app, TCommands& commands);
void AddRenderCommand(CLI::App& app, TCommands& commands);

}  // namespace vorlan::cli
