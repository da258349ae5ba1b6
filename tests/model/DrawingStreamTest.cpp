#include <gtest/gtest.h>

#include "RecordingTree.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "model/ClassRegistry.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "model/Text2D.h"
#include "model/VectFont.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

std::string Save(TQZCmp2D& doc) {
  TMemoryStream s;
  doc.SaveToStream(s);
  return s.Bytes();
}

void Load(TQZCmp2D& doc, const std::string& bytes) {
  TMemoryStream s(bytes);
  doc.LoadFromStream(s);
}

// A font of our own, installed for the texts of the tests.
const TVectFont* Font() {
  struct TFonts {
    TVectFontRegistry Registry;
    TFontRegistryScope Scope{&Registry};
    TFonts() {
      auto font = std::make_unique<TVectFont>();
      auto glyph = std::make_unique<TVectChar>();
      glyph->AddStroke({MakePoint2D(0, 0), MakePoint2D(0.5, 1), MakePoint2D(1, 0)});
      font->SetChar('E', std::move(glyph));
      Registry.RegisterFont(0, std::move(font));
    }
  };
  static TFonts fonts;
  return fonts.Registry.FontAt(0);
}

// A drawing with one object of every class, blocks, layers and transforms.
void FillDrawing(TQZCmp2D& doc) {
  doc.Layers.Item(1).SetPen({ColorRed, TPenStyle::Dash, TPenMode::Copy, 3});
  doc.Layers.Item(1).Pattern = {true, true, false};
  doc.Layers.Item(1).SetName("Outlines");
  doc.Layers.Item(200).Opaque = true;
  doc.Layers.Item(200).SetBrush({ColorBlue, TBrushStyle::Cross});

  std::vector<std::unique_ptr<TObject2D>> members;
  members.push_back(std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 0)));
  members.push_back(std::make_unique<TCerchio2D>(1, MakePoint2D(0, 0), MakePoint2D(0.5, 0)));
  auto* bolt = doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::move(members), "BOLT"));
  std::vector<std::unique_ptr<TObject2D>> nested;
  nested.push_back(std::make_unique<TBlock2D>(0, bolt));
  auto* pair = doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::move(nested), "PAIR"));

  doc.CurrentLayer = 1;
  doc.AddObject(-1, std::make_unique<TPunto2D>(0, MakePoint2D(1, 2)));
  doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(1, 2), MakePoint2D(3, 4)));
  doc.AddObject(-1, std::make_unique<TPolyline2D>(0, std::vector{MakePoint2D(0, 0), MakePoint2D(5, 1)}));
  doc.AddObject(-1,
                std::make_unique<TPolygon2D>(0, std::vector{MakePoint2D(0, 0), MakePoint2D(5, 1), MakePoint2D(2, 6)}));
  doc.CurrentLayer = 200;
  doc.AddObject(-1, std::make_unique<TFrame2D>(0, MakePoint2D(0, 0), MakePoint2D(2, 1)));
  doc.AddObject(-1, std::make_unique<TRectangle2D>(0, MakePoint2D(0, 0), MakePoint2D(2, 1)));
  doc.AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(0, 0), MakePoint2D(2, 1)));
  doc.AddObject(-1, std::make_unique<TFilledCerchio2D>(0, MakePoint2D(0, 0), MakePoint2D(2, 1)));
  doc.AddObject(-1, std::make_unique<TEllipse2D>(0, MakePoint2D(0, 0), MakePoint2D(2, 1)));
  doc.AddObject(-1, std::make_unique<TFilledEllipse2D>(0, MakePoint2D(0, 0), MakePoint2D(2, 1)));
  doc.AddObject(-1, std::make_unique<TEllipseOpen2D>(0, MakePoint2D(0, 0), MakePoint2D(2, 1), 0.3, 2.5));
  doc.AddObject(-1, std::make_unique<TArco2D>(0, MakePoint2D(0, 0), MakePoint2D(2, 1), 0.3, 2.5));
  doc.AddObject(-1,
                std::make_unique<TBSpline2D>(0, std::vector{MakePoint2D(0, 0), MakePoint2D(1, 1), MakePoint2D(2, 0)}));
  auto nurbs = std::make_unique<TQZBSpline2D>(0, std::vector{MakePoint2D(0, 0), MakePoint2D(4, 0)});
  nurbs->Degree = 1;
  for (double k : {0, 0, 1, 1}) nurbs->Knots.Add(k);
  doc.AddObject(-1, std::move(nurbs));
  doc.AddObject(-1, std::make_unique<TText2D>(0, MakeRect2D(0, 0, 20, 5), 5, "Label"));
  doc.AddObject(-1, std::make_unique<TJustifiedVectText2D>(0, "Engrave", 4, MakeRect2D(0, 0, 30, 4), Font()));
  TBmpImage image = TBmpImage::Create(3, 2, 8);
  image.SetIndex(1, 1, 200);
  auto bitmap = std::make_unique<TBitmap2D>(0, image, MakePoint2D(0, 0), MakePoint2D(30, 20));
  bitmap->ScaleX = 0.25;
  bitmap->CopyMode = 0x008800C6;
  doc.AddObject(-1, std::move(bitmap));
  std::vector<std::unique_ptr<TObject2D>> group;
  group.push_back(std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(0, 9)));
  doc.AddObject(-1, std::make_unique<TContainer2D>(0, std::move(group)));
  auto* placed = doc.AddObject(-1, std::make_unique<TBlock2D>(0, pair));
  placed->Transform(ComposeMatrix2D(RotationMatrix2D(0.5), TranslationMatrix2D(40, 2)));  // pending
  placed->Visible = false;
}

TEST(DrawingStream, AnEmptyDocumentHasAFixedForm) {
  TQZCmp2D doc;
  const std::string expected(
      "QZ-001"
      "\x01\x00"               // layers section
      "\x00\x01"               // 256: end of layers
      "\x02\x00\x00\x00\x00"   // no blocks
      "\x03\x00\x00\x00\x00"   // no objects
      "\x04\xff\xff\xff\xff",  // no operations
      25);
  EXPECT_EQ(Save(doc), expected);
  TQZCmp2D read;
  Load(read, expected);
  EXPECT_EQ(read.ObjectsCount(), 0);
  EXPECT_EQ(Save(read), expected);
}

TEST(DrawingStream, SaveLoadSaveIsByteIdentical) {
  TQZCmp2D doc;
  FillDrawing(doc);
  const std::string first = Save(doc);
  TQZCmp2D read;
  Load(read, first);
  EXPECT_EQ(read.ObjectsCount(), doc.ObjectsCount());
  EXPECT_EQ(read.SourceBlocksCount(), 2);
  EXPECT_EQ(Save(read), first);

  // Layers, IDs in reading order, the pending transform stored as the model matrix.
  EXPECT_EQ(read.Layers.Item(1).Name(), "Outlines");
  EXPECT_EQ(read.Layers.Item(1).Pen.Style, TPenStyle::Dash);
  EXPECT_EQ(read.Layers.Item(1).Pattern, (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(read.Layers.Item(200).Opaque);
  EXPECT_FALSE(read.Layers.Item(2).Modified);
  auto it = read.ObjectsIterator();
  std::int32_t expectedId = 0;
  for (TGraphicObject* object : it) EXPECT_EQ(object->ID, expectedId++);
  auto* block = dynamic_cast<TBlock2D*>(read.GetObject(18));
  ASSERT_NE(block, nullptr);
  ASSERT_NE(block->StoredModelMatrix(), nullptr);
  EXPECT_EQ(block->StoredPendingMatrix(), nullptr);
  EXPECT_FALSE(block->Visible);
  EXPECT_EQ(block->SourceBlock()->Name.Text(), "PAIR");
  EXPECT_GT(block->Box().Left(), 35);  // rotated about the origin, then moved by (40, 2)
  EXPECT_EQ(read.GetObject(0)->Layer, 1);
  EXPECT_EQ(read.GetObject(4)->Layer, 200);
  EXPECT_EQ(read.CurrentLayer, 200);
}

TEST(DrawingStream, ObjectsOnNonStreamableLayersAreLeftOut) {
  TQZCmp2D doc;
  doc.AddObjectOnLayer(-1, 0, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 0)));
  doc.AddObjectOnLayer(-1, 9, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(2, 0)));
  doc.AddObjectOnLayer(-1, 0, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(3, 0)))->ToBeSaved = false;
  doc.Layers.Item(9).Streamable = false;
  doc.Layers.Item(9).Modified = true;
  const std::string bytes = Save(doc);
  // The header counts all three objects; one follows, then the terminator.
  const std::size_t objects = bytes.find(std::string("\x03\x03\x00\x00\x00", 5));
  ASSERT_NE(objects, std::string::npos);
  const std::size_t lineSize = 2 + 6 + 72 + 2 + 48 + 1;
  EXPECT_EQ(bytes.substr(objects + 5 + lineSize, 2), std::string("\xff\xff", 2));
  TQZCmp2D read;
  Load(read, bytes);
  EXPECT_EQ(read.ObjectsCount(), 1);
}

// A stream written by hand: one layer record of an older layout and one point on that layer.
std::string OldStream(const std::string& tag, bool extraField, bool pattern, bool visible, bool streamableOnly,
                      bool streamableAndName) {
  TMemoryStream s;
  s.Write(tag.data(), 6);
  s.WriteU16(1);
  s.WriteU16(3);
  s.WriteU32(ColorRed);
  s.WriteU8(0);
  s.WriteU8(4);
  s.WriteI32(2);
  s.WriteU32(ColorWhite);
  s.WriteU8(0);
  if (extraField) s.WriteI32(12345);
  if (pattern) {
    s.WriteI32(2);
    s.WriteU8(1);
    s.WriteU8(0);
  }
  s.WriteBool(true);  // Active
  if (visible) s.WriteBool(false);
  s.WriteBool(false);  // Opaque
  if (streamableOnly || streamableAndName) s.WriteBool(true);
  if (streamableAndName) {
    char name[32] = {5, 'O', 'l', 'd', 'i', 'e'};
    s.Write(name, 32);
  }
  s.WriteU16(256);
  s.WriteU8(2);
  s.WriteI32(0);
  s.WriteU8(3);
  s.WriteI32(1);
  s.WriteI16(15);  // TPunto2D
  TPunto2D point(5, MakePoint2D(7, 8));
  point.Layer = 3;
  point.SaveToStream(s);
  return s.Bytes();
}

TEST(DrawingStream, OlderTagsFollowTheirLayerRules) {
  struct Case {
    std::string tag;
    bool extra, pattern, visible, streamableOnly, streamableAndName;
    std::string name;
    bool expectVisible;
  };
  for (const Case& c : {Case{"CAD422", false, true, true, false, true, "Oldie", false},
                        Case{"CAD41 ", true, true, true, false, true, "Oldie", false},
                        Case{"CAD4  ", true, false, true, false, true, "Oldie", false},
                        Case{"CAD33 ", true, false, false, false, true, "Oldie", true},
                        Case{"CAD3  ", true, false, false, true, false, "Layer 3", true}}) {
    SCOPED_TRACE(c.tag);
    TQZCmp2D doc;
    Load(doc, OldStream(c.tag, c.extra, c.pattern, c.visible, c.streamableOnly, c.streamableAndName));
    const TLayer& layer = doc.Layers.Item(3);
    EXPECT_EQ(layer.Name(), c.name);
    EXPECT_EQ(layer.Pen.Color, ColorRed);
    EXPECT_EQ(layer.Pen.Width, 2);
    EXPECT_EQ(layer.Visible, c.expectVisible);
    EXPECT_EQ(layer.Pattern.size(), c.pattern ? 2u : 0u);
    EXPECT_TRUE(layer.Modified);
    ASSERT_EQ(doc.ObjectsCount(), 1);
    EXPECT_EQ(doc.GetObject(0)->Layer, 3);
    EXPECT_EQ(doc.LastReadVersion, c.tag);
  }
}

TEST(DrawingStream, BitmapsOfOldStreamsKeepTheirDefaults) {
  TBitmap2D bitmap(0, TBmpImage::Create(2, 2, 24), MakePoint2D(0, 0), MakePoint2D(4, 4));
  bitmap.CopyMode = 0x00660046;
  TMemoryStream s;
  bitmap.SaveToStream(s);
  const std::string bytes = s.Bytes().substr(0, s.Size() - 20);  // an old stream ends with the image
  TBitmap2D read;
  TMemoryStream in(bytes);
  read.LoadFromStream(in, "CAD41 ");
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(read.CopyMode, 0x00CC0020u);
  EXPECT_EQ(read.ScaleX, 0);
  EXPECT_EQ(read.Image().Width(), 2);
  std::string damaged = s.Bytes();
  damaged[6 + 72 + 2 + 2 * 24 + 1 + 2] = '\x7f';  // the BMP size field: far more than the stream holds
  TMemoryStream bad(damaged);
  EXPECT_THROW(read.LoadFromStream(bad, "QZ-001"), ECADFileNotValid);
}

TEST(DrawingStream, ANewerStreamIsRefusedUnlessTheHandlerResumes) {
  TQZCmp2D source;
  source.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 0)));
  std::string bytes = Save(source);
  bytes.replace(0, 6, "QZ-999");  // newer than any tag this release knows
  TQZCmp2D doc;
  try {
    Load(doc, bytes);
    FAIL();
  } catch (const ECADFileNotValid& e) {
    EXPECT_STREQ(e.what(), "TQZCmp.MergeFromStream: Invalid stream version.");
  }
  doc.OnInvalidFileVersion = [](TStreamType type, TStream&, bool& resume) { resume = type == TStreamType::stDrawing; };
  Load(doc, bytes);
  EXPECT_EQ(doc.ObjectsCount(), 1);
}

TEST(DrawingStream, TheBlockLibraryHasItsOwnVersionRule) {
  TQZCmp2D doc;
  std::vector<std::unique_ptr<TObject2D>> members;
  members.push_back(std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 0)));
  auto* block = doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::move(members), "CROSS"));
  block->IsLibraryBlock = true;
  TMemoryStream library;
  doc.SaveLibrary(library);
  EXPECT_EQ(Save(doc).find("CROSS"), std::string::npos);  // library blocks are not part of drawings

  TQZCmp2D other;
  TMemoryStream in(library.Bytes());
  other.LoadLibrary(in);
  ASSERT_EQ(other.SourceBlocksCount(), 1);
  EXPECT_TRUE(other.FindSourceBlock("CROSS")->IsLibraryBlock);

  std::string old = library.Bytes();
  old.replace(0, 6, "CAD422");
  TQZCmp2D refused;
  TMemoryStream oldIn(old);
  try {
    refused.LoadLibrary(oldIn);
    FAIL();
  } catch (const ECADFileNotValid& e) {
    EXPECT_STREQ(e.what(), "TCADCmp.LoadLibrary: Invalid stream version.");
  }
  refused.OnInvalidFileVersion = [](TStreamType type, TStream&, bool& resume) {
    resume = type == TStreamType::stLibrary;
  };
  TMemoryStream again(old);
  refused.LoadLibrary(again);
  EXPECT_EQ(refused.SourceBlocksCount(), 1);
}

TEST(DrawingStream, TheMachiningSectionIsKeptThroughLoadAndSave) {
  TQZCmp2D doc;
  doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 0)));
  std::string bytes = Save(doc);
  bytes.resize(bytes.size() - 4);
  bytes += std::string("\x00\x00\x00\x00operation", 13);  // one operation, as far as we are concerned
  TQZCmp2D read;
  Load(read, bytes);
  EXPECT_EQ(Save(read), bytes);
}

TEST(DrawingStream, DamagedStreamsFailCleanlyAndLeaveTheDrawing) {
  TQZCmp2D good;
  FillDrawing(good);
  const std::string valid = Save(good);

  // Every cut must fail; a flipped byte may land in a coordinate and load, but never harms.
  std::vector<std::string> damaged;
  for (std::size_t cut = 0; cut < valid.size(); cut += 37) damaged.push_back(valid.substr(0, cut));
  const std::size_t cuts = damaged.size();
  for (std::size_t at = 6; at < valid.size(); at += 23) {
    std::string flipped = valid;
    flipped[at] = static_cast<char>(flipped[at] ^ 0xA5);
    damaged.push_back(flipped);
  }
  std::string hugeCount = valid;
  const std::size_t objects = valid.find(std::string("\x03\x13\x00\x00\x00", 5));
  ASSERT_NE(objects, std::string::npos);
  hugeCount.replace(objects + 1, 4, std::string("\xff\xff\xff\x7f", 4));
  damaged.push_back(hugeCount);

  TQZCmp2D doc;
  doc.AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(1, 1), MakePoint2D(2, 1)));
  doc.Layers.Item(4).SetName("Mine");
  const std::string before = Save(doc);
  std::size_t failures = 0, failedCuts = 0;
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    const std::string& bytes = damaged[i];
    try {
      Load(doc, bytes);
      // Some flips land in coordinates and the load succeeds: go back, as a user would by New, Open.
      doc.Layers = TLayers();
      Load(doc, before);
    } catch (const ETesrakException&) {
      ++failures;
      failedCuts += i < cuts;
    } catch (const EStreamError&) {
      ++failures;
      failedCuts += i < cuts;
    }
    ASSERT_EQ(Save(doc), before);
  }
  EXPECT_EQ(failedCuts, cuts);
  EXPECT_GT(failures, cuts);  // the huge count and many flips fail too
}

// An object as a drawing stream stores it: its class index, then its fields.
std::string Stored(TObject2D& object) {
  TMemoryStream s;
  s.WriteI16(static_cast<std::int16_t>(TesrakFindClassIndex(ModelClasses(), object.ClassName())));
  object.SaveToStream(s);
  return s.Bytes();
}

// A drawing stream of one object: the given count of containers, each holding the next, around a line.
// Built as bytes, since a tree that deep could not even be freed in memory.
std::string NestedContainers(int levels) {
  std::string header = Stored(*std::make_unique<TContainer2D>());
  header.replace(header.size() - 4, 4, std::string("\x01\x00\x00\x00", 4));  // one member
  TLine2D line(0, MakePoint2D(0, 0), MakePoint2D(1, 0));
  TQZCmp2D empty;
  const std::string frame = Save(empty);
  const std::size_t objects = frame.find(std::string("\x03\x00\x00\x00\x00", 5));
  std::string bytes = frame.substr(0, objects) + std::string("\x03\x01\x00\x00\x00", 5);
  bytes.reserve(bytes.size() + std::size_t(levels) * header.size() + 200);
  for (int i = 0; i < levels; ++i) bytes += header;
  return bytes + Stored(line) + frame.substr(objects + 5);
}

// Block definitions B1 .. Bn, where B1 holds a line and every further one two references to the one
// before: n levels of blocks in n small definitions (and 2^n paths through them), placed once.
void FillBlockChain(TQZCmp2D& doc, int levels, bool placeInContainer) {
  std::vector<std::unique_ptr<TObject2D>> members;
  members.push_back(std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 0)));
  TSourceBlock2D* last = doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::move(members), "B1"));
  for (int i = 2; i <= levels; ++i) {
    members.clear();
    members.push_back(std::make_unique<TBlock2D>(0, last));
    members.push_back(std::make_unique<TBlock2D>(1, last));
    last = doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::move(members), "B" + std::to_string(i)));
  }
  if (placeInContainer) {
    members.clear();
    members.push_back(std::make_unique<TBlock2D>(0, last));
    doc.AddObject(-1, std::make_unique<TContainer2D>(0, std::move(members)));
  } else {
    doc.AddObject(-1, std::make_unique<TBlock2D>(0, last));
  }
}

std::string BlockChain(int levels, bool placeInContainer) {
  TQZCmp2D doc;
  FillBlockChain(doc, levels, placeInContainer);
  return Save(doc);
}

TEST(DrawingStream, ContainersAndBlocksNestAtMostTheLimit) {
  struct TCase {
    const char* What;
    std::string Bytes;
    bool Loads;
  };
  const TCase cases[] = {
      {"containers at the limit", NestedContainers(MaxNestingDepth), true},
      {"containers one beyond", NestedContainers(MaxNestingDepth + 1), false},
      {"100,000 containers", NestedContainers(100000), false},
      {"blocks at the limit", BlockChain(MaxNestingDepth, false), true},
      {"blocks one beyond", BlockChain(MaxNestingDepth + 1, false), false},
      {"blocks at the limit in a container", BlockChain(MaxNestingDepth, true), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TQZCmp2D doc;
    doc.AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(1, 1), MakePoint2D(2, 1)));
    doc.Layers.Item(4).SetName("Mine");
    const std::string before = Save(doc);
    if (c.Loads) {
      Load(doc, c.Bytes);
      EXPECT_EQ(doc.ObjectsCount(), 1);
      TNestingDepthCache depths;
      auto it = doc.ObjectsIterator();
      EXPECT_EQ(NestingDepth(*static_cast<TObject2D*>(it.First()), depths), MaxNestingDepth);
      continue;
    }
    try {
      Load(doc, c.Bytes);
      ADD_FAILURE() << "loaded";
    } catch (const ECADFileNotValid& e) {
      EXPECT_NE(std::string(e.what()).find("nested more than 256 levels deep"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Save(doc), before);
  }
}

TEST(DrawingStream, AContainerMemberOfAClassIndexOutsideTheRegistryIsAnUnknownClass) {
  // Found by fuzzing: an index beyond the 512 registry slots raised the registry's out-of-bound error
  // about a registration, which no reader of a drawing expects.
  const std::string bytes =
      ReadWholeFile(std::string(VORLAN_TEST_DATA_DIR) + "/model/member_class_out_of_range_fuzz.fwp");
  TQZCmp2D doc;
  doc.AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(1, 1), MakePoint2D(2, 1)));
  const std::string before = Save(doc);
  try {
    Load(doc, bytes);
    ADD_FAILURE() << "loaded";
  } catch (const ECADObjClassNotFound& e) {
    EXPECT_NE(std::string(e.what()).find("unknown class 512"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Save(doc), before);
}

TEST(DrawingStream, ACurveOfMoreSegmentsThanItsProfileHoldsIsRefused) {
  // Found by fuzzing: a circle stored with a precision of 65535 asked for a profile of 65536 points,
  // one more than a point set holds, and adding it to the document raised a point-set error.
  std::string bytes = ReadWholeFile(std::string(VORLAN_TEST_DATA_DIR) + "/model/curve_precision_65535_fuzz.fwp");
  const std::size_t precision = bytes.find(std::string("\xff\xff\x00\x04", 4));
  ASSERT_NE(precision, std::string::npos);
  TQZCmp2D doc;
  doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 0)));
  const std::string before = Save(doc);
  try {
    Load(doc, bytes);
    ADD_FAILURE() << "loaded";
  } catch (const ECADFileNotValid& e) {
    EXPECT_NE(std::string(e.what()).find("65535 segments"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Save(doc), before);
  bytes[precision] = '\xfe';  // 65534: the most there is
  Load(doc, bytes);
  auto it = doc.ObjectsIterator();
  auto* circle = dynamic_cast<TCerchio2D*>(it.First());
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->CurvePrecision(), 65534);
  EXPECT_NEAR(circle->Box().Right(), 1, 1e-9);
}

TEST(DrawingStream, SplinesOfADegreeAboveTheLimitDrawAsTheirControlPolygon) {
  // Found by fuzzing: every profile point costs the square of the degree, and degree and precision
  // both come from the file; the fixture's spline of order 200 and precision 65534 took seconds to
  // load, a NURBS of degree 10,000 would take days.
  TQZCmp2D doc;
  Load(doc, ReadWholeFile(std::string(VORLAN_TEST_DATA_DIR) + "/model/spline_order_200_fuzz.fwp"));
  auto it = doc.ObjectsIterator();
  auto* spline = dynamic_cast<TBSpline2D*>(it.First());
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->Order, 200);  // kept as read, and written back so
  {
    TProfileUse use(*spline);
    EXPECT_EQ(spline->ProfilePointsCount(), 200u);
  }

  // At the limit a spline is still a curve; one degree more, its polygon.
  for (int degree : {MaxSplineDegree, MaxSplineDegree + 1}) {
    SCOPED_TRACE(degree);
    std::vector<TPoint2D> points;
    for (int i = 0; i <= degree; ++i) points.push_back(MakePoint2D(i, i % 2));
    TBSpline2D uniform(0, points);
    uniform.Order = static_cast<std::uint8_t>(degree + 1);
    TQZBSpline2D nurbs(0, points);
    nurbs.Degree = degree;
    for (int i = 0; i < 2 * (degree + 1); ++i) nurbs.Knots.Add(i <= degree ? 0 : 1);
    for (TCurve2D* curve : std::initializer_list<TCurve2D*>{&uniform, &nurbs}) {
      curve->SetCurvePrecision(40);
      curve->UpdateAndNotify();
      TProfileUse use(*curve);
      if (degree <= MaxSplineDegree)
        EXPECT_GE(curve->ProfilePointsCount(), 40u);  // the precision's points (and the last one)
      else
        EXPECT_EQ(curve->ProfilePointsCount(), points.size());
    }
  }
}

// Whether every block reference inside the document's blocks uses a block of the document.
bool BlockReferencesStayInside(TQZCmp2D& doc) {
  std::vector<const TGraphicObject*> blocks;
  auto all = doc.SourceBlocksIterator();
  for (TGraphicObject* block : all) blocks.push_back(block);
  for (const TGraphicObject* block : blocks) {
    auto members = const_cast<TGraphicObjList&>(static_cast<const TSourceBlock2D*>(block)->Objects).GetIterator();
    for (TGraphicObject* member : members)
      if (auto* reference = dynamic_cast<TBlock2D*>(member);
          reference && std::find(blocks.begin(), blocks.end(), reference->SourceBlock()) == blocks.end())
        return false;
  }
  return true;
}

TEST(DrawingStream, BlocksThatStayKeepTheBlocksTheyUse) {
  // Found by fuzzing: the fixture holds a block saved with the drawing (BOLT) and one that is not (X,
  // which uses BOLT), and then breaks off. A failed load took back only the saved block and left X in
  // the document, pointing at the freed BOLT.
  const std::string broken =
      ReadWholeFile(std::string(VORLAN_TEST_DATA_DIR) + "/model/unsaved_block_failed_load_fuzz.fwp");
  TQZCmp2D doc;
  doc.AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(1, 1), MakePoint2D(2, 1)));
  const std::string before = Save(doc);
  EXPECT_THROW(Load(doc, broken), ECADFileNotValid);
  EXPECT_EQ(doc.SourceBlocksCount(), 0);
  EXPECT_EQ(Save(doc), before);

  // The same blocks in a whole stream, then another drawing: X stays (it is not the drawing's), and so
  // does BOLT, which X uses.
  TQZCmp2D empty;
  const std::string frame = Save(empty);
  Load(doc, broken.substr(0, broken.size() - 1) + frame.substr(frame.find(std::string("\x03\x00\x00\x00\x00", 5))));
  EXPECT_EQ(doc.SourceBlocksCount(), 2);
  Load(doc, frame);
  EXPECT_EQ(doc.SourceBlocksCount(), 2);
  EXPECT_TRUE(BlockReferencesStayInside(doc));
}

TEST(DrawingStream, MergeAddsOrLeavesEverythingAsItWas) {
  TQZCmp2D source;
  FillDrawing(source);
  const std::string bytes = Save(source);
  TQZCmp2D doc;
  doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 0)));
  const std::string before = Save(doc);
  TMemoryStream broken(bytes.substr(0, bytes.size() - 100));
  EXPECT_ANY_THROW(doc.MergeFromStream(broken));
  EXPECT_EQ(Save(doc), before);
  TMemoryStream whole(bytes);
  doc.MergeFromStream(whole);
  EXPECT_EQ(doc.ObjectsCount(), 1 + source.ObjectsCount());
}

// Everything a document tells the outside while a drawing comes in.
struct TLoadWatch {
  test::TRecordingTree Tree{true};
  std::vector<std::string> Events;

  void Attach(TQZCmp2D& doc) {
    doc.SetTreeGeo(&Tree);
    doc.OnLoadProgress = [this](std::uint8_t share) { Events.push_back("progress " + std::to_string(share)); };
    doc.OnAddObject = [this](TGraphicObject& o) { Events.push_back("add " + std::to_string(o.ID)); };
    doc.OnMessage = [this](const std::string& m) { Events.push_back("message " + m); };
  }
};

// A drawing the user has open: objects, a library block named like one of the drawing's blocks, a
// layer of their own, a tree and listeners.
void FillOpenDrawing(TQZCmp2D& doc, TLoadWatch& watch) {
  std::vector<std::unique_ptr<TObject2D>> members;
  members.push_back(std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(9, 9)));
  auto library = std::make_unique<TSourceBlock2D>(0, std::move(members), "BOLT");
  library->IsLibraryBlock = true;
  doc.AddSourceBlock(-1, std::move(library));
  doc.AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(1, 1), MakePoint2D(2, 1)));
  doc.Layers.Item(4).SetName("Mine");
  watch.Attach(doc);
}

// A drawing to be taken over: every class, transforms, and objects that drawing files leave out.
void FillTakenDrawing(TQZCmp2D& doc) {
  FillDrawing(doc);
  auto* moved = doc.AddObjectOnLayer(
      -1, 1, std::make_unique<TPolyline2D>(0, std::vector{MakePoint2D(0, 0), MakePoint2D(3, 1), MakePoint2D(4, 4)}));
  moved->Transform(TranslationMatrix2D(5, 6));  // pending
  doc.AddObjectOnLayer(-1, 1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 1)))->ToBeSaved = false;
  doc.AddObjectOnLayer(-1, 9, std::make_unique<TPunto2D>(0, MakePoint2D(7, 7)));
  doc.Layers.Item(9).Streamable = false;
  doc.Layers.Item(9).Modified = true;
  doc.AddObjectOnLayer(-1, 3, std::make_unique<TPunto2D>(0, MakePoint2D(-2, 8)))->Enabled = false;
  doc.AddObjectOnLayer(-1, 3, std::make_unique<TArco2D>(0, MakePoint2D(0, 0), MakePoint2D(2, 0), 6.0, 0.5));
}

TEST(DrawingStream, TakingADrawingGivesWhatLoadingItsStreamGives) {
  TQZCmp2D streamed, taken;
  TLoadWatch streamedWatch, takenWatch;
  FillOpenDrawing(streamed, streamedWatch);
  FillOpenDrawing(taken, takenWatch);
  {
    TQZCmp2D source;
    FillTakenDrawing(source);
    Load(streamed, Save(source));
  }
  {
    TQZCmp2D source;
    FillTakenDrawing(source);
    taken.TakeDrawingFrom(source);
    // Points, lines, polylines and polygons moved over; the others were copied, the two that drawing
    // files leave out stayed.
    EXPECT_EQ(source.ObjectsCount(), 18);
  }
  EXPECT_EQ(Save(taken), Save(streamed));
  EXPECT_EQ(takenWatch.Tree.Log, streamedWatch.Tree.Log);
  EXPECT_EQ(takenWatch.Events, streamedWatch.Events);
  EXPECT_EQ(taken.NextObjectID(), streamed.NextObjectID());
  EXPECT_EQ(taken.NextBlockID(), streamed.NextBlockID());
  EXPECT_EQ(taken.CurrentLayer, streamed.CurrentLayer);
  EXPECT_EQ(taken.LastReadVersion, streamed.LastReadVersion);
  for (int i = 0; i < TLayers::Count; ++i) {
    const TLayer& a = taken.Layers.Item(i);
    const TLayer& b = streamed.Layers.Item(i);
    EXPECT_TRUE(a.Name() == b.Name() && a.Pen == b.Pen && a.Brush == b.Brush && a.Pattern == b.Pattern &&
                a.Modified == b.Modified && a.Streamable == b.Streamable && a.Opaque == b.Opaque &&
                (a.TreeNode != nullptr) == (b.TreeNode != nullptr))
        << "layer " << i;
  }
  // What the stream does not hold: extents, arcs' angles, the blocks references resolve to (the
  // library's BOLT comes first), owners and nodes.
  auto a = taken.ObjectsIterator();
  auto b = streamed.ObjectsIterator();
  ASSERT_EQ(a.Count(), b.Count());
  for (TGraphicObject *x = a.First(), *y = b.First(); x && y; x = a.Next(), y = b.Next()) {
    SCOPED_TRACE(std::string(x->ClassName()) + " " + std::to_string(x->ID));
    const auto& p = static_cast<TObject2D&>(*x);
    const auto& q = static_cast<TObject2D&>(*y);
    EXPECT_EQ(p.ClassName(), q.ClassName());
    EXPECT_EQ(p.ID, q.ID);
    EXPECT_TRUE(p.Box().Left() == q.Box().Left() && p.Box().Bottom() == q.Box().Bottom() &&
                p.Box().Right() == q.Box().Right() && p.Box().Top() == q.Box().Top());
    EXPECT_EQ(p.OwnerCAD, &taken);
    EXPECT_EQ(p.TreeNode, q.TreeNode);
    EXPECT_TRUE(p.Regular);
    EXPECT_EQ(p.StoredPendingMatrix(), nullptr);
    EXPECT_EQ(p.StoredModelMatrix() != nullptr, q.StoredModelMatrix() != nullptr);
    if (const auto* arc = dynamic_cast<const TArco2D*>(&p)) {
      EXPECT_EQ(arc->StartAngle(), static_cast<const TArco2D&>(q).StartAngle());
      EXPECT_EQ(arc->EndAngle(), static_cast<const TArco2D&>(q).EndAngle());
    }
    if (const auto* block = dynamic_cast<const TBlock2D*>(&p)) {
      const TSourceBlock2D* other = static_cast<const TBlock2D&>(q).SourceBlock();
      ASSERT_NE(block->SourceBlock(), nullptr);
      EXPECT_EQ(block->SourceBlock()->ID, other->ID);
      EXPECT_EQ(block->SourceBlock()->References, other->References);
    }
  }
}

TEST(DrawingStream, ATakenDrawingThatFailsLeavesTheDrawingAsItWas) {
  TQZCmp2D doc;
  TLoadWatch watch;
  FillOpenDrawing(doc, watch);
  const std::string before = Save(doc);
  const auto nextId = doc.NextObjectID();
  TQZCmp2D source;
  for (int i = 0; i < 3; ++i)
    source.AddObject(-1, std::make_unique<TPolyline2D>(0, std::vector{MakePoint2D(i, 0), MakePoint2D(i, 5)}));
  source.Layers.Item(4).SetName("Theirs");
  FillBlockChain(source, MaxNestingDepth, true);  // one level too deep in its container
  try {
    doc.TakeDrawingFrom(source);
    ADD_FAILURE() << "taken";
  } catch (const ECADFileNotValid& e) {
    EXPECT_NE(std::string(e.what()).find("nested more than 256 levels deep"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Save(doc), before);
  EXPECT_EQ(doc.NextObjectID(), nextId);
  EXPECT_EQ(doc.Layers.Item(4).Name(), "Mine");
  EXPECT_EQ(doc.GetObject(0)->OwnerCAD, &doc);
  EXPECT_TRUE(watch.Tree.Log.empty());
}

TEST(DrawingStream, FilesAreReplacedOnlyWhenTheSaveSucceeds) {
  test::TTempDir dir;
  const std::string file = dir.File("part.fwp");
  TQZCmp2D doc;
  FillDrawing(doc);
  doc.SaveToFile(file);
  TQZCmp2D read;
  read.LoadFromFile(file);
  EXPECT_EQ(read.ObjectsCount(), doc.ObjectsCount());
  const std::string saved = ReadWholeFile(file);

  // A folder the user may not write: the save fails with an error and the old file stays. Root may
  // write anywhere, so the attempt runs in a child process as an ordinary user.
  const std::string folder = dir.File("locked");
  std::filesystem::create_directory(folder);
  const std::string locked = folder + "/part.fwp";
  WriteFileAtomically(locked, saved);
  chmod(folder.c_str(), 0555);
  chmod(dir.Path().c_str(), 0755);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    TQZCmp2D other;
    other.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 0)));
    try {
      other.SaveToFile(locked);
    } catch (const EStreamError&) {
      _exit(0);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  chmod(folder.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadWholeFile(locked), saved);
  EXPECT_THROW(read.LoadFromFile(dir.File("missing.fwp")), EStreamError);
}

}  // namespace
}  // namespace vorlan
