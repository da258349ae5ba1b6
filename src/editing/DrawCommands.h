#pragma once
// The creation commands of the main window: each stops what runs, switches the parameter panel to its
// mode, turns object snapping on, builds its new object (for the typed ones from the panel's values)
// and starts the drawing task that lets the user enter or place it. The window only binds buttons to
// these ids, so every command can be run without a window.

#include <optional>

namespace vorlan {

class TInfoEdit;
class TQZPrg2D;

// The ids of the command table; ids of 1000 and above are editing commands.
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
}  // namespace CommandId

// The panel mode a creation command shows; none for an id that is not one.
std::optional<int> DrawCommandMode(int id);
// The command a cell edit in the panel runs again (modes 6, 12 and 15: the typed line, circle and arc);
// none for the other modes.
std::optional<int> CommandRerunByMode(int mode);

// Runs the creation command; false (and nothing done) for an id that is not one.
bool StartDrawCommand(int id, TQZPrg2D& program, TInfoEdit& panel);

}  // namespace vorlan
