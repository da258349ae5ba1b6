#pragma once
// The key filters of the number boxes: a box lets through only the keys its kind of number can use
// (digits, the point, the sign, an exponent) and the keys that are no characters (Backspace, Escape,
// Tab, Enter); any other key is refused with a beep and a tip under the box that says what it takes.
// They restrict single keys only, so a second point can still be typed: whoever reads the box checks
// the whole text (ParseNumberField).

#include <optional>
#include <string>

class QLineEdit;
class QWidget;

namespace vorlan {

class TUserServices;

enum class TNumberKeys {
  Integers,        // counts: "0" to "9"
  Positive,        // tolerances, sizes, distances: digits, "." and an exponent ("1e3", "1e+3")
  Signed,          // displacements, angles, factors, coordinates: digits, ".", "-" and an exponent
  SignedWithEnter  // the same, and Enter goes through to the box
};

// Installs the filter on the box (as a child of the box, it goes with it).
void AttachNumberKeys(QLineEdit& box, TNumberKeys keys);

// The number a box holds ("." as the decimal point, blanks around it allowed), or none.
std::optional<double> ParseNumberField(const std::string& text);

// The number of a box; when it holds something else, the user is told which field (by its caption)
// and none comes back, so the caller changes nothing.
std::optional<double> ReadNumberField(const QLineEdit& box, const std::string& fieldCaption, TUserServices& services,
                                      const std::string& messageCaption);

}  // namespace vorlan
