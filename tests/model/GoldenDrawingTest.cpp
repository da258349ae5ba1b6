// The drawing stream of a fixed drawing with every class, compared byte for byte with the checked-in
// file. VORLAN_UPDATE_GOLDEN=1 rewrites it; a mismatch leaves the new bytes beside it as *.actual.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/VectFont.h"
#include "platform/Stream.h"
#include "support/SampleDrawings.h"

namespace vorlan {
namespace {

TEST(GoldenDrawing, EveryEntityWritesTheCheckedInBytes) {
  TVectFontRegistry fonts;
  TFontRegistryScope scope(&fonts);
  fonts.RegisterFont(0, std::make_unique<TVectFont>());
  TQZCmp2D doc;
  test::FillEveryEntityDrawing(doc, fonts.FontAt(0));
  TMemoryStream stream;
  doc.SaveToStream(stream);

  const std::string golden = std::string(VORLAN_TEST_DATA_DIR) + "/model/every-entity.fwp";
  if (std::getenv("VORLAN_UPDATE_GOLDEN")) WriteFileAtomically(golden, stream.Bytes());
  ASSERT_TRUE(std::filesystem::exists(golden)) << "run with VORLAN_UPDATE_GOLDEN=1 to create " << golden;
  const std::string expected = ReadWholeFile(golden);
  if (stream.Bytes() != expected) WriteFileAtomically(golden + ".actual", stream.Bytes());
  EXPECT_EQ(stream.Bytes(), expected) << "the new bytes are in " << golden << ".actual";

  // And the file reads back into the same drawing.
  TQZCmp2D read;
  TMemoryStream in(expected);
  read.LoadFromStream(in);
  EXPECT_EQ(read.ObjectsCount(), 20);
  TMemoryStream again;
  read.SaveToStream(again);
  EXPECT_EQ(again.Bytes(), expected);
}

}  // namespace
}  // namespace vorlan
