#pragma once
// The depth-pass calculator of the contour and pocket pages: from the top of the part, the final depth
// and the depth per pass it works out how many full passes the cut takes, how deep each is, and the
// shallower last pass when the depth does not divide evenly. It runs while the user types, so it takes
// the boxes' texts and leaves everything as it was while a text is not (yet) a number.

#include <functional>
#include <string>
#include <string_view>

#include "platform/LanguageKeys.h"

namespace vorlan {

class TOpManagerField;

struct TPassTexts {
  // A text of the String section.
  std::function<std::string(LangKey)> Message;
  // A length as the configuration writes it.
  std::function<std::string(double)> FormatLength;
};

struct TPassTolerances {
  double SystemTol = 0.0001;
  double ChainTol = 0.002;
};

// Rounds to 4 decimals, ties to even.
double RoundTo4(double value);

// Sets PassCount, PassDepth, HasRemainder, RemainderDepth and the two pass lines of op. singlePass is
// true when the post-processor cuts the whole depth at once (Omit_Z or LPJ_Post): one pass and message
// 724. An increment text that is empty or "." changes nothing; so does a text that is not a number, or a
// depth that would need more passes than a count can hold. An increment of zero (or below, taken as its
// size) cuts the whole depth in one pass. Returns whether op changed.
bool ComputePasses(TOpManagerField& op, std::string_view topText, std::string_view depthText,
                   std::string_view incrementText, bool singlePass, const TPassTexts& texts,
                   const TPassTolerances& tolerances);

// Which box of a page changed: the guards around the calculator differ.
enum class TPassBox { FeedPlane, Top, Depth, Increment };

// The calculator with the guards of the page's boxes: a changed box holding "", "." or "-" does nothing;
// a changed depth above the top gives message 703; a changed top or feed plane calculates only while the
// feed plane is above the top, and gives message 702 otherwise. Returns whether op's pass lines are to
// be shown again.
bool PassBoxChanged(TOpManagerField& op, TPassBox changed, std::string_view feedPlaneText, std::string_view topText,
                    std::string_view depthText, std::string_view incrementText, bool singlePass,
                    const TPassTexts& texts, const TPassTolerances& tolerances);

}  // namespace vorlan
