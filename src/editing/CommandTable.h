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
  int Id = 0;
  std::string Name;      // the control's object name and the key of its caption
  std::string HintKey;   // a message of section frmMain for the hint; empty: the caption
  std::string Icon;      // the file in the icon set
  std::string Shortcut;  // portable key text ("F4", "Ctrl+F1"); empty: none
  int PanelMode = -1;    // the parameter panel's mode while it runs; -1 leaves the panel alone
  TCommandKind Kind = TCommandKind::Create;
  std::string Toolbar;    // "tbrView", "tbrCreate", "tbrEdit" or a toolbar of its own
  std::string Group;      // the drop-down button it is an entry of; empty: a button of its own
  std::string GroupText;  // the drop-down button's caption before the language file is applied
  std::function<void(TCommandContext&)> Start;
};

// A row with its place: the toolbar, and the drop-down button (with its caption) it is an entry of.
TCommandRow MakeCommandRow(int id, const char* name, const char* icon, TCommandKind kind, const char* toolbar,
                           const char* group, const char* groupText, std::function<void(TCommandContext&)> start);

class TCommandTable {
 public:
  // The commands the program has.
  static TCommandTable Standard();

  // Adds a row at the end; a row with the same id is replaced in place.
  void Add(TCommandRow row);
  const TCommandRow* Find(int id) const;
  const std::vector<TCommandRow>& Rows() const { return Table; }

  // Runs the command as a click on its control does: a Create or Edit command first stops whatever
  // runs, sets the panel's mode and the object-snapping switch; then its start function runs. False
  // (and nothing done) for an id that is not in the table.
  bool Run(int id, TCommandContext& context) const;

 private:
  std::vector<TCommandRow> Table;
};

// The menu of the menu bar a row goes into: "Edit" (the delete commands), "View" (the view commands and
// the analysis drop-down), "Draw", "Construct" (the constructions and point patterns), "Modify" or
// "Machining" (the chain commands). Its drop-down, if any, is a sub-menu there.
std::string MenuOf(const TCommandRow& row);

// The ids of the standard table; ids of 1000 and above are editing commands, 9000 and above view ones.
namespace CommandId {
inline constexpr int Point = 101;
inline constexpr int LineEndPoints = 201;
inline constexpr int LinePolar = 202;
inline constexpr int Rectangle = 301;
inline constexpr int CircleCentrePoint = 401;
inline constexpr int CircleCentreDiameter = 402;
inline constexpr int Circle3Points = 403;
inline constexpr int ArcCentrePointAngles = 404;
inline constexpr int ArcPolar = 405;
inline constexpr int Arc3Points = 406;
inline constexpr int EllipseClosed = 409;
inline constexpr int EllipseOpen = 410;
inline constexpr int Polyline = 501;
inline constexpr int Spline = 601;
inline constexpr int Delete = 1101;
inline constexpr int WindowDelete = 1102;
inline constexpr int Fillet = 1201;
inline constexpr int Trim = 1202;
inline constexpr int Break = 1203;
inline constexpr int Divide = 1204;
inline constexpr int Join = 1205;
inline constexpr int Extend = 1206;
inline constexpr int ChainPick = 3001;
inline constexpr int ChainSelect = 3002;
inline constexpr int ChainWindow = 3003;
inline constexpr int ChainAll = 3004;
inline constexpr int ChainAllPoints = 3005;
inline constexpr int ChainAllArcs = 3006;
inline constexpr int ChainSelectPoints = 3007;
inline constexpr int ChainSelectArcs = 3008;
inline constexpr int ChainDrillOrder = 3009;
inline constexpr int ChainReverse = 3010;
inline constexpr int ChainDeleteLast = 3011;
inline constexpr int ChainDeleteAll = 3012;
inline constexpr int ShowEndpoints = 1403;
inline constexpr int ZoomAll = 9001;
inline constexpr int ZoomIn = 9002;
inline constexpr int ZoomBack = 9003;
inline constexpr int ZoomWindow = 9004;
inline constexpr int Pan = 9005;
inline constexpr int Redraw = 9006;
}  // namespace CommandId

// The standard table, made once.
const TCommandTable& StandardCommands();

}  // namespace vorlan
