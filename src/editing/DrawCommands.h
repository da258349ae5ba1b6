#pragma once
// The creation commands of the main window: each builds its new object (for the typed ones from the
// panel's values) and starts the drawing task that lets the user enter or place it. Their rows in the
// command table (editing/CommandTable.h) stop what runs, set the panel's mode and turn object snapping
// on first, so every command can be run without a window.

#include <optional>

#include "editing/CommandTable.h"

namespace vorlan {

// The rows of the creation commands, in the order of their buttons.
std::vector<TCommandRow> DrawCommandRows();

// The panel mode a creation command shows; none for an id that is not one.
std::optional<PanelMode> DrawCommandMode(CommandId id);

// Runs the creation command through the standard table; false (and nothing done) for an id that is not
// a creation command.
bool StartDrawCommand(CommandId id, TQZPrg2D& program, TInfoEdit& panel);

}  // namespace vorlan
