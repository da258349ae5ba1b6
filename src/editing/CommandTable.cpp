/*
 * Builds the one command table and runs commands from it. Standard collects the view rows, then
 * each command family's rows in a fixed order, and Add refuses an id the table already holds, so a
 * clash throws while the table is built. StandardCommands keeps the result in a function-local
 * static. Run finds a row by id; for a Create or Edit row it stops the running operation, sets the
 * panel mode and object snapping, calls Start and then clears the selection. MenuOf places a row
 * in a menu-bar menu by its kind, group, toolbar and id range.
 */
#include "editing/CommandTable.h"

#include <algorithm>
#include <stdexcept>

#include "display/ChainDisplay.h"
#include "editing/ChainCommands.h"
#include "editing/CleanUpCommands.h"
#include "editing/Construction.h"
#include "editing/DeleteObjects.h"
#include "editing/DrawCommands.h"
#include "editing/InfoEdit.h"
#include "editing/ModifyCommands.h"
#include "editing/Offset.h"
#include "editing/PointPatterns.h"
#include "editing/TextCommands.h"
#include "editing/Transforms.h"
#include "interaction/ViewTasks.h"

namespace vorlan {

namespace {

// Both delete buttons share StartDeleteCommand; the captured flag alone tells window delete from
// single delete.
TCommandRow DeleteRow(CommandId id, const char* name, const char* icon, std::string_view hint, bool window) {
  TCommandRow row = MakeCommandRow(id, name, icon, TCommandKind::Edit, "tbrEdit", "sbtDelete", "Delete",
                                   [window](TCommandContext& c) { StartDeleteCommand(c.Program, c.Panel, window); });
  row.HintKey = std::string(hint);
  return row;
}

// View rows have no group, so each is a button of its own on tbrView.
TCommandRow ViewRow(CommandId id, const char* name, const char* icon, const char* shortcut,
                    std::function<void(TCommandContext&)> start) {
  TCommandRow row = MakeCommandRow(id, name, icon, TCommandKind::View, "tbrView", "", "", std::move(start));
  row.Shortcut = shortcut;
  return row;
}

}  // namespace

TCommandRow MakeCommandRow(CommandId id, const char* name, const char* icon, TCommandKind kind, const char* toolbar,
                           const char* group, const char* groupText, std::function<void(TCommandContext&)> start) {
  TCommandRow row;
  row.Id = id;
  row.Name = name;
  row.Icon = icon;
  row.Kind = kind;
  row.Toolbar = toolbar;
  row.Group = group;
  row.GroupText = groupText;
  row.Start = std::move(start);
  return row;
}

TCommandTable TCommandTable::Standard() {
  TCommandTable table;
  using C = TCommandContext;
  // Besides the function keys, the zoom keys of most desktop programs.
  TCommandRow zoomAll = ViewRow(CommandId::ZoomAll, "sbtAutozoom", "zoom-all", "F2",
                                [](C& c) { c.Program.Viewport2D()->ZoomToExtension(); });
  // These keys run the row too; the menu shows only F2.
  zoomAll.MoreShortcuts = {"Ctrl+0"};
  table.Add(std::move(zoomAll));
  TCommandRow zoomIn =
      ViewRow(CommandId::ZoomIn, "sbtZoomIn", "zoom-in", "Ctrl+F2", [](C& c) { c.Program.Viewport2D()->ZoomIn(); });
  zoomIn.MoreShortcuts = {"Ctrl++", "Ctrl+="};
  table.Add(std::move(zoomIn));
  TCommandRow zoomOut = ViewRow(CommandId::ZoomBack, "sbtZoomBack", "zoom-back", "Shift+F2",
                                [](C& c) { c.Program.Viewport2D()->ZoomOut(); });
  zoomOut.MoreShortcuts = {"Ctrl+-"};
  table.Add(std::move(zoomOut));
  // SuspendOperation rather than StartOperation, so a running command is suspended, not stopped.
  table.Add(ViewRow(CommandId::ZoomWindow, "sbtZoomWin", "zoom-window", "Ctrl+F1",
                    [](C& c) { c.Program.SuspendOperation(TCADPrgZoomArea::StaticClass()); }));
  // From the button the pan ends, accepted, when the mouse button that dragged comes up.
  table.Add(ViewRow(CommandId::Pan, "sbtPan", "pan", "", [](C& c) {
    c.Program.SuspendOperation(TCADPrgRealTimePan::StaticClass(), std::make_unique<TCADPrgPanParam>(true));
  }));
  table.Add(ViewRow(CommandId::Redraw, "sbtRedraw", "redraw", "F3", [](C& c) { c.Program.Viewport2D()->Repaint(); }));
  // Each family's rows are moved in here; an id used by two families makes Add throw from this
  // call.
  for (TCommandRow& row : DrawCommandRows()) table.Add(std::move(row));
  for (TCommandRow& row : PatternCommandRows()) table.Add(std::move(row));
  for (TCommandRow& row : ConstructionCommandRows()) table.Add(std::move(row));
  for (TCommandRow& row : TextCommandRows()) table.Add(std::move(row));
  table.Add(DeleteRow(CommandId::Delete, "mnuDelete", "delete", MainHint::Delete, false));
  table.Add(DeleteRow(CommandId::WindowDelete, "mnuWindowDelete", "delete-window", MainHint::WindowDelete, true));
  {
    // The Delete key: the entities selected with no command running go, as the delete command takes them.
    TCommandRow row = DeleteRow(CommandId::DeleteSelection, "mnuDeleteSelection", "delete", MainHint::Delete, false);
    // With NeedsSelection, Run returns true and does nothing when the selection is empty.
    row.Shortcut = "Del";
    row.NeedsSelection = true;
    table.Add(std::move(row));
  }
  for (TCommandRow& row : ModifyCommandRows()) table.Add(std::move(row));
  for (TCommandRow& row : CleanUpCommandRows()) table.Add(std::move(row));
  table.Add(OffsetCommandRow());
  for (TCommandRow& row : TransformCommandRows()) table.Add(std::move(row));
  table.Add(MakeCommandRow(CommandId::ShowEndpoints, "mnuShowEndpoints", "show-endpoints", TCommandKind::Edit,
                           "tbrEdit", "sbtAnalyze", "Analyse", [](C& c) {
                             // With no viewport the command does nothing.
                             if (TQZViewport2D* view = c.Program.Viewport2D()) ShowChainableEndPoints(*view);
                           }));
  for (TCommandRow& row : ChainCommandRows()) table.Add(std::move(row));
  return table;
}

const TCommandTable& StandardCommands() {
  // Built on the first call; if Add throws, the exception leaves that call and the next call tries
  // to build the table again.
  static const TCommandTable table = TCommandTable::Standard();
  return table;
}

void TCommandTable::Add(TCommandRow row) {
  // Two rows under one id would start one command from the other's button: a programming error that
  // must show at once, not a row that silently takes the other's place.
  if (const TCommandRow* taken = Find(row.Id))
    throw std::invalid_argument("Command id " + std::to_string(CommandNumber(row.Id)) + " of " + row.Name +
                                " is taken by " + taken->Name);
  // Rows keep the order they were added in.
  Table.push_back(std::move(row));
}

std::string MenuOf(const TCommandRow& row) {
  // The order of these tests matters: ShowEndpoints is an Edit row on tbrEdit, yet its sbtAnalyze
  // group sends it to View.
  if (row.Kind == TCommandKind::View || row.Group == "sbtAnalyze") return "View";
  if (row.Group == "sbtDelete") return "Edit";
  // Tested before the id range, since chain ids (3001 and up) would otherwise fall under Modify.
  if (row.Toolbar == "tbrChains") return "Machining";
  // Ids below 1000 are drawing commands: Rectangle (301) goes to Draw, BoltCircle (103) to
  // Construct.
  if (CommandNumber(row.Id) < 1000) {
    // Constructions on other entities and the point patterns, beside the plain drawing commands.
    static constexpr CommandId constructions[] = {CommandId::PointGrid,        CommandId::BoltCircle,
                                                  CommandId::PointsAlongChain, CommandId::LinePerpendicular,
                                                  CommandId::LineTangent2Arcs, CommandId::LineTangentAngle,
                                                  CommandId::CircleTangent1,   CommandId::CircleTangent2};
    return std::ranges::find(constructions, row.Id) != std::end(constructions) ? "Construct" : "Draw";
  }
  // What is left has an id of 1000 or more outside the delete group, such as Fillet (1201).
  return "Modify";
}

const TCommandRow* TCommandTable::Find(CommandId id) const {
  // A linear search over the rows; Add keeps ids unique, so at most one row matches.
  auto found = std::find_if(Table.begin(), Table.end(), [id](const TCommandRow& r) { return r.Id == id; });
  return found == Table.end() ? nullptr : &*found;
}

bool TCommandTable::Run(CommandId id, TCommandContext& context) const {
  const TCommandRow* row = Find(id);
  // An unknown id, or a row without a start function, returns false and changes nothing.
  if (!row || !row->Start) return false;
  if (row->NeedsSelection && context.Program.Selection().empty()) return true;
  if (row->Kind != TCommandKind::View) {
    context.Program.StopOperation();
    if (row->Mode) context.Panel.SetMode(*row->Mode);
    // Create rows turn object snapping on, Edit rows turn it off.
    context.Program.ObjectSnapOn = row->Kind == TCommandKind::Create;
  }
  // View rows skip the steps above, so a zoom or pan runs over the current command.
  row->Start(context);
  // A command that does not work on the selection leaves it behind: its highlight would only confuse.
  if (row->Kind != TCommandKind::View) context.Program.ClearSelection();
  return true;
}

}  // namespace vorlan
