/*
 * Turns the pass boxes' texts into an operation's pass count, pass depth and remainder, and into
 * its two pass lines. ComputePasses parses all three texts before it writes anything, so a false
 * return leaves op as it was. PassBoxChanged picks the changed box's text, rejects partial input,
 * and calls ComputePasses. For the depth box it may then replace the lines with a warning; for the
 * top or feed plane boxes it shows a warning instead of calling ComputePasses.
 */
#include "machining/DepthPasses.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "machining/OpManager.h"
#include "platform/NumberText.h"

namespace vorlan {

double RoundTo4(double value) {
  // nearbyint follows the default rounding mode, which rounds ties to even.
  return std::nearbyint(value * 10000.0) / 10000.0;
}

bool ComputePasses(TOpManagerField& op, std::string_view topText, std::string_view depthText,
                   std::string_view incrementText, bool singlePass, const TPassTexts& texts,
                   const TPassTolerances& tolerances) {
  TParametriOperazione& params = op.Params;
  // PassDepth and RemainderDepth keep their previous values here.
  if (singlePass) {
    params.PassCount = 1;
    params.HasRemainder = false;
    op.PassInfo1.clear();
    op.PassInfo2 = texts.Message(LangKey::OnePassWithThisPost);
    return true;
  }
  if (incrementText.empty() || incrementText == ".") return false;
  const std::optional<double> top = ParseNumberText(topText);
  const std::optional<double> depth = ParseNumberText(depthText);
  const std::optional<double> increment = ParseNumberText(incrementText);
  if (!top || !depth || !increment) return false;

  const double total = std::fabs(*top - *depth);
  double passDepth = std::fabs(*increment) <= tolerances.SystemTol ? total : RoundTo4(std::fabs(*increment));
  // An increment that rounds away to nothing would divide by zero: it cuts the whole depth at once.
  if (passDepth <= 0 || total < passDepth) passDepth = total;
  std::int32_t passCount = 1;
  if (!(total <= tolerances.SystemTol)) {
    // Rounding before truncating stops a quotient such as 2.9999999 from losing a pass. For
    // example, a total of 10 with an increment of 3 gives trunc(3.3333), which is 3 passes.
    const double passes = std::trunc(RoundTo4(total / passDepth));
    if (!(passes >= 1 && passes <= double(std::numeric_limits<std::int32_t>::max()))) return false;
    passCount = static_cast<std::int32_t>(passes);
  }
  const std::string word = " " + texts.Message(passCount < 2 ? LangKey::PassOf : LangKey::PassesOf) + " ";
  const double remainder = total - passCount * passDepth;
  // The depth is recomputed so that the count times the depth, plus the remainder, makes the
  // total. Continuing the example, the remainder is 10 − 9 = 1 and the pass depth is 9 / 3 = 3.
  passDepth = (total - remainder) / passCount;

  params.PassCount = passCount;
  params.PassDepth = passDepth;
  params.RemainderDepth = remainder;
  const std::string passes = std::to_string(passCount) + word + texts.FormatLength(passDepth);
  // A remainder up to ChainTol counts as none, although RemainderDepth still stores it. With a
  // total of 10 and an increment of 2.5, there are 4 passes with no remainder, and only the second
  // line is filled.
  if (remainder > tolerances.ChainTol) {
    op.PassInfo1 = passes;
    op.PassInfo2 = texts.Message(LangKey::LastPass) + " " + texts.FormatLength(remainder);
    params.HasRemainder = true;
  } else {
    op.PassInfo1.clear();
    op.PassInfo2 = passes;
    params.HasRemainder = false;
  }
  return true;
}

bool PassBoxChanged(TOpManagerField& op, TPassBox changed, std::string_view feedPlaneText, std::string_view topText,
                    std::string_view depthText, std::string_view incrementText, bool singlePass,
                    const TPassTexts& texts, const TPassTolerances& tolerances) {
  const std::string_view changedText = changed == TPassBox::FeedPlane ? feedPlaneText
                                       : changed == TPassBox::Top     ? topText
                                       : changed == TPassBox::Depth   ? depthText
                                                                      : incrementText;
  if (changedText.empty() || changedText == "." || changedText == "-") return false;
  switch (changed) {
    case TPassBox::Depth: {
      // The pass values are updated even when the message below replaces the lines, and the result
      // of ComputePasses is ignored.
      ComputePasses(op, topText, depthText, incrementText, singlePass, texts, tolerances);
      const std::optional<double> top = ParseNumberText(topText);
      const std::optional<double> depth = ParseNumberText(depthText);
      if (top && depth && *depth > *top) {
        op.PassInfo1.clear();
        op.PassInfo2 = texts.Message(LangKey::DepthAboveTop);
      }
      return true;
    }
    case TPassBox::FeedPlane:
    case TPassBox::Top: {
      const std::optional<double> feedPlane = ParseNumberText(feedPlaneText);
      const std::optional<double> top = ParseNumberText(topText);
      if (!feedPlane || !top) return false;
      // The feed plane must lie strictly above the top; equal heights give the warning.
      if (*feedPlane > *top) {
        ComputePasses(op, topText, depthText, incrementText, singlePass, texts, tolerances);
      } else {
        op.PassInfo1.clear();
        op.PassInfo2 = texts.Message(LangKey::FeedPlaneBelowTop);
      }
      return true;
    }
    case TPassBox::Increment:
      ComputePasses(op, topText, depthText, incrementText, singlePass, texts, tolerances);
      return true;
  }
  // Reached only by a value outside the enumerators.
  return false;
}

}  // namespace vorlan
