/*
 * Builds the command rows of the two text commands and starts placing converted text. Each row's
 * action only calls a hook that the text panel installs in the command context. Placing hands the
 * text container to a position-object operation, which is given the explode-container class as its
 * next step.
 */
#include "editing/TextCommands.h"

#include "interaction/DrawTasks.h"
#include "interaction/QZPrg2D.h"
#include "model/Container2D.h"

namespace vorlan {

std::vector<TCommandRow> TextCommandRows() {
  using C = TCommandContext;
  std::vector<TCommandRow> rows;
  rows.push_back(MakeCommandRow(CommandId::TextTrueType, "mnuTextTT", "text-truetype", TCommandKind::Create,
                                "tbrCreate", "sbtText", "Text", [](C& c) {
                                  // Nothing happens when the context has no text hooks or this
                                  // hook is unset.
                                  if (c.Text && c.Text->ShowTrueType) c.Text->ShowTrueType();
                                }));
  // rows.back() is the row just pushed, so the hint goes to the matching command.
  rows.back().HintKey = std::string(MainHint::TextTrueType);
  rows.push_back(MakeCommandRow(CommandId::TextSingleLine, "mnuTextSL", "text-single-line", TCommandKind::Create,
                                "tbrCreate", "sbtText", "Text", [](C& c) {
                                  if (c.Text && c.Text->ShowSingleLine) c.Text->ShowSingleLine();
                                }));
  rows.back().HintKey = std::string(MainHint::TextSingleLine);
  return rows;
}

bool StartPlacingText(TQZPrg2D& program, std::unique_ptr<TContainer2D> text) {
  // A null or empty container returns false before any operation starts, and the container is
  // destroyed on return.
  if (!text || text->Objects.Count() == 0) return false;
  // Ownership of the container moves into the operation's parameter.
  program.StartOperation(
      TQZ2D_PositionObject::StaticClass(),
      std::make_unique<TQZ2D_PositionObjectParam>(&TQZ2D_ExplodeContainer::StaticClass(), std::move(text)));
  return true;
}

}  // namespace vorlan
