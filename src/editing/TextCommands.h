#pragma once
// The two text commands: text in an outline font and text in a single-line font. Each shows its panel
// in the tool window, where the text is typed and converted; the converted text then follows the mouse
// until it is placed, and is exploded into separate entities there.

#include <functional>
#include <memory>
#include <vector>

#include "editing/CommandTable.h"

namespace vorlan {

class TContainer2D;
class TQZPrg2D;

// What the text panels install: showing a panel converts its text and starts placing it.
struct TTextCommandHooks {
  std::function<void()> ShowTrueType;
  std::function<void()> ShowSingleLine;
};

// The rows of the two commands (the entries of the Text drop-down).
std::vector<TCommandRow> TextCommandRows();

// Lets the user place the converted text: it follows the mouse, and once placed it is exploded into
// the document. An empty container is dropped and nothing starts (false).
bool StartPlacingText(TQZPrg2D& program, std::unique_ptr<TContainer2D> text);

}  // namespace vorlan
