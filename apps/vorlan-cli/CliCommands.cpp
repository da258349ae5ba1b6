#include "CliCommands.h"

namespace vorlan::cli {

void AddCommands(CLI::App& app, TCommands& commands) {
  // Sub-commands register here as the libraries that serve them arrive.
  AddChainsCommand(app, commands);
  AddConfigCommand(app, commands);
  AddDocumentCommands(app, commands);
  AddArcFitCommand(app, commands);
  AddPostCommand(app, commands);
  AddSimulateCommand(app, commands);
  AddSendCommand(app, commands);
  AddCamCommand(app, commands);
  AddTextCommand(app, commands);
  AddTraceCommand(app, commands);
#ifdef VORLAN_CLI_RENDER
  AddRenderCommand(app, commands);
#endif
}

}  // namespace vorlan::cli
