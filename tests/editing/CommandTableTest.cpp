// The command table as a whole: one row per id, a second row under a taken id refused, and the panel
// modes' re-runs pointing at commands that show that mode.

#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "editing/CommandTable.h"
#include "editing/InfoEdit.h"

namespace vorlan {
namespace {

TEST(CommandTable, EveryStandardRowHasItsOwnListedId) {
  const std::set<CommandId> listed(AllCommandIds.begin(), AllCommandIds.end());
  ASSERT_EQ(listed.size(), AllCommandIds.size()) << "an id is listed twice";
  std::set<CommandId> seen;
  std::set<std::string> names;
  for (const TCommandRow& row : StandardCommands().Rows()) {
    SCOPED_TRACE(row.Name);
    EXPECT_TRUE(seen.insert(row.Id).second) << "id " << row.Id << " used twice";
    EXPECT_TRUE(names.insert(row.Name).second) << "control name used twice";
    EXPECT_TRUE(listed.count(row.Id)) << "id " << row.Id << " is not in the id list";
  }
  // And no listed id is left without its command.
  EXPECT_EQ(seen, listed);
}

TEST(CommandTable, AddRefusesATakenIdAndKeepsTheFirstRow) {
  TCommandTable table;
  int first = 0;
  int second = 0;
  TCommandRow row;
  row.Id = CommandId{4242};
  row.Name = "mnuFirst";
  row.Start = [&first](TCommandContext&) { ++first; };
  table.Add(row);
  TCommandRow other = row;
  other.Name = "mnuSecond";
  other.Start = [&second](TCommandContext&) { ++second; };
  EXPECT_THROW(table.Add(other), std::invalid_argument);
  ASSERT_EQ(table.Rows().size(), 1u);
  ASSERT_NE(table.Find(CommandId{4242}), nullptr);
  EXPECT_EQ(table.Find(CommandId{4242})->Name, "mnuFirst");

  // A copy of the standard table refuses each of its own ids again.
  TCommandTable standard = TCommandTable::Standard();
  for (const CommandId id : {CommandId::Point, CommandId::Fillet, CommandId::ChainPick, CommandId::ZoomAll}) {
    TCommandRow again;
    again.Id = id;
    again.Name = "mnuAgain";
    EXPECT_THROW(standard.Add(again), std::invalid_argument) << id;
  }
  EXPECT_EQ(standard.Rows().size(), StandardCommands().Rows().size());
}

TEST(CommandTable, AModeRunsAgainACommandThatShowsThatMode) {
  int reruns = 0;
  for (int m = 0; m <= 40; ++m) {
    const auto mode = static_cast<PanelMode>(m);
    const std::optional<CommandId> command = CommandRerunByMode(mode);
    if (!command) continue;
    ++reruns;
    SCOPED_TRACE(m);
    const TCommandRow* row = StandardCommands().Find(*command);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Mode, mode);
  }
  EXPECT_EQ(reruns, 5);  // the typed line, circle and arc, the point grid and the bolt circle
}

}  // namespace
}  // namespace vorlan
