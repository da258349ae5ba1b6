#include "model/JustifiedVectText2D.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "model/ClassRegistry.h"
#include "model/TesrakException.h"
#include "model/VectFont.h"
#include "platform/Stream.h"
#include "support/RecordingCanvas.h"

namespace vorlan {
namespace {

// A small font whose glyph sizes make the layout easy to follow:
//   'A' (0, 0)-(0.6, 1), a caret;  'B' (0, -0.25)-(0.5, 1), with a descender;  'I' a bar of width 0.
std::unique_ptr<TVectFont> SmallFont() {
  auto font = std::make_unique<TVectFont>();
  auto glyph = [&](char code, std::vector<TPoint2D> stroke) {
    auto c = std::make_unique<TVectChar>();
    c->AddStroke(stroke);
    font->SetChar(std::int32_t(code), std::move(c));
  };
  glyph('A', {MakePoint2D(0, 0), MakePoint2D(0.3, 1), MakePoint2D(0.6, 0)});
  glyph('B', {MakePoint2D(0, -0.25), MakePoint2D(0, 1), MakePoint2D(0.5, 1)});
  glyph('I', {MakePoint2D(0, 0), MakePoint2D(0, 1)});
  return font;
}

void ExpectBox(const TRect2D& r, double left, double bottom, double right, double top) {
  EXPECT_NEAR(r.Left(), left, 1e-9);
  EXPECT_NEAR(r.Bottom(), bottom, 1e-9);
  EXPECT_NEAR(r.Right(), right, 1e-9);
  EXPECT_NEAR(r.Top(), top, 1e-9);
}

std::vector<std::string> Draw(TJustifiedVectText2D& text, TScreenRect clip = {0, 0, 1000, 1000}) {
  test::TRecordingCanvas canvas(clip);
  text.Draw(IdentityMatrix2D, canvas, 0, ScreenToRect2D(canvas.ClipRect()));
  return canvas.Strokes();
}

struct TMessages {
  std::vector<std::string> Texts;
  TVectFontMessageSink Sink() {
    return [this](const std::string& text) { Texts.push_back(text); };
  }
};

TEST(JustifiedVectText2D, UnitTextBoxFollowsGlyphsSpacesAndLines) {
  const auto font = SmallFont();
  struct Case {
    const char* Text;
    double Right, Bottom;
  };
  const Case cases[] = {
      {"A", 0.6, 0},
      {"AB", 1.2, -0.25},      // 0.6 + 0.1 + 0.5; B's descender
      {"A A", 1.9, 0},         // a space without glyph is 0.5 wide in the box
      {"A\r\nB", 0.6, -1.27},  // second line: 1 - (0.02 + 1) - 1.25
      {"A\rB", 0.6, -1.27},    // the line feed is optional
      {"AB\r\nA", 1.2, -1.27},
      {"I", 0, 0},
      {"", 0, 1},
      // A character without glyph counts as the default bar, height included (else the bar would
      // stand outside a box of no height).
      {"\x01\x01", 0.1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    ExpectBox(TJustifiedVectText2D::UnitTextBox(*font, c.Text, 0.1, 0.02), 0, c.Bottom, c.Right, 1);
  }
}

TEST(JustifiedVectText2D, TextBoxIsPlacedInTheFrameByTheJustifications) {
  const auto font = SmallFont();
  // "AB" at height 10: a box 12 wide from 2.5 below the baseline to 10 above it.
  struct Case {
    std::uint8_t H, V;
    double Left, Bottom;
  };
  const Case cases[] = {
      {0, 0, 0, 27.5}, {1, 0, 88, 27.5}, {2, 0, 44, 27.5},  // top: the box top on the frame top
      {0, 1, 0, 0},                                         // bottom: the box bottom on the frame bottom
      {0, 2, 0, 17.5},                                      // middle: the baseline on the frame middle
      {7, 9, 0, 27.5},                                      // unknown values act as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.H) << "," << int(c.V));
    TJustifiedVectText2D text(1, "AB", 10, MakeRect2D(100, 40, 0, 0), font.get());
    text.HJustification = c.H;
    text.VJustification = c.V;
    text.UpdateAndNotify();
    ExpectBox(text.TextBox(), c.Left, c.Bottom, c.Left + 12, c.Bottom + 12.5);
    ExpectBox(text.Box(), c.Left, c.Bottom, c.Left + 12, c.Bottom + 12.5);
    EXPECT_DOUBLE_EQ(text.BasePoint().X, 0);
    EXPECT_DOUBLE_EQ(text.BasePoint().Y, 30);
  }
}

TEST(JustifiedVectText2D, SpacingSettersRelayTheText) {
  const auto font = SmallFont();
  TJustifiedVectText2D text(1, "AA\rA", 10, MakeRect2D(0, 0, 100, 40), font.get());
  EXPECT_DOUBLE_EQ(text.CharSpace(), 0.1);
  EXPECT_DOUBLE_EQ(text.InterLine(), 0.02);
  text.SetCharSpace(0.5);
  text.SetInterLine(1);
  // 0.6 + 0.5 + 0.6 wide; two lines of 1 with 1 between.
  ExpectBox(text.Box(), 0, 10, 17, 40);
}

TEST(JustifiedVectText2D, TwoLinesAreDrawnOneBelowTheOtherWithoutTheLineFeed) {
  const auto font = SmallFont();
  TJustifiedVectText2D text(1, "A\r\nB", 100, MakeRect2D(0, 0, 1000, 400), font.get());
  // The first baseline sits a height below the frame top; the second a line (1) and InterLine below.
  EXPECT_EQ(Draw(text), (std::vector<std::string>{"0,300 30,400 60,300", "0,173 0,298 50,298"}));
}

TEST(JustifiedVectText2D, RightJustificationEndsTheWidestLineAtTheFrameRight) {
  const auto font = SmallFont();
  TJustifiedVectText2D text(1, "AB\r\nA", 100, MakeRect2D(0, 0, 1000, 400), font.get());
  text.HJustification = 1;
  text.UpdateAndNotify();
  EXPECT_DOUBLE_EQ(text.TextBox().Right(), 1000);
  // Lines are not justified one by one: the short line starts where the wide one does.
  EXPECT_EQ(Draw(text), (std::vector<std::string>{"880,300 910,400 940,300", "950,275 950,400 1000,400",
                                                  "880,173 910,273 940,173"}));
}

TEST(JustifiedVectText2D, MissingGlyphsDrawTheDefaultBarInsideTheExtent) {
  TVectFont empty;  // as read from a file holding only the end record
  TJustifiedVectText2D text(1, "AB", 100, MakeRect2D(0, 0, 1000, 400), &empty);
  EXPECT_EQ(Draw(text), (std::vector<std::string>{"0,300 0,380", "10,300 10,380"}));
  ExpectBox(text.Box(), 0, 300, 10, 400);
}

TEST(JustifiedVectText2D, StrokesAreClippedToTheCanvas) {
  const auto font = SmallFont();
  TJustifiedVectText2D text(1, "AB", 100, MakeRect2D(0, 0, 1000, 400), font.get());
  text.DrawBox = true;
  test::TRecordingCanvas canvas({0, 0, 40, 1000});
  text.Draw(IdentityMatrix2D, canvas, 0, ScreenToRect2D(canvas.ClipRect()));
  ASSERT_FALSE(canvas.Calls.empty());
  for (const auto& call : canvas.Calls)
    for (const TScreenPoint& p : call.Points) EXPECT_LE(p.X, 40) << test::PointsText(call.Points);
}

TEST(JustifiedVectText2D, PickingHitsTheTextBox) {
  const auto font = SmallFont();
  TJustifiedVectText2D text(1, "AB", 10, MakeRect2D(0, 0, 100, 40), font.get());  // box (0, 27.5)-(12, 40)
  struct Case {
    double X, Y;
    int Result;
    double Distance;
  };
  const Case cases[] = {
      {6, 27.6, PickOnOutline, 0.1}, {12.5, 33, PickOnOutline, 0.5}, {6, 33, PickInside, 1},
      {50, 50, PickMiss, 1e8},       {0.2, 0.1, 0, 0.2236067977},  // control point P0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.X << "," << c.Y);
    double distance = 0;
    EXPECT_EQ(text.PickTest(MakePoint2D(c.X, c.Y), 1, distance), c.Result);
    EXPECT_NEAR(distance, c.Distance, 1e-9);
  }
  text.Transform(TranslationMatrix2D(100, 0));
  double distance = 0;
  EXPECT_EQ(text.PickTest(MakePoint2D(106, 33), 1, distance), PickInside);
  EXPECT_EQ(text.PickTest(MakePoint2D(6, 33), 1, distance), PickMiss);
  text.Enabled = false;
  EXPECT_EQ(text.PickTest(MakePoint2D(106, 33), 1, distance), PickMiss);
}

std::string Saved(TJustifiedVectText2D& text) {
  TMemoryStream stream;
  text.SaveToStream(stream);
  return stream.Bytes();
}

std::unique_ptr<TJustifiedVectText2D> Loaded(const std::string& bytes, const TVectFontRegistry* fonts) {
  auto object = ModelClasses().CreateObject(ModelClasses().FindIndex("TJustifiedVectText2D"));
  auto* text = dynamic_cast<TJustifiedVectText2D*>(object.get());
  if (!text) return nullptr;
  object.release();
  std::unique_ptr<TJustifiedVectText2D> result(text);
  result->SetFontRegistry(fonts);
  TMemoryStream stream(bytes);
  result->LoadFromStream(stream, "CAD422");
  EXPECT_EQ(stream.Remaining(), 0u);
  result->UpdateAndNotify();
  return result;
}

// A text as written with font 5 of a registry.
struct TStoredText {
  TVectFontRegistry Registry;
  const TVectFont* Font = nullptr;
  std::string Bytes;

  TStoredText() {
    Registry.RegisterFont(5, SmallFont());
    Font = Registry.FontAt(5);
    TJustifiedVectText2D text(3, "AB\r\nA", 10, MakeRect2D(0, 0, 100, 40), Font, &Registry);
    text.HJustification = 2;
    text.VJustification = 1;
    text.DrawBox = true;
    text.SetCharSpace(0.25);
    text.SetInterLine(0.5);
    text.Layer = 7;
    Bytes = Saved(text);
  }
};

TEST(JustifiedVectText2D, StreamRoundTripUsesTheRegistryIndex) {
  EXPECT_EQ(ModelClasses().FindIndex("TJustifiedVectText2D"), 14);
  TStoredText stored;
  const auto text = Loaded(stored.Bytes, &stored.Registry);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->ID, 3);
  EXPECT_EQ(text->Layer, 7);
  EXPECT_EQ(text->Text, "AB\r\nA");
  EXPECT_EQ(text->Font(), stored.Font);
  EXPECT_EQ(text->StoredFontIndex(), 5);
  EXPECT_EQ(text->HJustification, 2);
  EXPECT_EQ(text->VJustification, 1);
  EXPECT_TRUE(text->DrawBox);
  EXPECT_DOUBLE_EQ(text->Height, 10);
  EXPECT_DOUBLE_EQ(text->CharSpace(), 0.25);
  EXPECT_DOUBLE_EQ(text->InterLine(), 0.5);
  ASSERT_EQ(text->ControlPoints().Count(), 2);
  EXPECT_DOUBLE_EQ(text->ControlPoints()[1].X, 100);
  EXPECT_EQ(Saved(*text), stored.Bytes);
}

TEST(JustifiedVectText2D, ATextWhoseFontIsMissingKeepsItsIndexDrawsBoxesAndSavesAgain) {
  TStoredText stored;
  TMessages messages;
  TVectFontRegistry without(messages.Sink());
  const auto text = Loaded(stored.Bytes, &without);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Font(), nullptr);
  EXPECT_EQ(text->StoredFontIndex(), 5);
  EXPECT_EQ(messages.Texts, std::vector<std::string>{"Font class not found. Font not assigned"});

  // Every character is the outline of an empty cell 0.6 wide and 1 high.
  text->DrawBox = false;
  text->HJustification = 0;
  text->VJustification = 0;
  text->SetCharSpace(0.1);
  text->SetInterLine(0.02);
  text->Text = "AB";
  text->UpdateAndNotify();
  EXPECT_EQ(Draw(*text), (std::vector<std::string>{"0,30 6,30 6,40 0,40 0,30", "7,30 13,30 13,40 7,40 7,30"}));
  ExpectBox(text->Box(), 0, 30, 13, 40);

  // Unchanged, it writes the bytes it was read from.
  const auto again = Loaded(stored.Bytes, &without);
  EXPECT_EQ(Saved(*again), stored.Bytes);
}

TEST(JustifiedVectText2D, FontIndicesOutsideTheRegistryAreNeverUsedAndWrittenBackAsRead) {
  TStoredText stored;
  // The index field sits after the text bytes: patch it to values no slot has.
  const std::size_t indexAt = stored.Bytes.size() - (4 + 3 + 24);
  for (std::int32_t index : {-3, INT_MIN, 513, INT_MAX}) {
    SCOPED_TRACE(index);
    std::string bytes = stored.Bytes;
    std::memcpy(bytes.data() + indexAt, &index, sizeof index);
    TMessages messages;
    TVectFontRegistry fonts(messages.Sink());
    fonts.RegisterFont(0, SmallFont());
    const auto orphan = Loaded(bytes, &fonts);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->Font(), nullptr);
    EXPECT_EQ(messages.Texts.size(), 1u);
    EXPECT_EQ(Saved(*orphan), bytes);

    // With a default font the text is drawn with it, and still keeps its own index.
    fonts.SetDefaultFontIndex(0);
    const auto standIn = Loaded(bytes, &fonts);
    EXPECT_EQ(standIn->Font(), fonts.FontAt(0));
    EXPECT_EQ(Saved(*standIn), bytes);
  }
}

TEST(JustifiedVectText2D, ATextReadWithoutRegistryFindsItsFontWhenOneIsAttached) {
  TStoredText stored;
  const auto text = Loaded(stored.Bytes, nullptr);
  EXPECT_EQ(text->Font(), nullptr);
  text->SetFontRegistry(&stored.Registry);
  EXPECT_EQ(text->Font(), stored.Font);
  ExpectBox(text->Box(), 43.25, 0, 56.75, 27.5);  // laid out with the font's glyphs, not with cell boxes
}

TEST(JustifiedVectText2D, WritingATextWhoseFontIsNotRegisteredRaisesAndWritesNothing) {
  TVectFontRegistry registry;
  const auto loose = SmallFont();
  for (const TVectFontRegistry* fonts : std::vector<const TVectFontRegistry*>{&registry, nullptr}) {
    TJustifiedVectText2D text(1, "A", 10, MakeRect2D(0, 0, 100, 40), loose.get(), fonts);
    TMemoryStream stream;
    try {
      text.SaveToStream(stream);
      ADD_FAILURE() << "an unregistered font was written";
    } catch (const ECADObjClassNotFound& e) {
      EXPECT_STREQ(e.what(), "TesrakFindFontIndex: Font not found");
    }
    EXPECT_EQ(stream.Size(), 0u);
  }
}

TEST(JustifiedVectText2D, DamagedTextLengthsAreRefused) {
  TStoredText stored;
  const std::size_t lengthAt = stored.Bytes.size() - (4 + 5 + 4 + 3 + 24);
  for (std::int32_t length : {-1, INT_MIN, INT_MAX, 6}) {
    SCOPED_TRACE(length);
    std::string bytes = stored.Bytes;
    std::memcpy(bytes.data() + lengthAt, &length, sizeof length);
    EXPECT_THROW(Loaded(bytes, &stored.Registry), EStreamError);
  }
}

// Stands in for the text drawn with an operating-system font.
class TSystemFontText : public TPrimitive2D, public TTextContent {
 public:
  TSystemFontText(const std::string& text, double height) : Content(text), ContentHeightValue(height) {
    InitPoints({MakePoint2D(5, 5), MakePoint2D(50, 25)}, false);
  }
  void Draw(const TMatrix2D&, TCanvas&, int, const TRect2D&) override {}
  const std::string& ContentText() const override { return Content; }
  double ContentHeight() const override { return ContentHeightValue; }
  bool ContentDrawBox() const override { return true; }

 private:
  std::string Content;
  double ContentHeightValue;
};

TEST(JustifiedVectText2D, AssignCopiesTheTextAndTheFrame) {
  TStoredText stored;
  const auto source = Loaded(stored.Bytes, &stored.Registry);
  source->Visible = false;
  TJustifiedVectText2D copy;
  copy.Assign(*source);
  EXPECT_FALSE(copy.Visible);
  EXPECT_EQ(Saved(copy).substr(5), Saved(*source).substr(5));  // all but the ID and the layer
  ExpectBox(copy.Box(), source->Box().Left(), source->Box().Bottom(), source->Box().Right(), source->Box().Top());

  TSystemFontText system("Hi", 4);
  TJustifiedVectText2D fromSystem(1, "old", 10, MakeRect2D(0, 0, 1, 1), stored.Font, &stored.Registry);
  fromSystem.HJustification = 1;
  fromSystem.Assign(system);
  EXPECT_EQ(fromSystem.Text, "Hi");
  EXPECT_DOUBLE_EQ(fromSystem.Height, 4);
  EXPECT_TRUE(fromSystem.DrawBox);
  EXPECT_EQ(fromSystem.Font(), stored.Font);
  EXPECT_EQ(fromSystem.HJustification, 1);
  EXPECT_DOUBLE_EQ(fromSystem.ControlPoints()[0].X, 5);
  EXPECT_DOUBLE_EQ(fromSystem.ControlPoints()[1].Y, 25);
  EXPECT_DOUBLE_EQ(fromSystem.TextBox().Right(), 50);  // right-justified in the copied frame
}

}  // namespace
}  // namespace vorlan
