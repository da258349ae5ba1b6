// The depth-pass calculator and the guards of the page boxes around it.

#include <gtest/gtest.h>

#include <string>

#include "machining/DepthPasses.h"
#include "machining/OpManager.h"

namespace vorlan {
namespace {

// Messages map to short fixed strings so the info texts can be compared literally, and any key not
// listed gives "?".
TPassTexts Texts() {
  TPassTexts t;
  t.Message = [](LangKey key) {
    switch (key) {
      case LangKey::FeedPlaneBelowTop:
        return std::string("feed plane low");
      case LangKey::DepthAboveTop:
        return std::string("depth high");
      case LangKey::PassesOf:
        return std::string("passes of");
      case LangKey::PassOf:
        return std::string("pass of");
      case LangKey::LastPass:
        return std::string("Last pass:");
      case LangKey::OnePassWithThisPost:
        return std::string("one pass");
      default:
        return std::string("?");
    }
  };
  // Trailing zeros and a dangling point are trimmed: std::to_string(0.3) gives "0.300000", which
  // becomes "0.3", and 1.0 becomes "1".
  t.FormatLength = [](double v) {
    std::string s = std::to_string(v);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  };
  return t;
}

TEST(DepthPasses, PassesFromTopDepthAndIncrement) {
  struct TCase {
    const char* top;
    const char* depth;
    const char* increment;
    int count;
    double passDepth;
    bool remainder;
    double remainderDepth;
    const char* info1;
    const char* info2;
  };
  // A depth of 1 with 0.3 gives three full passes (0.9) and a 0.1 remainder shown in the second
  // text; without a remainder the first text is empty and the second holds the count. An increment
  // of zero, or one larger than the depth, cuts the whole depth in one pass.
  const TCase cases[] = {
      {"0", "-1", "0.3", 3, 0.3, true, 0.1, "3 passes of 0.3", "Last pass: 0.1"},
      {"0", "-1", "0.25", 4, 0.25, false, 0, "", "4 passes of 0.25"},
      {"0", "-1", "0", 1, 1, false, 0, "", "1 pass of 1"},
      {"0", "-1", "2", 1, 1, false, 0, "", "1 pass of 1"},
      {"0", "0", "0.5", 1, 0, false, 0, "", "1 pass of 0"},
      // A depth above the top counts by its size; a negative increment by its size.
      {"-1", "1", "0.5", 4, 0.5, false, 0, "", "4 passes of 0.5"},
      {"0", "-1", "-0.5", 2, 0.5, false, 0, "", "2 passes of 0.5"},
      // The increment is rounded to 4 decimals before it divides.
      {"0", "-1", "0.33333", 3, 0.3333, false, 0.0001, "", "3 passes of 0.3333"},
  };
  for (const TCase& c : cases) {
    TOpManagerField op(OpKind::Contour);
    ASSERT_TRUE(ComputePasses(op, c.top, c.depth, c.increment, false, Texts(), {}))
        << c.top << " " << c.depth << " " << c.increment;
    EXPECT_EQ(op.Params.PassCount, c.count) << c.increment;
    EXPECT_NEAR(op.Params.PassDepth, c.passDepth, 1e-12) << c.increment;
    EXPECT_EQ(op.Params.HasRemainder, c.remainder) << c.increment;
    EXPECT_NEAR(op.Params.RemainderDepth, c.remainderDepth, 1e-9) << c.increment;
    EXPECT_EQ(op.PassInfo1, c.info1) << c.increment;
    EXPECT_EQ(op.PassInfo2, c.info2) << c.increment;
  }
}

TEST(DepthPasses, TextsThatAreNotNumbersChangeNothing) {
  // "1e999" overflows a double and "0.0001x" has trailing text; each is refused and leaves the op
  // untouched.
  for (const char* increment : {"", ".", "abc", "1e999", "0.0001x"}) {
    TOpManagerField op(OpKind::Contour);
    op.Params.PassCount = 7;
    op.PassInfo2 = "kept";
    EXPECT_FALSE(ComputePasses(op, "0", "-1", increment, false, Texts(), {})) << increment;
    EXPECT_EQ(op.Params.PassCount, 7);
    EXPECT_EQ(op.PassInfo2, "kept");
  }
  // A depth that would need more passes than a count holds.
  TOpManagerField op(OpKind::Contour);
  // A depth of 1e12 in steps of 0.0002 would need 5e15 passes, too many for the count, so the call
  // fails and the count stays at 1.
  EXPECT_FALSE(ComputePasses(op, "0", "-1e12", "0.0002", false, Texts(), {}));
  EXPECT_EQ(op.Params.PassCount, 1);
  // An increment that rounds to nothing while the tolerance is smaller still cuts in one pass.
  EXPECT_TRUE(ComputePasses(op, "0", "-1", "0.00001", false, Texts(), {1e-9, 0.002}));
  EXPECT_EQ(op.Params.PassCount, 1);
  EXPECT_EQ(op.Params.PassDepth, 1);
}

TEST(DepthPasses, APostProcessorThatCutsInOnePassOverridesTheBoxes) {
  TOpManagerField op(OpKind::Pocket);
  op.Params.PassCount = 5;
  op.Params.HasRemainder = true;
  op.PassInfo1 = "x";
  // Even empty texts are accepted when the post processor cuts in one pass, and the result becomes
  // one pass with no remainder.
  EXPECT_TRUE(ComputePasses(op, "", "", "", true, Texts(), {}));
  EXPECT_EQ(op.Params.PassCount, 1);
  EXPECT_FALSE(op.Params.HasRemainder);
  EXPECT_EQ(op.PassInfo1, "");
  EXPECT_EQ(op.PassInfo2, "one pass");
}

TEST(DepthPasses, TheBoxGuards) {
  TOpManagerField op(OpKind::Contour);
  // A half-typed changed box does nothing.
  for (const char* text : {"", ".", "-"})
    EXPECT_FALSE(PassBoxChanged(op, TPassBox::Depth, "5", "0", text, "0.5", false, Texts(), {}));
  // Depth above the top: calculated, then the warning.
  EXPECT_TRUE(PassBoxChanged(op, TPassBox::Depth, "5", "0", "1", "0.5", false, Texts(), {}));
  EXPECT_EQ(op.PassInfo1, "");
  EXPECT_EQ(op.PassInfo2, "depth high");
  EXPECT_EQ(op.Params.PassCount, 2);
  // Feed plane not above the top: no calculation.
  op.Params.PassCount = 9;
  EXPECT_TRUE(PassBoxChanged(op, TPassBox::FeedPlane, "0", "0", "-1", "0.5", false, Texts(), {}));
  EXPECT_EQ(op.PassInfo2, "feed plane low");
  EXPECT_EQ(op.Params.PassCount, 9);
  EXPECT_TRUE(PassBoxChanged(op, TPassBox::Top, "5", "0", "-1", "0.5", false, Texts(), {}));
  EXPECT_EQ(op.Params.PassCount, 2);
  EXPECT_EQ(op.PassInfo2, "2 passes of 0.5");
  // An increment of 0.3 leaves a remainder, so the pass count moves to the first text.
  EXPECT_TRUE(PassBoxChanged(op, TPassBox::Increment, "5", "0", "-1", "0.3", false, Texts(), {}));
  EXPECT_EQ(op.PassInfo1, "3 passes of 0.3");
}

}  // namespace
}  // namespace vorlan
