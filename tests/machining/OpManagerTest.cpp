// The operation manager and its place in the project file: the exact bytes of a project with three
// operations, loading that is all or nothing (a section that cannot be read leaves the drawing
// readable), values kept as read, the old parameter layout, and the list operations the machining tree
// uses.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "machining/OpManager.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"
#include "support/DocumentBytes.h"
#include "support/SampleProject.h"

namespace vorlan {
namespace {

// Records what the manager tells the tree.
class TRecordingTree : public TOperationTree {
 public:
  void AddOperationNode(TOpManagerField& op) override {
    op.TreeNode = &op;
    ++Nodes;
  }
  void DeleteOperationNode(TOpManagerField& op) override {
    if (op.TreeNode) --Nodes;
    op.TreeNode = nullptr;
  }
  int Nodes = 0;
};

struct TProject {
  TGestioneID ids;
  TOpManager ops{ids};
  TQZCmp2D doc;
  TRecordingTree tree;
  TProject() {
    doc.SetMachiningHook(&ops);
    ops.SetTree(&tree);
  }
  std::string Bytes() { return test::SavedBytes(doc); }
  // Opens a project the way the program does: the operations of the old one are set aside meanwhile.
  void Open(const std::string& bytes) {
    ops.ReplaceOperations([&] {
      TMemoryStream in(bytes);
      doc.LoadFromStream(in);
    });
  }
};

std::string GoldenPath() {
  return std::string(VORLAN_TEST_DATA_DIR) + "/machining/three-operations.fwp";
}

std::string SampleProjectBytes() {
  TProject p;
  test::FillSampleProjectDrawing(p.doc);
  test::AddSampleOperations(p.ops);
  return p.Bytes();
}

std::string SectionOf(const std::string& bytes, std::size_t& offset) {
  // The machining section follows the last section byte 4 that the reader would find: the sample's
  // drawing is known, so the offset is taken from a project of the same drawing without operations.
  TProject empty;
  test::FillSampleProjectDrawing(empty.doc);
  offset = empty.Bytes().size() - 4;
  return bytes.substr(offset);
}

TEST(OpManager, AnEmptyManagerWritesMinusOne) {
  TGestioneID ids;
  TOpManager ops(ids);
  TMemoryStream s;
  ops.SaveToStream(s);
  EXPECT_EQ(s.Bytes(), std::string("\xFF\xFF\xFF\xFF", 4));
  const TOpManagerField fresh(OpKind::Contour);
  EXPECT_EQ(fresh.Params.PassCount, 1);
  EXPECT_EQ(fresh.Params.DepthTotal, 0);
  EXPECT_FALSE(fresh.Accepted);
  EXPECT_FALSE(fresh.Off);
}

TEST(OpManager, AProjectWithThreeOperationsWritesTheCheckedInBytesAndReadsBackIdentically) {
  const std::string bytes = SampleProjectBytes();
  const std::string golden = GoldenPath();
  if (std::getenv("VORLAN_UPDATE_GOLDEN")) WriteFileAtomically(golden, bytes);
  ASSERT_TRUE(std::filesystem::exists(golden)) << "run with VORLAN_UPDATE_GOLDEN=1 to create " << golden;
  const std::string expected = ReadWholeFile(golden);
  if (bytes != expected) WriteFileAtomically(golden + ".actual", bytes);
  ASSERT_EQ(bytes, expected) << "the new bytes are in " << golden << ".actual";

  TProject read;
  read.Open(expected);
  ASSERT_EQ(read.ops.Count(), 3u);
  EXPECT_EQ(read.tree.Nodes, 3);
  const TOpManagerField& contour = read.ops.Operation(0);
  EXPECT_EQ(contour.OpKind, OpKind::Contour);
  EXPECT_EQ(contour.Params.Tool.ToolName, "Flat end mill 6");
  EXPECT_EQ(contour.Params.LeadOutSize, 2.5);
  ASSERT_EQ(contour.Params.Tabs.Count(), 2u);
  EXPECT_EQ(contour.Params.Tabs.TabWidth, 4);
  EXPECT_EQ(contour.Params.Tabs.Tabs[1].ChainPoint.X, 60);
  EXPECT_EQ(contour.NcCurves.Count(), 2u);
  EXPECT_EQ(contour.NcCurves[1].Z, -3);
  EXPECT_EQ(read.ops.Operation(1).Params.StepOverPercent, 40);
  EXPECT_EQ(read.ops.Operation(2).NcCurves[0].CycleCode, NcCycle::PeckDrilling);
  EXPECT_EQ(read.ops.Operation(2).Chains[0].Count(), 3u);
  // Chain IDs read move the counter past them.
  EXPECT_EQ(read.ids.Current(), 3);
  EXPECT_EQ(read.Bytes(), expected);
}

TEST(OpManager, AMachiningSectionThatCannotBeReadLeavesTheDrawingReadable) {
  const std::string bytes = SampleProjectBytes();
  std::size_t offset = 0;
  SectionOf(bytes, offset);
  TProject drawingOnly;
  test::FillSampleProjectDrawing(drawingOnly.doc);
  const std::string drawing = drawingOnly.Bytes();

  TProject open;
  test::AddSampleOperations(open.ops);
  open.ops.CurrentOperation = &open.ops.Operation(1);
  // Every cut inside the section: the drawing opens, no operation of the old project or of the damaged
  // section stays, and the document says that a section went unread.
  for (std::size_t end = offset + 1; end < bytes.size(); end += (end < offset + 300 ? 1 : 7)) {
    open.Open(bytes.substr(0, end));
    EXPECT_TRUE(open.doc.MachiningUnread()) << "cut at " << end;
    EXPECT_TRUE(open.ops.Empty()) << "cut at " << end;
    EXPECT_EQ(open.tree.Nodes, 0) << "cut at " << end;
    EXPECT_EQ(open.ops.CurrentOperation, nullptr) << "cut at " << end;
    EXPECT_EQ(open.doc.ObjectsCount(), 5) << "cut at " << end;
    // Saved now, the project holds its drawing and an empty list.
    EXPECT_EQ(open.Bytes(), drawing) << "cut at " << end;
  }
  // A whole project read afterwards clears the mark.
  open.Open(bytes);
  EXPECT_FALSE(open.doc.MachiningUnread());
  EXPECT_EQ(open.ops.Count(), 3u);

  // Flipped bytes in the section never refuse the drawing; they read, or leave the section unread.
  for (std::size_t i = offset; i < bytes.size(); i += 3) {
    std::string damaged = bytes;
    damaged[i] = static_cast<char>(~damaged[i]);
    TProject other;
    test::AddSampleOperations(other.ops);
    other.Open(damaged);
    EXPECT_EQ(other.doc.ObjectsCount(), 5) << "flipped " << i;
    if (other.doc.MachiningUnread()) {
      EXPECT_TRUE(other.ops.Empty()) << "flipped " << i;
    }
  }
  // A drawing cut short is still refused whole.
  TProject whole;
  test::AddSampleOperations(whole.ops);
  EXPECT_ANY_THROW(whole.Open(bytes.substr(0, offset - 10)));
  EXPECT_EQ(whole.ops.Count(), 3u);
  EXPECT_FALSE(whole.doc.MachiningUnread());
}

TEST(OpManager, AProjectWhoseCurvesMoveInZCarriesANewerTagThatOlderReadersRefuse) {
  TProject ramped;
  test::FillSampleProjectDrawing(ramped.doc);
  test::AddSampleOperations(ramped.ops);
  TCurvaNci& curve = ramped.ops.Operation(0).NcCurves[0];
  ASSERT_GE(curve.Count(), 2u);
  curve.VertexZ.assign(curve.Count(), curve.Z);
  curve.VertexZ[0] = 0;
  const std::string bytes = ramped.Bytes();
  EXPECT_EQ(bytes.substr(0, 6), "QZ-002");
  // The same project without the heights is the old file, tag and all.
  const std::string plain = SampleProjectBytes();
  EXPECT_EQ(plain.substr(0, 6), "QZ-001");
  EXPECT_EQ(bytes.substr(6, 100), plain.substr(6, 100));

  // This release reads it back byte for byte.
  TProject read;
  read.Open(bytes);
  ASSERT_EQ(read.ops.Count(), 3u);
  EXPECT_EQ(read.ops.Operation(0).NcCurves[0].VertexZ, curve.VertexZ);
  EXPECT_FALSE(read.ops.Operation(0).NcCurves[1].CarriesZ());
  EXPECT_EQ(read.Bytes(), bytes);

  // A reader of the previous release (newest tag "QZ-001") refuses it whole and keeps what it had.
  TProject older;
  older.doc.Version = TQZCmp2D::BaseVersion;
  test::AddSampleOperations(older.ops);
  try {
    older.Open(bytes);
    ADD_FAILURE() << "an older reader read the newer layout";
  } catch (const ECADFileNotValid& e) {
    EXPECT_STREQ(e.what(), "TQZCmp.MergeFromStream: Invalid stream version.");
  }
  EXPECT_EQ(older.ops.Count(), 3u);
  EXPECT_EQ(older.doc.ObjectsCount(), 0);
  older.Open(plain);  // and reads the plain project as before
  EXPECT_EQ(older.ops.Count(), 3u);

  // Cut short anywhere from the curve's Aux to the end of its heights: the drawing opens, the section
  // stays unread.
  std::size_t first = 0;
  while (bytes[first + 6] == plain[first + 6]) ++first;
  std::size_t suffix = 0;
  while (bytes[bytes.size() - 1 - suffix] == plain[plain.size() - 1 - suffix]) ++suffix;
  for (std::size_t end = first + 7; end <= bytes.size() - suffix; ++end) {
    TProject damaged;
    damaged.Open(bytes.substr(0, end));
    EXPECT_TRUE(damaged.doc.MachiningUnread()) << end;
    EXPECT_EQ(damaged.doc.ObjectsCount(), 5) << end;
  }

  // Taking the drawing over keeps the newer section readable, and a plain one plain.
  TQZCmp2D kept;
  kept.TakeDrawingFrom(read.doc);
  EXPECT_EQ(test::SavedBytes(kept), bytes);
  TProject plainSource;
  plainSource.Open(plain);
  TQZCmp2D keptPlain;
  keptPlain.TakeDrawingFrom(plainSource.doc);
  EXPECT_EQ(test::SavedBytes(keptPlain), plain);
}

TEST(OpManager, ValuesOutOfTheirRangesAreKeptAsReadAndWrittenBackByteForByte) {
  // Offsets inside the first operation's record (tool name of 15 bytes), and of the last operation's
  // last curve and kind at the end of the file.
  const std::string bytes = SampleProjectBytes();
  std::size_t offset = 0;
  SectionOf(bytes, offset);
  const std::size_t record = offset + 4;  // after the operation count
  const std::size_t tool = ToolRecordFixedBytes + 15;
  const std::size_t afterTabs = tool + 4 + 8 + 1 + 4 + 8 + 4 + 8 + 4 + 8 + 4 + 8 + 2 * TabRecordBytes;
  const std::size_t after = afterTabs + 40;  // after the five heights
  struct TField {
    const char* name;
    std::size_t at;
    int size;
  };
  const TField fields[] = {
      {"SpindleDir", record + 8, 4},
      {"Coolant", record + 28, 1},
      {"ToolType", record + 33 + 15, 4},
      {"tool reserved", record + 77 + 15 + 40, 1},
      {"CompSide", record + tool, 4},
      {"LayerPriority", record + tool + 12, 1},
      {"LeadInType", record + tool + 13, 4},
      {"LeadOutType", record + tool + 25, 4},
      {"LeadInOutMid", record + tool + 37, 1},
      {"MakeTabs", record + tool + 38, 1},
      {"RoughCuts", record + after, 4},
      {"FinishCuts", record + after + 12, 4},
      {"HasRemainder", record + after + 36, 4},
      {"DepthCutOrder", record + after + 48, 1},
      {"Method", record + after + 49, 1},
      {"SpiralInOut", record + after + 58, 1},
      {"PocketType", record + after + 67, 4},
      {"DrillCycle", record + after + 71, 4},
      {"MaskArcs", record + after + 75, 1},
      {"the bytes after MaskArcs", record + after + 78, 4},
      {"CutRules", record + after + 99, 2},
      {"the bytes after CutRules", record + after + 101, 2},
      {"CycleCode", bytes.size() - 8, 4},
      {"OpKind", bytes.size() - 4, 4},
  };
  const std::int32_t values[] = {0xFF, 0x7FFFFFFF, -1};
  for (const TField& f : fields) {
    for (const std::int32_t value : values) {
      std::string odd = bytes;
      std::memcpy(&odd[f.at], &value, std::size_t(f.size));
      if (odd == bytes) continue;  // the field held this value already
      TProject p;
      ASSERT_NO_THROW(p.Open(odd)) << f.name << " " << value;
      EXPECT_FALSE(p.doc.MachiningUnread()) << f.name << " " << value;
      ASSERT_EQ(p.ops.Count(), 3u) << f.name << " " << value;
      EXPECT_EQ(p.Bytes(), odd) << f.name << " " << value;
    }
  }
  // The offsets hit their fields: in-range values read as such.
  std::string fine = bytes;
  const std::int32_t inside = 1, peck = NcCycle::PeckDrilling - 1, pocket = OpKind::Pocket;
  std::memcpy(&fine[record + tool], &inside, 4);
  std::memcpy(&fine[record + after + 71], &inside, 4);
  std::memcpy(&fine[record + after + 99], &inside, 2);
  std::memcpy(&fine[bytes.size() - 8], &peck, 4);
  std::memcpy(&fine[bytes.size() - 4], &pocket, 4);
  TProject p;
  p.Open(fine);
  EXPECT_EQ(p.ops.Operation(0).Params.CompSide, CompensationSide::Inside);
  EXPECT_EQ(p.ops.Operation(0).Params.DrillCycle, 1);
  EXPECT_EQ(p.ops.Operation(0).Params.CutRules, 1);
  EXPECT_EQ(p.ops.Operation(2).NcCurves.Last()->CycleCode, NcCycle::SimpleDrilling);
  EXPECT_EQ(p.ops.Operation(2).OpKind, OpKind::Pocket);
  // A flag byte above 1 is on; a kind this version does not know is none, kept for the file.
  std::string odd = bytes;
  odd[record + tool + 12] = 7;
  const std::int32_t unknownKind = 9;
  std::memcpy(&odd[bytes.size() - 4], &unknownKind, 4);
  TProject q;
  q.Open(odd);
  EXPECT_TRUE(q.ops.Operation(0).Params.LayerPriority);
  EXPECT_EQ(q.ops.Operation(2).OpKind, OpKind::None);
  EXPECT_EQ(q.ops.Operation(2).KindAsRead, 9);
  // Counts that cannot be true still refuse the file.
  std::string badCount = bytes;
  const std::int32_t many = 0x7FFFFFF0;
  std::memcpy(&badCount[offset], &many, 4);
  TProject r;
  r.Open(badCount);
  EXPECT_TRUE(r.doc.MachiningUnread());
  EXPECT_EQ(r.ops.Count(), 0u);
  std::string badTabs = bytes;
  std::memcpy(&badTabs[record + tool + 49], &many, 4);
  r.Open(badTabs);
  EXPECT_TRUE(r.doc.MachiningUnread());
  EXPECT_EQ(r.ops.Count(), 0u);
}

TEST(OpManager, AnOldRecordHasNoLeadInTabsOrReservedFieldsAndNoCutRule) {
  TParametriOperazione p;
  p.Tool.ToolName = "T";
  p.CompSide = CompensationSide::Outside;
  p.CompOffset = 1.5;
  p.LayerPriority = true;
  p.LeadInType = 2;
  p.MakeTabs = true;
  p.Tabs.TabWidth = 3;
  p.Tabs.Tabs.push_back({});
  p.ZRapid = 4;
  p.DrillCycle = 2;
  p.MaskDiameter = 6;
  p.CutRules = 2;
  TMemoryStream full;
  WriteParams(full, p);
  // The old layout: the same bytes without the block from the lead-in kind to the tab list.
  const std::size_t head = ToolRecordFixedBytes + 1 + 4 + 8 + 1;
  const std::size_t block = 4 + 8 + 4 + 8 + 1 + 1 + 1 + 1 + 8 + 4 + 8 + TabRecordBytes;
  std::string old = full.Bytes().substr(0, head) + full.Bytes().substr(head + block);
  TMemoryStream in(old);
  TParametriOperazione read;
  ReadParams(in, "CAD-03", read);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(read.CompOffset, 1.5);
  EXPECT_TRUE(read.LayerPriority);
  EXPECT_EQ(read.LeadInType, 0);
  EXPECT_FALSE(read.MakeTabs);
  EXPECT_TRUE(read.Tabs.Empty());
  EXPECT_EQ(read.ZRapid, 4);
  EXPECT_EQ(read.DrillCycle, 2);
  EXPECT_EQ(read.MaskDiameter, 6);
  EXPECT_EQ(read.CutRules, 0);
  // The new layout keeps the rule; an operation without tabs stores only the zero count.
  TMemoryStream again(full.Bytes());
  ReadParams(again, "QZ-001", read);
  EXPECT_EQ(read.CutRules, 2);
  TListaTab none;
  TMemoryStream tabs;
  SaveTabs(tabs, none);
  EXPECT_EQ(tabs.Bytes(), std::string(4, '\0'));
}

TEST(OpManager, AnOperationSwitchedOffStaysOffInTheFileAndKeepsTheOtherReservedBits) {
  TProject p;
  test::FillSampleProjectDrawing(p.doc);
  test::AddSampleOperations(p.ops);
  p.ops.Operation(1).Off = true;
  p.ops.Operation(2).Params.Reserved1 = 0x80;
  const std::string bytes = p.Bytes();
  TProject read;
  read.Open(bytes);
  EXPECT_FALSE(read.ops.Operation(0).Off);
  EXPECT_TRUE(read.ops.Operation(1).Off);
  EXPECT_EQ(read.ops.Operation(1).Params.Reserved1, 0);
  EXPECT_FALSE(read.ops.Operation(2).Off);
  EXPECT_EQ(read.ops.Operation(2).Params.Reserved1, 0x80);
  EXPECT_EQ(read.Bytes(), bytes);
}

TEST(OpManager, DeletingAndNeighboursFollowTheList) {
  TProject p;
  test::AddSampleOperations(p.ops);
  TOpManagerField* first = &p.ops.Operation(0);
  TOpManagerField* second = &p.ops.Operation(1);
  TOpManagerField* third = &p.ops.Operation(2);
  EXPECT_EQ(p.ops.NextOperation(first), second);
  EXPECT_EQ(p.ops.NextOperation(third), nullptr);
  EXPECT_EQ(p.ops.PreviousOperation(first), nullptr);
  EXPECT_EQ(p.ops.PreviousOperation(third), second);
  const TOpManagerField stranger;
  EXPECT_EQ(p.ops.NextOperation(&stranger), nullptr);

  p.ops.CurrentOperation = second;
  p.ops.DeleteOperation(1);
  EXPECT_EQ(p.ops.CurrentOperation, nullptr);
  EXPECT_EQ(p.ops.Count(), 2u);
  EXPECT_EQ(p.tree.Nodes, 2);
  EXPECT_EQ(p.ops.NextOperation(first), third);
  p.ops.DeleteOperation(7);
  EXPECT_EQ(p.ops.Count(), 2u);
  p.ops.DeleteAllOperations();
  EXPECT_TRUE(p.ops.Empty());
  EXPECT_EQ(p.tree.Nodes, 0);
}

TEST(OpManager, OpeningAProjectReplacesTheOperationsAndADrawingWithoutASectionClearsThem) {
  TProject p;
  test::AddSampleOperations(p.ops);
  p.Open(SampleProjectBytes());
  EXPECT_EQ(p.ops.Count(), 3u);
  EXPECT_EQ(p.tree.Nodes, 3);
  TProject plain;
  plain.doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 1)));
  p.Open(plain.Bytes());
  EXPECT_TRUE(p.ops.Empty());
  EXPECT_EQ(p.tree.Nodes, 0);
}

}  // namespace
}  // namespace vorlan
