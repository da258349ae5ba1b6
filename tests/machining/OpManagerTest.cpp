// The operation manager and its place in the project file: the exact bytes of a project with three
// operations, loading that is all or nothing (also for the drawing around it), the old parameter
// layout, the refusal of damaged lists, and the list operations the machining tree uses.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "machining/OpManager.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"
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
  std::string Bytes() {
    TMemoryStream s;
    doc.SaveToStream(s);
    return s.TakeBytes();
  }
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

TEST(OpManager, DamagedMachiningSectionsLeaveTheOpenProjectUntouched) {
  const std::string bytes = SampleProjectBytes();
  std::size_t offset = 0;
  SectionOf(bytes, offset);

  TProject open;
  open.doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 1)));
  test::AddSampleOperations(open.ops);
  open.ops.CurrentOperation = &open.ops.Operation(1);
  const std::string before = open.Bytes();
  const TOpManagerField* const current = open.ops.CurrentOperation;

  auto expectUntouched = [&](const std::string& damaged, const std::string& what) {
    EXPECT_THROW(open.Open(damaged), ECADFileNotValid) << what;
    EXPECT_EQ(open.Bytes(), before) << what;
    EXPECT_EQ(open.tree.Nodes, 3) << what;
    EXPECT_EQ(open.ops.CurrentOperation, current) << what;
  };
  // Every cut inside the section (a project cut right after the section byte has no operations and
  // loads; a cut inside the count or anything later does not).
  for (std::size_t end = offset + 1; end < bytes.size(); end += (end < offset + 300 ? 1 : 7))
    expectUntouched(bytes.substr(0, end), "cut at " + std::to_string(end));

  // Flipped bytes either read or are refused; a refusal leaves everything as it was.
  for (std::size_t i = offset; i < bytes.size(); i += 3) {
    std::string damaged = bytes;
    damaged[i] = static_cast<char>(~damaged[i]);
    TProject other;
    test::AddSampleOperations(other.ops);
    const std::string otherBefore = other.Bytes();
    try {
      other.Open(damaged);
    } catch (const ECADFileNotValid&) {
      EXPECT_EQ(other.Bytes(), otherBefore) << "flipped " << i;
      EXPECT_EQ(other.ops.Count(), 3u);
    }
  }
}

TEST(OpManager, ChoicesAndCountsOutOfRangeAreRefused) {
  // Offsets inside the first operation's record (tool name of 15 bytes): the field and a bad value.
  const std::string bytes = SampleProjectBytes();
  std::size_t offset = 0;
  const std::string section = SectionOf(bytes, offset);
  const std::size_t record = 4;  // after the operation count
  const std::size_t tool = ToolRecordFixedBytes + 15;
  const std::size_t afterTabs = tool + 4 + 8 + 1 + 4 + 8 + 4 + 8 + 4 + 8 + 4 + 8 + 2 * TabRecordBytes;
  struct TCase {
    const char* field;
    std::size_t at;
    std::int32_t value;
    int size;
  };
  const TCase cases[] = {
      {"CompSide", tool, 2, 4},
      {"LayerPriority", tool + 12, 2, 1},
      {"LeadInType", tool + 13, 3, 4},
      {"LeadOutType", tool + 25, -1, 4},
      {"MakeTabs", tool + 38, 7, 1},
      {"tab count beyond the data", tool + 49, 1000000, 4},
      {"RoughCuts", afterTabs + 40, -1, 4},
      {"HasRemainder", afterTabs + 40 + 4 + 8 + 4 + 8 + 4 + 8, 2, 4},
      {"DepthCutOrder", afterTabs + 40 + 48, 2, 1},
      {"Method", afterTabs + 40 + 49, 3, 1},
      {"PocketType", afterTabs + 40 + 50 + 17, 2, 4},
      {"DrillCycle", afterTabs + 40 + 50 + 21, 3, 4},
      {"CutRules", afterTabs + 40 + 50 + 25 + 24, 3, 2},
  };
  for (const TCase& c : cases) {
    std::string damaged = bytes;
    std::memcpy(&damaged[offset + record + c.at], &c.value, std::size_t(c.size));
    TProject p;
    EXPECT_THROW(p.Open(damaged), ECADFileNotValid) << c.field;
    EXPECT_EQ(p.ops.Count(), 0u) << c.field;
  }
  // The same offsets with in-range values read, which shows the offsets hit their fields.
  std::string fine = bytes;
  const std::int32_t inside = 1;
  std::memcpy(&fine[offset + record + tool], &inside, 4);
  TProject p;
  p.Open(fine);
  EXPECT_EQ(p.ops.Operation(0).Params.CompSide, CompensationSide::Inside);

  // The kind of the last operation.
  std::string badKind = bytes;
  badKind[badKind.size() - 4] = 5;
  TProject q;
  EXPECT_THROW(q.Open(badKind), ECADFileNotValid);
  // An operation count far beyond the data.
  std::string badCount = bytes;
  const std::int32_t many = 0x7FFFFFF0;
  std::memcpy(&badCount[offset], &many, 4);
  EXPECT_THROW(q.Open(badCount), ECADFileNotValid);
  EXPECT_EQ(q.ops.Count(), 0u);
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
