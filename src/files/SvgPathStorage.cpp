/*
 * Turns path commands and shape calls into a list of vertices, each tagged with a command code.
 * Every shape is bracketed by BeginPath and EndPath: BeginPath pushes a copy of the current
 * attributes, and EndPath records them with the index of the shape's first vertex, then appends a
 * stop vertex. Between commands the current point, the subpath start, the last control point and
 * PreviousCurve carry the state that relative coordinates, closing and smooth curves need. The
 * same number and transform parsing serves the element reader.
 */
#include "files/SvgPathStorage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

namespace vorlan {

namespace {

// Only these count as separators, so any other character between numbers is an error in path data.
bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

void SkipSeparators(std::string_view& text) {
  while (!text.empty() && IsSeparator(text.front())) text.remove_prefix(1);
}

// A character that can start a number repeats the last command, because SVG lets a command letter
// be left out.
bool IsNumberStart(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
}

// A character for a message: itself when printable, else its code.
std::string Shown(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7f) return std::string(1, c);
  // A byte such as 0x07 is shown as "\x07".
  return fmt::format("\\x{:02X}", u);
}

// How many numbers each path command takes per repetition.
int ArgumentCount(char command) {
  switch (command) {
    case 'M':
    case 'm':
    case 'L':
    case 'l':
    case 'T':
    case 't':
      return 2;
    case 'H':
    case 'h':
    case 'V':
    case 'v':
      return 1;
    case 'C':
    case 'c':
      return 6;
    case 'S':
    case 's':
    case 'Q':
    case 'q':
      return 4;
    case 'A':
    case 'a':
      return 7;
    case 'Z':
    case 'z':
      return 0;
    default:
      // Letters that are not path commands get -1, which ParsePathData refuses.
      return -1;
  }
}

}  // namespace

// On success stores the number and moves text past it; on failure leaves both untouched.
// "-1.5e2px" gives -150 and leaves "px", and "1.5.5" gives 1.5 and leaves ".5", which is how
// "M1.5.5" yields two coordinates.
bool ParseSvgNumber(std::string_view& text, double& value) {
  std::string_view rest = text;
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  // from_chars would also take "inf", "nan" and a second sign; SVG has none of them.
  if (rest.empty() || !((rest.front() >= '0' && rest.front() <= '9') || rest.front() == '.')) return false;
  double parsed = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), parsed, std::chars_format::general);
  if (error != std::errc()) return false;
  value = negative ? -parsed : parsed;
  // end points into rest, so the length is measured from text's start to take the sign as well.
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

TSvgPathStorage::TSvgPathStorage() {
  Stack.emplace_back();  // the document's own attributes, under every group
}

// A copy of the current attributes, so changes made until PopAttr are undone by it.
void TSvgPathStorage::PushAttr() {
  Stack.push_back(CurAttr());
}

void TSvgPathStorage::PopAttr() {
  // The bottom entry from the constructor is never popped.
  if (Stack.size() <= 1) throw ESvgError("pop_attr : Attribute stack is empty");
  Stack.pop_back();
}

TSvgAttributes& TSvgPathStorage::CurAttr() {
  if (Stack.empty()) throw ESvgError("cur_attr : Attribute stack is empty");
  return Stack.back();
}

// The current point starts at the origin, so a relative first move is measured from 0,0.
void TSvgPathStorage::BeginPath() {
  PushAttr();
  InPath = true;
  PathStart = static_cast<std::uint32_t>(VertexStore.size());
  CurX = CurY = StartX = StartY = CtrlX = CtrlY = 0;
  PreviousCurve = 0;
}

// The record's Index is the path's first vertex and the stop vertex ends it, so a path's vertices
// run from Index to the next stop.
void TSvgPathStorage::EndPath() {
  RequirePath();
  TSvgAttributes record = CurAttr();
  record.Index = PathStart;
  Records.push_back(record);
  AddVertex(0, 0, SvgStop);
  InPath = false;
  PopAttr();
}

void TSvgPathStorage::RequirePath() const {
  if (!InPath) throw ESvgError("end_path : The path was not begun");
}

void TSvgPathStorage::AddVertex(double x, double y, std::uint8_t command) {
  VertexStore.add(TSvgVertex{x, y, command});
}

// The start point is what ClosePath returns to.
void TSvgPathStorage::MoveTo(double x, double y, bool rel) {
  RequirePath();
  if (rel) x += CurX, y += CurY;
  AddVertex(x, y, SvgMoveTo);
  CurX = StartX = x;
  CurY = StartY = y;
  PreviousCurve = 0;
}

void TSvgPathStorage::LineTo(double x, double y, bool rel) {
  RequirePath();
  if (rel) x += CurX, y += CurY;
  AddVertex(x, y, SvgLineTo);
  CurX = x;
  CurY = y;
  PreviousCurve = 0;
}

void TSvgPathStorage::HLineTo(double x, bool rel) {
  LineTo(rel ? CurX + x : x, CurY);
}

void TSvgPathStorage::VLineTo(double y, bool rel) {
  LineTo(CurX, rel ? CurY + y : y);
}

// The control point is kept so that a following T can reflect it.
void TSvgPathStorage::Curve3(double x1, double y1, double x, double y, bool rel) {
  RequirePath();
  if (rel) x1 += CurX, y1 += CurY, x += CurX, y += CurY;
  AddVertex(x1, y1, SvgCurve3);
  AddVertex(x, y, SvgCurve3);
  CtrlX = x1;
  CtrlY = y1;
  CurX = x;
  CurY = y;
  PreviousCurve = '3';
}

// After a quadratic the control point is the previous one mirrored through the current point:
// current (10,0) and control (5,5) give (15,-5); otherwise it is the current point. The end is
// made absolute here, so the call below is absolute.
void TSvgPathStorage::Curve3(double x, double y, bool rel) {
  double x1 = CurX, y1 = CurY;
  if (PreviousCurve == '3') x1 = 2 * CurX - CtrlX, y1 = 2 * CurY - CtrlY;
  if (rel) x += CurX, y += CurY;
  Curve3(x1, y1, x, y);
}

void TSvgPathStorage::Curve4(double x1, double y1, double x2, double y2, double x, double y, bool rel) {
  RequirePath();
  if (rel) x1 += CurX, y1 += CurY, x2 += CurX, y2 += CurY, x += CurX, y += CurY;
  AddVertex(x1, y1, SvgCurve4);
  AddVertex(x2, y2, SvgCurve4);
  AddVertex(x, y, SvgCurve4);
  CtrlX = x2;
  CtrlY = y2;
  CurX = x;
  CurY = y;
  PreviousCurve = '4';
}

// Same reflection for cubics, only after a cubic: the first control point is derived, the second
// one comes from the file.
void TSvgPathStorage::Curve4(double x2, double y2, double x, double y, bool rel) {
  double x1 = CurX, y1 = CurY;
  if (PreviousCurve == '4') x1 = 2 * CurX - CtrlX, y1 = 2 * CurY - CtrlY;
  if (rel) x2 += CurX, y2 += CurY, x += CurX, y += CurY;
  Curve4(x1, y1, x2, y2, x, y);
}

void TSvgPathStorage::ArcTo(double rx, double ry, double angleDegrees, bool largeArc, bool sweep, double x, double y,
                            bool rel) {
  RequirePath();
  if (rel) x += CurX, y += CurY;
  const double x0 = CurX, y0 = CurY;
  // The endpoint form converted to centre and angles as SVG defines it; degenerate radii make a line.
  if (x0 == x && y0 == y) return;
  rx = std::abs(rx);
  ry = std::abs(ry);
  if (rx == 0 || ry == 0) {
    LineTo(x, y);
    return;
  }
  const double phi = std::fmod(angleDegrees, 360.0) * std::numbers::pi / 180.0;
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const double dx = (x0 - x) / 2, dy = (y0 - y) / 2;
  const double x1p = cosPhi * dx + sinPhi * dy;
  const double y1p = -sinPhi * dx + cosPhi * dy;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  // Radii too small to reach the end point are scaled up until they just do: rx = ry = 1 from
  // (0,0) to (4,0) gives lambda 4, radii 2 and centre (2,0).
  if (lambda > 1) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const double rx2 = rx * rx, ry2 = ry * ry;
  const double num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
  const double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  // The sign picks which of the two possible centres gives the requested large-arc and sweep
  // combination.
  if (largeArc == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry;
  const double cyp = -coef * ry * x1p / rx;
  const double cx = cosPhi * cxp - sinPhi * cyp + (x0 + x) / 2;
  const double cy = sinPhi * cxp + cosPhi * cyp + (y0 + y) / 2;
  const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  const double theta1 = std::atan2(uy, ux);
  double delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  // The sweep flag fixes the direction, so delta is shifted by a full turn when its sign
  // disagrees.
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  // Non-finite results from extreme numbers fall back to a straight line.
  if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) {
    LineTo(x, y);
    return;
  }
  // Each piece spans at most a quarter turn; a half turn gives 2 pieces, and the small epsilon
  // keeps an exact quarter turn from rounding up to 2.
  const int pieces = std::clamp(static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)), 1, 4);
  const double step = delta / pieces;
  // The handle length factor for one cubic piece of a circular arc of angle step, about 0.5523 for
  // a quarter turn.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  // A point of the unit circle on the ellipse.
  auto onEllipse = [&](double ex, double ey, double& px, double& py) {
    px = cx + rx * cosPhi * ex - ry * sinPhi * ey;
    py = cy + rx * sinPhi * ex + ry * cosPhi * ey;
  };
  double a = theta1;
  for (int i = 0; i < pieces; ++i) {
    // The last piece ends at exactly theta1 + delta rather than at an accumulated sum.
    const double b = i + 1 == pieces ? theta1 + delta : a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    double c1x, c1y, c2x, c2y, ex, ey;
    onEllipse(ca - k * sa, sa + k * ca, c1x, c1y);
    onEllipse(cb + k * sb, sb - k * cb, c2x, c2y);
    if (i + 1 == pieces) {
      ex = x, ey = y;  // exactly the end point the file names
    } else {
      onEllipse(cb, sb, ex, ey);
    }
    Curve4(c1x, c1y, c2x, c2y, ex, ey);
    a = b;
  }
  PreviousCurve = 0;  // S after an arc does not reflect
}

// The current point returns to the subpath start, so a relative command after z is measured from
// there.
void TSvgPathStorage::ClosePath() {
  RequirePath();
  AddVertex(0, 0, SvgClose);
  CurX = StartX;
  CurY = StartY;
  PreviousCurve = 0;
}

// Two vertices with the circle tag, the centre and then (r, 0); the current point is not moved.
void TSvgPathStorage::Circle(double cx, double cy, double r) {
  RequirePath();
  AddVertex(cx, cy, SvgCircle);
  AddVertex(r, 0, SvgCircle);
}

void TSvgPathStorage::ParsePathData(std::string_view data) {
  char command = 0;
  auto number = [&](double& value) {
    SkipSeparators(data);
    if (data.empty()) throw ESvgError("parse_path: Unexpected end of path");
    if (!ParseSvgNumber(data, value))
      throw ESvgError(fmt::format("parse_path: Command {}: bad or missing parameters", command));
  };
  auto flag = [&](bool& value) {
    SkipSeparators(data);
    if (data.empty()) throw ESvgError("parse_path: Unexpected end of path");
    // A flag is one character, so "1110" after an arc's angle reads as two flags followed by the
    // number 10.
    if (data.front() != '0' && data.front() != '1')
      throw ESvgError(fmt::format("parse_path: Command {}: bad or missing parameters", command));
    value = data.front() == '1';
    data.remove_prefix(1);
  };
  for (;;) {
    SkipSeparators(data);
    if (data.empty()) break;
    const char c = data.front();
    if (IsNumberStart(c)) {
      // More numbers repeat the command; after a move they are lines.
      if (command == 0) throw ESvgError(fmt::format("parse_path: Invalid Command {}", Shown(c)));
      // Numbers after z cannot repeat it.
      if (ArgumentCount(command) == 0)
        throw ESvgError(fmt::format("parse_path: Command {}: bad or missing parameters", command));
      // Coordinates repeated after a move are lines, keeping the move's absolute or relative case.
      if (command == 'M') command = 'L';
      if (command == 'm') command = 'l';
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      if (ArgumentCount(c) < 0) throw ESvgError(fmt::format("parse_path: Invalid Command {}", c));
      command = c;
      data.remove_prefix(1);
    } else {
      throw ESvgError(fmt::format("path_tokenizer::next : Invalid Character {}", Shown(c)));
    }
    // Lowercase commands are relative.
    const bool rel = command >= 'a';
    double v[7];
    switch (command) {
      case 'M':
      case 'm':
        number(v[0]), number(v[1]);
        MoveTo(v[0], v[1], rel);
        break;
      case 'L':
      case 'l':
        number(v[0]), number(v[1]);
        LineTo(v[0], v[1], rel);
        break;
      case 'H':
      case 'h':
        number(v[0]);
        HLineTo(v[0], rel);
        break;
      case 'V':
      case 'v':
        number(v[0]);
        VLineTo(v[0], rel);
        break;
      case 'C':
      case 'c':
        for (int i = 0; i < 6; ++i) number(v[i]);
        Curve4(v[0], v[1], v[2], v[3], v[4], v[5], rel);
        break;
      case 'S':
      case 's':
        for (int i = 0; i < 4; ++i) number(v[i]);
        Curve4(v[0], v[1], v[2], v[3], rel);
        break;
      case 'Q':
      case 'q':
        for (int i = 0; i < 4; ++i) number(v[i]);
        Curve3(v[0], v[1], v[2], v[3], rel);
        break;
      case 'T':
      case 't':
        number(v[0]), number(v[1]);
        Curve3(v[0], v[1], rel);
        break;
      case 'A':
      case 'a': {
        bool large = false, sweep = false;
        number(v[0]), number(v[1]), number(v[2]);
        flag(large), flag(sweep);
        number(v[3]), number(v[4]);
        ArcTo(v[0], v[1], v[2], large, sweep, v[3], v[4], rel);
        break;
      }
      default:  // Z and z
        ClosePath();
        break;
    }
  }
}

// Each function is premultiplied, so for "translate(10) scale(2)" the scale acts on the points
// first, then the translation, then whatever was already in the matrix.
void ParseSvgTransform(std::string_view text, agg::trans_affine& matrix) {
  constexpr double DegToRad = std::numbers::pi / 180.0;
  for (;;) {
    SkipSeparators(text);
    if (text.empty()) return;
    std::size_t nameLength = 0;
    while (nameLength < text.size() && std::isalpha(static_cast<unsigned char>(text[nameLength]))) ++nameLength;
    const std::string_view name = text.substr(0, nameLength);
    text.remove_prefix(nameLength);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    if (name.empty() || text.empty() || text.front() != '(') throw ESvgError("parse_transform_args: Invalid syntax");
    text.remove_prefix(1);
    // The arguments up to the closing parenthesis; at most six.
    double args[6];
    int count = 0;
    for (;;) {
      SkipSeparators(text);
      if (text.empty()) throw ESvgError("parse_transform_args: Invalid syntax");
      if (text.front() == ')') {
        text.remove_prefix(1);
        break;
      }
      double value = 0;
      if (!ParseSvgNumber(text, value)) throw ESvgError("parse_transform_args: Invalid syntax");
      // The check comes after a number has been read, so a seventh argument is refused rather than
      // stored.
      if (count == 6) throw ESvgError("parse_transform_args: Too many arguments");
      args[count++] = value;
    }
    auto tooMany = [count](int most) {
      if (count > most) throw ESvgError("parse_transform_args: Too many arguments");
    };
    agg::trans_affine step;
    if (name == "matrix") {
      if (count != 6) throw ESvgError("parse_matrix: Invalid number of arguments");
      step = agg::trans_affine(args[0], args[1], args[2], args[3], args[4], args[5]);
    } else if (name == "translate") {
      tooMany(2);
      if (count < 1) throw ESvgError("parse_translate: Invalid number of arguments");
      step = agg::trans_affine_translation(args[0], count == 2 ? args[1] : 0);
    } else if (name == "rotate") {
      tooMany(3);
      if (count != 1 && count != 3) throw ESvgError("parse_rotate: Invalid number of arguments");
      if (count == 1) {
        step = agg::trans_affine_rotation(args[0] * DegToRad);
      } else {
        // Rotation about a point: move it to the origin, rotate, then move it back.
        step = agg::trans_affine_translation(-args[1], -args[2]);
        step *= agg::trans_affine_rotation(args[0] * DegToRad);
        step *= agg::trans_affine_translation(args[1], args[2]);
      }
    } else if (name == "scale") {
      tooMany(2);
      if (count < 1) throw ESvgError("parse_scale: Invalid number of arguments");
      // A scale with one argument is uniform.
      step = agg::trans_affine_scaling(args[0], count == 2 ? args[1] : args[0]);
    } else if (name == "skewX") {
      tooMany(1);
      if (count < 1) throw ESvgError("parse_skew_x: Invalid number of arguments");
      step = agg::trans_affine_skewing(args[0] * DegToRad, 0.0);
    } else if (name == "skewY") {
      tooMany(1);
      if (count < 1) throw ESvgError("parse_skew_y: Invalid number of arguments");
      step = agg::trans_affine_skewing(0.0, args[0] * DegToRad);
    } else {
      throw ESvgError("parse_transform_args: Invalid syntax");
    }
    // The function acts on the points before everything already in the matrix.
    matrix.premultiply(step);
  }
}

}  // namespace vorlan
