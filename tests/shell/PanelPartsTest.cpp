// The smaller pieces of the panels as a user meets them: the glyph boxes of the text panels, the keys
// the text amounts take, the sizes the tool window opens at, and the simulation page stepping through
// the project's operations.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "files/TTFConv.h"
#include "model/Entities.h"
#include "model/VectFont.h"
#include "platform/Language.h"
#include "shell/main/AppContext.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/GlyphPreview.h"
#include "shell/panels/TextPanels.h"
#include "shell/panels/ToolWindow.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

// Each test starts with the main window shown through ShowWindow on the world box from (-50, -50)
// to (150, 150), so ClickAt and the panels work on a visible view.
struct PanelParts : test::TWindowTest {
  PanelParts() { ShowWindow(MakeRect2D(-50, -50, 150, 150)); }
  // Looks the text panels up by object name and dereferences the result, so the main window must
  // hold a child named TextPanels.
  TTextPanels& TextPanels() { return *window.findChild<TTextPanels*>("TextPanels"); }
  // How many pixels of the widget are of this colour.
  static int Pixels(QWidget& widget, QColor colour) {
    // Only exact colour matches count, so the blended edge pixels of a line are left out; the
    // tests therefore ask for a floor, not an exact number.
    const QImage image = widget.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == colour) ++count;
    return count;
  }
};

TEST(GlyphPicture, AnOutlineFitsTheBoxWithItsMarginAndYUp) {
  // An L: up the left side, along the bottom; 100 wide and 200 high in glyph units.
  TStrokeCollection strokes;
  strokes.Add({0, 0, 200, 0, 0});
  strokes.Add({0, 0, 0, 100, 0});
  // Box 140 x 120: min((140 - 20) / 101, (120 - 20) / 201) = 100 / 201.
  const TGlyphPicture picture = TrueTypeGlyphPicture(strokes, QSize(140, 120));
  ASSERT_EQ(picture.Lines.size(), 2u);
  // The height of 200 sets the scale, k = 100 / 201 ≈ 0.4975. The first stroke runs down the
  // screen from y 10 to about 109.5, and the 100-wide base ends at x ≈ 59.75.
  const double k = 100.0 / 201;
  EXPECT_DOUBLE_EQ(picture.Lines[0].p1().x(), 10);
  EXPECT_DOUBLE_EQ(picture.Lines[0].p1().y(), 10) << "the top of the glyph is at the top of the box";
  EXPECT_DOUBLE_EQ(picture.Lines[0].p2().y(), 10 + 200 * k);
  EXPECT_DOUBLE_EQ(picture.Lines[1].p2().x(), 10 + 100 * k);
  // A square at each stroke's start.
  ASSERT_EQ(picture.Squares.size(), 2u);
  EXPECT_EQ(picture.Squares[1], picture.Lines[1].p1());
}

TEST(GlyphPicture, ASingleLineGlyphGoesThroughTheFixedMappingWithAMargin) {
  TVectChar glyph;
  glyph.AddStroke({MakePoint2D(0, 0), MakePoint2D(0.5, 1), MakePoint2D(1, 0)});
  glyph.AddStroke({MakePoint2D(0.2, 0.4), MakePoint2D(0.8, 0.4)});
  const TGlyphPicture picture = SingleLineGlyphPicture(glyph);
  // The three-point stroke gives two lines and the two-point stroke gives one, so three in all.
  ASSERT_EQ(picture.Lines.size(), 3u);
  // The fixed mapping is 100 pixels per unit with a margin of 10 and Y flipped about 110. For
  // example, (0, 0) goes to (10, 110) and (0.5, 1) goes to (60, 10).
  EXPECT_EQ(picture.Lines[0], QLineF(10, 110, 60, 10));
  // (0.2, 0.4) and (0.8, 0.4) map to (30, 70) and (90, 70) by the same rule.
  EXPECT_EQ(picture.Lines[2], QLineF(30, 70, 90, 70));
  // Squares at every point after a stroke's first.
  const std::vector<QPointF> squares{{60, 10}, {110, 110}, {90, 70}};
  EXPECT_EQ(picture.Squares, squares);

  // A glyph centred on X = 0 moves right until its left edge is at 0.
  TVectChar centred;
  centred.AddStroke({MakePoint2D(-0.3, 0), MakePoint2D(0.3, 1)});
  // The left edge is -0.3, so x' = 10 + (x + 0.3) * 100. That maps -0.3 to 10 and 0.3 to 70, while
  // Y keeps the 110 - y * 100 rule.
  EXPECT_EQ(SingleLineGlyphPicture(centred).Lines[0], QLineF(10, 110, 70, 10));
}

TEST_F(PanelParts, TheTextPanelsShowTheLetterBInRedWithLimeSquares) {
  Find("mnuTextTT")->trigger();
  QCoreApplication::processEvents();
  TGlyphPreview& outline = TextPanels().TrueTypePreview();
  const TGlyphPicture before = outline.Picture();
  ASSERT_FALSE(before.Lines.empty());
  // Every end point must stay inside the 10-pixel margin of the preview; the 1e-9 leaves room for
  // floating-point rounding at the edges.
  for (const QLineF& line : before.Lines)
    for (const QPointF& p : {line.p1(), line.p2()}) {
      EXPECT_GE(p.x(), 10 - 1e-9);
      EXPECT_LE(p.x(), outline.width() - 10 + 1e-9);
      EXPECT_GE(p.y(), 10 - 1e-9);
      EXPECT_LE(p.y(), outline.height() - 10 + 1e-9);
    }
  // Red is the colour of the outline's lines and pure green is the colour of its start squares.
  EXPECT_GT(Pixels(outline, Qt::red), 20);
  EXPECT_GT(Pixels(outline, QColor(0, 255, 0)), 20);
  // Finer curve steps cut the bowl of the b into more pieces.
  InTools<QSpinBox>("sedApprFont")->setValue(8);
  EXPECT_GT(outline.Picture().Lines.size(), before.Lines.size());
  // The panel goes only after the Cancel handler returns, so the test runs the event loop until it
  // is gone before starting the next command.
  InTools<QPushButton>("sbtCancelTT")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ToolWindow().PanelShowing(); }));

  Find("mnuTextSL")->trigger();
  QCoreApplication::processEvents();
  TGlyphPreview& strokes = TextPanels().SingleLinePreview();
  const TVectFont* font = context.Fonts().FontAt(TextPanels().Layout().SingleLineFont());
  ASSERT_NE(font, nullptr);
  const TVectChar* b = font->GetChar('b');
  ASSERT_NE(b, nullptr);
  const TGlyphPicture shown = strokes.Picture();
  ASSERT_FALSE(shown.Lines.empty());
  const TPoint2D first = b->Stroke(0)[0];
  // A glyph whose extent starts right of 0 keeps its offset; only one reaching left of 0 is
  // shifted, as in the GlyphPicture tests.
  const double left = std::min(0.0, b->Extent().Left());
  EXPECT_EQ(shown.Lines[0].p1(), QPointF(10 + (first.X - left) * 100, 110 - first.Y * 100));
  for (const QLineF& line : shown.Lines) EXPECT_GE(std::min(line.x1(), line.x2()), 10);
  EXPECT_GT(Pixels(strokes, Qt::red), 20);
  EXPECT_GT(Pixels(strokes, QColor(0, 255, 0)), 4);
}

TEST_F(PanelParts, TextHeightsAndGapsTakeNoMinusSignTheRotationDoes) {
  struct TCase {
    const char* Command;
    const char* Field;
    const char* Shown;
  };
  const TCase cases[] = {{"mnuTextTT", "txtAltTT", "2.5"},  {"mnuTextTT", "txtHSpaTT", "2.5"},
                         {"mnuTextTT", "txtVSpaTT", "2.5"}, {"mnuTextTT", "txtRotTT", "-2.5"},
                         {"mnuTextSL", "txtAltSL", "2.5"},  {"mnuTextSL", "txtHSpaSL", "2.5"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Field);
    // HideNow at the end of each pass closes the panel, so every case opens its own command's
    // panel again.
    if (!window.ToolWindow().PanelShowing()) Find(c.Command)->trigger();
    auto* box = InTools<QLineEdit>(c.Field);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    // The text is typed key by key, so each field's validator sees the minus sign on its own and
    // either takes it or drops it.
    QTest::keyClicks(box, "-2.5");
    EXPECT_EQ(box->text().toStdString(), c.Shown);
    box->setText("1");
    window.ToolWindow().HideNow();
  }
}

TEST_F(PanelParts, TheTreeWindowKeepsItsWidthWhateverTheWindowDoes) {
  auto* dock = Find<QDockWidget>("toolWin");
  ASSERT_NE(dock, nullptr);
  for (const QSize size : {QSize(900, 700), QSize(1400, 900), QSize(700, 500)}) {
    window.resize(size);
    QCoreApplication::processEvents();
    // The dock's content stays 236 wide at all three window sizes because its minimum and maximum
    // widths are the same.
    EXPECT_EQ(dock->widget()->width(), 236) << size.width();
    EXPECT_EQ(dock->widget()->minimumWidth(), dock->widget()->maximumWidth());
  }
}

TEST_F(PanelParts, TheToolWindowOpensAtEachPanelsSize) {
  struct TCase {
    const char* Command;
    const char* TitleKey;
    QSize Size;
  };
  window.Document().AddObjectOnLayer(-1, 0, std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(40, 0)));
  // The expected sizes are width by height of the whole tool window as each panel opens.
  const TCase cases[] = {{"mnuDeleteSmall", "twDelSmall", {272, 220}},
                         {"mnuChangeLayer", "twCaLayer", {272, 100}},
                         {"mnuPtAlong", "twPtAlong", {233, 264}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.TitleKey);
    Find(c.Command)->trigger();
    ASSERT_EQ(window.ToolWindow().PanelTitleKey(), c.TitleKey);
    EXPECT_EQ(window.ToolWindow().size(), c.Size);
    window.ToolWindow().HideNow();
    window.Program().StopOperation();
  }
  // Explode shows its report once it has run.
  auto* poly = window.Document().AddObjectOnLayer(
      -1, 0,
      std::make_unique<TPolyline2D>(-1, std::vector{MakePoint2D(10, 10), MakePoint2D(20, 10), MakePoint2D(20, 20)}));
  ASSERT_NE(poly, nullptr);
  window.Viewport().Repaint();
  // The clicks at (5, 5) and (25, 25) are opposite corners of a window that encloses every point
  // of the polyline, all of which lie between 10 and 20.
  Find<QToolButton>("sbtWinSel")->click();
  Find("mnuExplode")->trigger();
  ClickAt(5, 5);
  ClickAt(25, 25);
  ASSERT_EQ(window.ToolWindow().PanelTitleKey(), "twExplode");
  // The explode panel comes up only after the selection has run, at 224 x 160.
  EXPECT_EQ(window.ToolWindow().size(), QSize(224, 160));
}

TEST_F(PanelParts, ClearingTheDrawingSaysTheOperationsGoToo) {
  window.Document().AddObjectOnLayer(-1, 0, std::make_unique<TLine2D>(-1, MakePoint2D(0, 5), MakePoint2D(40, 5)));
  // This scripts the reply to the next message, so NewDrawing asks its question and is cancelled
  // without clearing the drawing.
  services.Answer(TMessageResult::Cancel);
  window.NewDrawing();
  ASSERT_EQ(services.Messages.size(), 1u);
  const test::TMessageCall& question = services.Messages.back();
  EXPECT_EQ(question.CheckText, context.Language().LangString(LangKey::AlsoDeleteOperations));
  // Checked through the language lookup and against the literal English text, so an empty lookup
  // cannot pass.
  EXPECT_EQ(question.CheckText, "Also delete the machining operations");
  // The box is shown ticked and cannot be unticked: the operations always go with the drawing.
  EXPECT_TRUE(question.CheckChecked);
  EXPECT_FALSE(question.CheckEnabled);
  // Only that question carries it.
  services.Answer(TMessageResult::Cancel);
  EXPECT_FALSE(window.AskToSaveChanges());
  EXPECT_EQ(services.Messages.back().CheckText, "");
}

}  // namespace
}  // namespace vorlan
