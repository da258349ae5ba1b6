#pragma once
// The ids of the program's interactive commands and the modes of the parameter panel, in one place so
// that no two commands share an id. Ids of 1000 and above are editing commands, 9000 and above view
// ones; the hundreds group a command with its kind (points, lines, circles and arcs, ...).

#include <array>
#include <cstddef>
#include <ostream>

namespace vorlan {

#define VORLAN_COMMAND_IDS(X)  \
  X(Point, 101)                \
  X(PointGrid, 102)            \
  X(BoltCircle, 103)           \
  X(PointsAlongChain, 104)     \
  X(LineEndPoints, 201)        \
  X(LinePolar, 202)            \
  X(LinePerpendicular, 203)    \
  X(LineTangent2Arcs, 204)     \
  X(LineTangentAngle, 205)     \
  X(Rectangle, 301)            \
  X(CircleCentrePoint, 401)    \
  X(CircleCentreDiameter, 402) \
  X(Circle3Points, 403)        \
  X(ArcCentrePointAngles, 404) \
  X(ArcPolar, 405)             \
  X(Arc3Points, 406)           \
  X(CircleTangent1, 407)       \
  X(CircleTangent2, 408)       \
  X(EllipseClosed, 409)        \
  X(EllipseOpen, 410)          \
  X(Polyline, 501)             \
  X(Spline, 601)               \
  X(TextTrueType, 701)         \
  X(TextSingleLine, 702)       \
  X(Delete, 1101)              \
  X(WindowDelete, 1102)        \
  X(DeleteSmall, 1103)         \
  X(DeleteSelection, 1104)     \
  X(Fillet, 1201)              \
  X(Trim, 1202)                \
  X(Break, 1203)               \
  X(Divide, 1204)              \
  X(Join, 1205)                \
  X(Extend, 1206)              \
  X(Explode, 1207)             \
  X(MoveNode, 1208)            \
  X(MoveToLayer, 1209)         \
  X(Simplify, 1210)            \
  X(Translate, 1301)           \
  X(Rotate, 1302)              \
  X(Mirror, 1303)              \
  X(Scale, 1304)               \
  X(Offset, 1305)              \
  X(Distance, 1402)            \
  X(ShowEndpoints, 1403)       \
  X(ChainPick, 3001)           \
  X(ChainSelect, 3002)         \
  X(ChainWindow, 3003)         \
  X(ChainAll, 3004)            \
  X(ChainAllPoints, 3005)      \
  X(ChainAllArcs, 3006)        \
  X(ChainSelectPoints, 3007)   \
  X(ChainSelectArcs, 3008)     \
  X(ChainDrillOrder, 3009)     \
  X(ChainReverse, 3010)        \
  X(ChainDeleteLast, 3011)     \
  X(ChainDeleteAll, 3012)      \
  X(ZoomAll, 9001)             \
  X(ZoomIn, 9002)              \
  X(ZoomBack, 9003)            \
  X(ZoomWindow, 9004)          \
  X(Pan, 9005)                 \
  X(Redraw, 9006)

enum class CommandId : int {
#define VORLAN_COMMAND_ID(name, id) name = id,
  VORLAN_COMMAND_IDS(VORLAN_COMMAND_ID)
#undef VORLAN_COMMAND_ID
};

// The number of an id, as a control's data and the id groups above have it.
constexpr int CommandNumber(CommandId id) {
  return static_cast<int>(id);
}

inline std::ostream& operator<<(std::ostream& out, CommandId id) {
  return out << CommandNumber(id);
}

// Every command id above, in its order.
inline constexpr auto AllCommandIds = std::to_array<CommandId>({
#define VORLAN_COMMAND_ID(name, id) CommandId::name,
    VORLAN_COMMAND_IDS(VORLAN_COMMAND_ID)
#undef VORLAN_COMMAND_ID
});

// An enum lets two names share a value; the list above must not.
constexpr bool CommandIdsUnique() {
  for (std::size_t i = 0; i < AllCommandIds.size(); ++i)
    for (std::size_t j = i + 1; j < AllCommandIds.size(); ++j)
      if (AllCommandIds[i] == AllCommandIds[j]) return false;
  return true;
}
static_assert(CommandIdsUnique(), "two commands share an id");

// The modes of the parameter panel: which rows it shows and which parameters they edit. A command's row
// names the mode its panel takes while it runs.
enum class PanelMode : int {
  None = 0,  // no command's rows (the end of a command, a click in the geometry tree)
  Point = 1,
  PointGrid = 2,
  BoltCircle = 3,
  Line = 5,
  LinePolar = 6,
  LineTangentAngle = 7,
  LineTangent2Arcs = 8,
  Rectangle = 9,
  CircleCentrePoint = 11,
  CircleCentreDiameter = 12,
  ThreePoints = 13,  // a circle or an arc through three points
  ArcCentre = 14,
  ArcPolar = 15,
  CircleTangent1 = 16,
  CircleTangent2 = 17,
  Ellipse = 19,
  Polyline = 20,
  Spline = 21,
  PolylineInfo = 24,  // a polyline's information, with its node-editing button
  Fillet = 25,
  Trim = 26,
  Break = 27,
  Divide = 28,
  Join = 29,
  Extend = 30,
  Simplify = 32,
  Distance = 33
};

}  // namespace vorlan
