/*
 * Exercises 2D containers, source blocks and the blocks placed from them, block names, stream
 * round trips and text objects. A container owns member objects and takes its extent, picking and
 * drawing from them. A source block is a named container that placed blocks point at. Each
 * placement adds one to its References count, and deletion is refused while that count is nonzero.
 * A loaded placement holds only the source name until UpdateReference resolves it against a list
 * of source blocks. Drawing is checked through a recording canvas that logs each call with its pen
 * and points.
 */
#include "model/Container2D.h"

#include <gtest/gtest.h>

#include "model/ClassRegistry.h"
#include "model/Entities.h"
#include "model/TesrakException.h"
#include "model/Text2D.h"
#include "platform/Stream.h"
#include "support/RecordingCanvas.h"

namespace vorlan {
namespace {

// Two horizontal unit lines with IDs 7 and 8, at y=0 and y=5, so together they span the box from
// (0,0) to (1,5).
std::vector<std::unique_ptr<TObject2D>> TwoLines() {
  std::vector<std::unique_ptr<TObject2D>> objects;
  objects.push_back(std::make_unique<TLine2D>(7, MakePoint2D(0, 0), MakePoint2D(1, 0)));
  objects.push_back(std::make_unique<TLine2D>(8, MakePoint2D(0, 5), MakePoint2D(1, 5)));
  return objects;
}

TEST(Container, ExtentAndPickingReturnTheMemberId) {
  TContainer2D container(1, TwoLines());
  EXPECT_EQ(container.Box().Left(), 0);
  EXPECT_EQ(container.Box().Bottom(), 0);
  EXPECT_EQ(container.Box().Right(), 1);
  EXPECT_EQ(container.Box().Top(), 5);
  double d;
  // A hit on the second line answers that member's ID, 8, not the container's own ID 1, with
  // distance zero.
  EXPECT_EQ(container.PickTest(MakePoint2D(0.5, 5), 0.1, d), 8);
  EXPECT_NEAR(d, 0, 1e-12);
  // The point (0.5, 2.5) lies inside the box but more than the 0.1 aperture from either line, so
  // the answer is PickInExtent with the reported distance 0.2.
  EXPECT_EQ(container.PickTest(MakePoint2D(0.5, 2.5), 0.1, d), PickInExtent);
  EXPECT_NEAR(d, 0.2, 1e-12);
  EXPECT_EQ(container.PickTest(MakePoint2D(9, 9), 0.1, d), PickMiss);
}

TEST(Container, ATransformedContainerPicksItsMembersWhereTheyAreDrawn) {
  TContainer2D container(1, TwoLines());
  container.Transform(TranslationMatrix2D(10, 0));
  EXPECT_EQ(container.Box().Left(), 10);
  double d;
  EXPECT_EQ(container.PickTest(MakePoint2D(10.5, 0.05), 0.1, d), 7);
  EXPECT_EQ(container.PickTest(MakePoint2D(0.5, 0), 0.1, d), PickMiss);
}

TEST(Container, MembersAreDrawnWithTheContainersPen) {
  TContainer2D container(1, TwoLines());
  test::TRecordingCanvas canvas;
  canvas.SetPen({ColorRed, TPenStyle::Solid, TPenMode::Copy, 2});
  // Scaling by 10 maps the second line (0,5)-(1,5) to screen points 0,50 and 10,50, and both
  // strokes carry the red pen set on the canvas before the call.
  container.Draw(ScalingMatrix2D(10, 10), canvas, 0, ScreenToRect2D(canvas.ClipRect()));
  const auto strokes = canvas.CallsOf("Polyline");
  ASSERT_EQ(strokes.size(), 2u);
  for (const auto& s : strokes) EXPECT_EQ(s.Pen.Color, ColorRed);
  EXPECT_EQ(test::PointsText(strokes[1].Points), "0,50 10,50");
}

TEST(Container, AssignCopiesMembersWithTheirIds) {
  TContainer2D source(1, TwoLines());
  TContainer2D copy(2, {});
  // Assign builds new member objects that keep their IDs, since the last pointer differs from the
  // source's, and it recomputes the box to reach top 5.
  copy.Assign(source);
  ASSERT_EQ(copy.Objects.Count(), 2);
  EXPECT_EQ(copy.Objects.LastObject()->ID, 8);
  EXPECT_NE(copy.Objects.LastObject(), source.Objects.LastObject());
  EXPECT_EQ(copy.Box().Top(), 5);
  TContainer2D empty(3, {});
  // Assigning from an empty container removes every member.
  copy.Assign(empty);
  EXPECT_EQ(copy.Objects.Count(), 0);
  // While the source has an exclusive iterator open, Assign refuses with ECADListBlocked instead
  // of copying.
  auto blocked = source.Objects.GetExclusiveIterator();
  try {
    copy.Assign(source);
    FAIL();
  } catch (const ECADListBlocked& e) {
    EXPECT_STREQ(e.what(), "TContainer2D.Assign: The list has an exclusive iterator.");
  }
}

TEST(Blocks, ReferencesCountAndRefuseDeletion) {
  TGraphicObjList blocks;
  auto* source = blocks.Add(std::make_unique<TSourceBlock2D>(0, TwoLines(), "BOLT"));
  // Each TBlock2D built on the source adds one reference, so two placements give 2, and a
  // placement takes its box from the definition.
  auto first = std::make_unique<TBlock2D>(1, source);
  auto second = std::make_unique<TBlock2D>(2, source);
  EXPECT_EQ(source->References, 2u);
  EXPECT_EQ(second->Box().Top(), 5);
  try {
    // Deleting a referenced source through the list throws and leaves it in the list, so the count
    // stays 1.
    blocks.Delete(0);
    FAIL();
  } catch (const ECADSourceBlockIsReferenced& e) {
    EXPECT_STREQ(e.what(), "TSourceBlock2D.Destroy: This source block is referenced and cannot be deleted");
  }
  EXPECT_EQ(blocks.Count(), 1);
  // Destroying both placements gives their references back, after which Delete succeeds and
  // returns true.
  first.reset();
  second.reset();
  EXPECT_EQ(source->References, 0u);
  EXPECT_TRUE(blocks.Delete(0));
  // A placement cannot be built without a definition: a null source throws std::invalid_argument.
  EXPECT_THROW(TBlock2D(3, nullptr), std::invalid_argument);
}

TEST(Blocks, PlacedBlocksPickAndDrawTheirDefinition) {
  TGraphicObjList blocks;
  auto* source = blocks.Add(std::make_unique<TSourceBlock2D>(0, TwoLines(), "BOLT"));
  TBlock2D block(1, source);
  // The placement's box and picks are those of the definition shifted 100 in x.
  block.Transform(TranslationMatrix2D(100, 0));
  EXPECT_EQ(block.Box().Left(), 100);
  double d;
  EXPECT_EQ(block.PickTest(MakePoint2D(100.5, 5.05), 0.1, d), 8);            // through the definition
  EXPECT_EQ(block.PickTest(MakePoint2D(100, 0.05), 0.1, d), PickOnOutline);  // the origin point
  test::TRecordingCanvas canvas;
  block.Draw(IdentityMatrix2D, canvas, 0, MakeRect2D(0, 0, 1000, 1000));
  // Identity drawing strokes the definition's two lines at their shifted positions.
  EXPECT_EQ(canvas.Strokes(), (std::vector<std::string>{"100,0 101,0", "100,5 101,5"}));
}

TEST(Blocks, ResolvingByNameAfterReading) {
  TGraphicObjList blocks;
  auto* source = blocks.Add(std::make_unique<TSourceBlock2D>(0, TwoLines(), "BOLT"));
  TBlock2D block(1, source);
  block.OriginPoint = MakePoint2D(1, 2);
  TMemoryStream stream;
  block.SaveToStream(stream);

  TBlock2D read;
  TMemoryStream in(stream.Bytes());
  // After loading, SourceBlock stays null until UpdateReference finds a source with the stored
  // name in the given list, which adds a reference and gives 2 together with block.
  read.LoadFromStream(in, "QZ-001");
  EXPECT_EQ(read.SourceBlock(), nullptr);
  read.UpdateReference(blocks);
  EXPECT_EQ(read.SourceBlock(), source);
  EXPECT_EQ(source->References, 2u);
  EXPECT_EQ(read.OriginPoint.Y, 2);

  TBlock2D orphan;
  // A name with no matching source makes UpdateReference throw ECADListObjNotFound.
  orphan.SourceName = TBlockName("NUT");
  try {
    orphan.UpdateReference(blocks);
    FAIL();
  } catch (const ECADListObjNotFound& e) {
    EXPECT_STREQ(e.what(), "TBlock2D.UpdateReference: Source block not found");
  }
  TBlock2D copy;
  copy.Assign(orphan);  // a block without a definition copies its name, nothing more
  EXPECT_EQ(copy.SourceBlock(), nullptr);
  EXPECT_EQ(copy.SourceName.Text(), "NUT");
  // Assigning from a resolved placement takes a new reference on its source, raising the count to
  // 3.
  copy.Assign(block);
  EXPECT_EQ(source->References, 3u);
}

TEST(Blocks, NamesAreTwelveZeroPaddedCharactersAndMadeUnique) {
  TMemoryStream stream;
  // A name is written as one length byte followed by twelve bytes padded with zeros, 13 bytes in
  // all.
  TBlockName("AB").Write(stream);
  EXPECT_EQ(stream.Bytes(), std::string("\x02"
                                        "AB\0\0\0\0\0\0\0\0\0\0",
                                        13));
  // Longer text is cut to its first twelve characters.
  EXPECT_EQ(TBlockName("A_VERY_LONG_BLOCK_NAME").Text(), "A_VERY_LONG_");
  EXPECT_EQ(MakeUniqueBlockName("SHORT", {"OTHER"}), "SHORT");
  // When the cut name is taken, its last two characters give way to ~1, or to ~2 if ~1 is taken
  // too, so the result stays twelve characters long.
  EXPECT_EQ(MakeUniqueBlockName("A_VERY_LONG_BLOCK_NAME", {"A_VERY_LONG_"}), "A_VERY_LON~1");
  EXPECT_EQ(MakeUniqueBlockName("A_VERY_LONG_BLOCK_TWO", {"A_VERY_LONG_", "A_VERY_LON~1"}), "A_VERY_LON~2");
  // A stored name is compared by its text, whatever bytes follow it.
  TBlockName read;
  TMemoryStream in(
      std::string("\x02"
                  "ABxxxxxxxxxx",
                  13));
  read.Read(in);
  EXPECT_TRUE(read == TBlockName("AB"));
}

TEST(Blocks, CircularReferencesAreStillFreed) {
  auto blocks = std::make_unique<TGraphicObjList>();
  auto* a = blocks->Add(std::make_unique<TSourceBlock2D>(0, TwoLines(), "A"));
  auto* b = blocks->Add(std::make_unique<TSourceBlock2D>(1, TwoLines(), "B"));
  a->Objects.Add(std::make_unique<TBlock2D>(10, b));
  b->Objects.Add(std::make_unique<TBlock2D>(11, a));
  // Each source contains a placement of the other, so neither reports that it can be freed, yet
  // destroying the list below must still release both.
  EXPECT_FALSE(a->CanBeFreed());
  EXPECT_FALSE(b->CanBeFreed());
  blocks.reset();  // no exception, no use of freed memory (the sanitizer build checks)
}

// A source block with two lines and a nested container is saved, reloaded and saved again; flags,
// name and member count must survive, and the two saves must match byte for byte.
TEST(Containers, RoundTripThroughStreams) {
  std::vector<std::unique_ptr<TObject2D>> members = TwoLines();
  members.push_back(std::make_unique<TContainer2D>(9, TwoLines()));
  TSourceBlock2D block(4, std::move(members), "NESTED");
  block.IsLibraryBlock = true;
  block.ToBeSaved = false;
  TMemoryStream first;
  block.SaveToStream(first);
  TSourceBlock2D read;
  TMemoryStream in(first.Bytes());
  read.LoadFromStream(in, "QZ-001");
  // Loading consumes exactly the saved bytes, no more and no fewer.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(read.Objects.Count(), 3);
  EXPECT_TRUE(read.IsLibraryBlock);
  EXPECT_FALSE(read.ToBeSaved);
  EXPECT_EQ(read.Name.Text(), "NESTED");
  // The extent is read only after UpdateAndNotify has been called on the loaded block.
  read.UpdateAndNotify();
  EXPECT_EQ(read.Box().Top(), 5);
  TMemoryStream second;
  read.SaveToStream(second);
  EXPECT_EQ(first.Bytes(), second.Bytes());

  // A member count the bytes cannot hold, and an unknown member class.
  std::string bytes = first.Bytes();
  bytes[78] = '\x7f';  // the high byte of the member count
  TMemoryStream bad(bytes);
  TSourceBlock2D broken;
  // The loader must stop with ECADFileNotValid instead of reading past the end.
  EXPECT_THROW(broken.LoadFromStream(bad, "QZ-001"), ECADFileNotValid);
  bytes = first.Bytes();
  bytes[82] = '\x30';  // the first member's class index: 48, not registered
  TMemoryStream unknown(bytes);
  // The unregistered class index surfaces as the registry's ECADObjClassNotFound.
  EXPECT_THROW(broken.LoadFromStream(unknown, "QZ-001"), ECADObjClassNotFound);
}

TEST(Text, PickingDrawingAndStream) {
  TText2D text(1, MakeRect2D(0, 0, 50, 10), 10, "Hello");
  double d;
  // A point inside the text rectangle picks as PickInside.
  EXPECT_EQ(text.PickTest(MakePoint2D(25, 5), 1, d), PickInside);
  test::TRecordingCanvas canvas;
  text.Draw(IdentityMatrix2D, canvas, 0, MakeRect2D(0, 0, 1000, 1000));
  const auto drawn = canvas.CallsOf("DrawText");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].Text, "Hello");
  EXPECT_TRUE(canvas.CallsOf("Polyline").empty());  // no box unless asked

  canvas.Clear();
  canvas.SetPenMode(TPenMode::Xor);  // dragged: the box only
  text.Draw(IdentityMatrix2D, canvas, 0, MakeRect2D(0, 0, 1000, 1000));
  EXPECT_TRUE(canvas.CallsOf("DrawText").empty());
  EXPECT_EQ(canvas.CallsOf("Polyline").size(), 1u);

  canvas.Clear();
  // Scaling the 10-unit height by 0.01 gives 0.1 pixel.
  text.Draw(ScalingMatrix2D(0.01, 0.01), canvas, 0, MakeRect2D(0, 0, 1000, 1000));
  EXPECT_TRUE(canvas.Calls.empty());  // rounds to 0 pixels: nothing

  text.Font.LogFont.Weight = 700;
  text.Font.LogFont.SetFace("DejaVu Sans");
  text.Format = TextFormat::Center;
  TMemoryStream s;
  // Weight, face, format, height and text must all survive a save and load that consumes exactly
  // the saved bytes.
  text.SaveToStream(s);
  TText2D read;
  TMemoryStream in(s.Bytes());
  read.LoadFromStream(in, "QZ-001");
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(read.Text, "Hello");
  EXPECT_EQ(read.Font.LogFont.Face(), "DejaVu Sans");
  EXPECT_EQ(read.Font.LogFont.Weight, 700);
  EXPECT_EQ(read.Format, TextFormat::Center);
  EXPECT_EQ(read.Height, 10);
  EXPECT_EQ(TExtendedFont().LogFont.Face(), "Small Font");
}

}  // namespace
}  // namespace vorlan
