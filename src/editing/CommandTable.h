#pragma once
// The one table of the program's interactive commands. A row says everything the window and the tests
// need about a command: its id, the name of its control (also the key of its caption in the language
// file), its hint, icon and shortcut, the parameter panel mode it shows, where its button goes, and the
// function that starts it. The toolbars, drop-down buttons, recent-commands toolbar, the panel's modes
// and the interaction stress test all read this table, so adding a command is one row plus its state.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editing/CommandIds.h"

namespace vorlan {

struct TChainContext;
struct TCleanUpSettings;
class TInfoEdit;
class TQZPrg2D;
struct TPointsAlongSettings;
struct TTransformSettings;
struct TTextCommandHooks;
struct TOffsetSettings;

// What a command's start function works on.
struct TCommandContext {
  TQZPrg2D& Program;
  TInfoEdit& Panel;
  TChainContext* Chains = nullptr;              // the working chains; the chain commands do nothing without them
  TTransformSettings* Transforms = nullptr;     // the transform panels' settings; none: each command's defaults
  TPointsAlongSettings* PointsAlong = nullptr;  // the points-along page; none: the command only clears chains
  TTextCommandHooks* Text = nullptr;            // the text panels; the text commands do nothing without them
  TCleanUpSettings* CleanUp = nullptr;          // the clean-up pages (explode, layer move, small entities)
  TOffsetSettings* Offset = nullptr;            // the offset panel's settings; none: a preview only
};

enum class TCommandKind {
  Create,  // stops what runs, object snapping on, joins the recent commands
  Edit,    // stops what runs, object snapping off, joins the recent commands
  View     // looks at the drawing: runs over a command (zoom window and pan suspend it)
};

struct TCommandRow {
  CommandId Id{};
  std::string Name;               // the control's object name and the key of its caption
  std::string HintKey;            // a message of section frmMain for the hint; empty: the caption
  std::string Icon;               // the file in the icon set
  std::string Shortcut;           // portable key text ("F4", "Ctrl+F1"); empty: none
  std::optional<PanelMode> Mode;  // the parameter panel's mode while it runs; none leaves the panel alone
  // Further keys that run it too; the menu shows Shortcut.
  std::vector<std::string> MoreShortcuts;
  TCommandKind Kind = TCommandKind::Create;
  std::string Toolbar;    // "tbrView", "tbrCreate", "tbrEdit" or a toolbar of its own
  std::string Group;      // the drop-down button it is an entry of; empty: a button of its own
  std::string GroupText;  // the drop-down button's caption before the language file is applied
  std::function<void(TCommandContext&)> Start;
  // Runs only on the program's selection: without one, Run does nothing (and stops nothing).
  bool NeedsSelection = false;
};

// A row with its place: the toolbar, and the drop-down button (with its caption) it is an entry of.
TCommandRow MakeCommandRow(CommandId id, const char* name, const char* icon, TCommandKind kind, const char* toolbar,
                           const char* group, const char* groupText, std::function<void(TCommandContext&)> start);

class TCommandTable {
 public:
  // The commands the program has.
  static TCommandTable Standard();

  // Adds a row at the end. An id the table holds already is refused (std::invalid_argument).
  void Add(TCommandRow row);
  const TCommandRow* Find(CommandId id) const;
  const std::vector<TCommandRow>& Rows() const { return Table; }

  // Runs the command as a click on its control does: a Create or Edit command first stops whatever
  // runs, sets the panel's mode and the object-snapping switch; then its start function runs, and a
  // selection it did not take is cleared. False (and nothing done) for an id that is not in the table.
  bool Run(CommandId id, TCommandContext& context) const;

 private:
  std::vector<TCommandRow> Table;
};

// The menu of the menu bar a row goes into: "Edit" (the delete commands), "View" (the view commands and
// the analysis drop-down), "Draw", "Construct" (the constructions and point patterns), "Modify" or
// "Machining" (the chain commands). Its drop-down, if any, is a sub-menu there.
std::string MenuOf(const TCommandRow& row);

// The standard table, made once.
const TCommandTable& StandardCommands();

}  // namespace vorlan
