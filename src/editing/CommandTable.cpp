#include "editing/CommandTable.h"

#include <algorithm>

#include "editing/ChainCommands.h"
#include "editing/DeleteObjects.h"
#include "editing/DrawCommands.h"
#include "editing/InfoEdit.h"
#include "interaction/ViewTasks.h"

namespace vorlan {

namespace {

TCommandRow DeleteRow(int id, const char* name, const char* icon, const char* hint, bool window) {
  TCommandRow row;
  row.Id = id;
  row.Name = name;
  row.HintKey = hint;
  row.Icon = icon;
  row.Kind = TCommandKind::Edit;
  row.Toolbar = "tbrEdit";
  row.Group = "sbtDelete";
  row.GroupText = "Delete";
  row.Start = [window](TCommandContext& c) { StartDeleteCommand(c.Program, c.Panel, window); };
  return row;
}

TCommandRow ViewRow(int id, const char* name, const char* icon, const char* shortcut,
                    std::function<void(TCommandContext&)> start) {
  TCommandRow row;
  row.Id = id;
  row.Name = name;
  row.Icon = icon;
  row.Shortcut = shortcut;
  row.Kind = TCommandKind::View;
  row.Toolbar = "tbrView";
  row.Start = std::move(start);
  return row;
}

}  // namespace

TCommandTable TCommandTable::Standard() {
  TCommandTable table;
  using C = TCommandContext;
  table.Add(ViewRow(CommandId::ZoomAll, "sbtAutozoom", "zoom-all", "F2",
                    [](C& c) { c.Program.Viewport2D()->ZoomToExtension(); }));
  table.Add(
      ViewRow(CommandId::ZoomIn, "sbtZoomIn", "zoom-in", "Ctrl+F2", [](C& c) { c.Program.Viewport2D()->ZoomIn(); }));
  table.Add(ViewRow(CommandId::ZoomBack, "sbtZoomBack", "zoom-back", "Shift+F2",
                    [](C& c) { c.Program.Viewport2D()->ZoomOut(); }));
  table.Add(ViewRow(CommandId::ZoomWindow, "sbtZoomWin", "zoom-window", "Ctrl+F1",
                    [](C& c) { c.Program.SuspendOperation(TCADPrgZoomArea::StaticClass()); }));
  // From the button the pan ends, accepted, when the mouse button that dragged comes up.
  table.Add(ViewRow(CommandId::Pan, "sbtPan", "pan", "", [](C& c) {
    c.Program.SuspendOperation(TCADPrgRealTimePan::StaticClass(), std::make_unique<TCADPrgPanParam>(true));
  }));
  table.Add(ViewRow(CommandId::Redraw, "sbtRedraw", "redraw", "F3", [](C& c) { c.Program.Viewport2D()->Repaint(); }));
  for (TCommandRow& row : DrawCommandRows()) table.Add(std::move(row));
  table.Add(DeleteRow(CommandId::Delete, "mnuDelete", "delete", "220", false));
  table.Add(DeleteRow(CommandId::WindowDelete, "mnuWindowDelete", "delete-window", "221", true));
  for (TCommandRow& row : ChainCommandRows()) table.Add(std::move(row));
  return table;
}

const TCommandTable& StandardCommands() {
  static const TCommandTable table = TCommandTable::Standard();
  return table;
}

void TCommandTable::Add(TCommandRow row) {
  auto found = std::find_if(Table.begin(), Table.end(), [&](const TCommandRow& r) { return r.Id == row.Id; });
  if (found != Table.end())
    *found = std::move(row);
  else
    Table.push_back(std::move(row));
}

const TCommandRow* TCommandTable::Find(int id) const {
  auto found = std::find_if(Table.begin(), Table.end(), [id](const TCommandRow& r) { return r.Id == id; });
  return found == Table.end() ? nullptr : &*found;
}

bool TCommandTable::Run(int id, TCommandContext& context) const {
  const TCommandRow* row = Find(id);
  if (!row || !row->Start) return false;
  if (row->Kind != TCommandKind::View) {
    context.Program.StopOperation();
    if (row->PanelMode >= 0) context.Panel.SetMode(row->PanelMode);
    context.Program.ObjectSnapOn = row->Kind == TCommandKind::Create;
  }
  row->Start(context);
  return true;
}

}  // namespace vorlan
