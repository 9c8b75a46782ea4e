/*
 * Checks the two steps that lay out a view, its columns and its rows. ViewColumns merges the saved
 * column settings with the properties that exist now, and DisplayRows flattens entries or groups
 * into one list of header and entry rows. Entry rows point to their entries instead of copying
 * them, so the vectors given to build must outlive the rows.
 */
#include "model/collections/display_rows.h"
#include "model/collections/view_columns.h"

#include <gtest/gtest.h>

namespace vellumo {
namespace {

PropertyDef columnProperty(std::string uid) {
  PropertyDef def;
  def.uid = std::move(uid);
  def.collectionUid = "c1";
  def.type = "text";
  return def;
}

// A hidden column gets a trailing "-", so that one comparison covers both order and visibility.
std::vector<std::string> columnUids(const std::vector<ResolvedColumn>& columns) {
  std::vector<std::string> uids;
  for (const ResolvedColumn& column : columns) uids.push_back(column.property.uid + (column.setting.visible ? "" : "-"));
  return uids;
}

TEST(ViewColumnsTest, SavedSettingsComeFirstAndNewPropertiesFollowVisible) {
  CollectionViewConfig config;
  // A setting holds uid, visibility and width, with nullopt for no saved width. The saved order B,
  // A wins over the property order A, B; C has no setting and is appended, visible and without a
  // width.
  config.columns = {{"B", false, 240.0}, {"A", true, std::nullopt}};
  const std::vector<PropertyDef> properties = {columnProperty("A"), columnProperty("B"), columnProperty("C")};

  const std::vector<ResolvedColumn> columns = ViewColumns::resolve(config, properties);
  EXPECT_EQ(columnUids(columns), (std::vector<std::string>{"B-", "A", "C"}));
  EXPECT_EQ(columns[0].setting.width, 240.0);
  EXPECT_EQ(columns[2].setting, (ViewColumn{"C", true, std::nullopt}));

  std::vector<std::string> visible;
  // This takes the same order as resolve and leaves out the hidden B.
  for (const PropertyDef& p : ViewColumns::visibleProperties(config, properties)) visible.push_back(p.uid);
  EXPECT_EQ(visible, (std::vector<std::string>{"A", "C"}));
}

TEST(ViewColumnsTest, DeletedRepeatedAndTitleSettingsArePassedOver) {
  CollectionViewConfig config;
  // Neither "title" nor "gone" is among the properties passed in, so their settings yield no
  // column. The second B must not hide the column or narrow it to 10, and A follows as a property
  // without a setting.
  config.columns = {{"title", false, 300.0}, {"gone", false, std::nullopt}, {"B", true, 90.0}, {"B", false, 10.0}};
  const std::vector<ResolvedColumn> columns = ViewColumns::resolve(config, {columnProperty("A"), columnProperty("B")});
  EXPECT_EQ(columnUids(columns), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(columns[0].setting.width, 90.0);  // the first setting of a uid wins
}

ViewEntry rowEntry(std::string uid) {
  ViewEntry e;
  e.uid = std::move(uid);
  return e;
}

// A row as text: "#key" for a header ("#key+" when collapsed), "uid@key"
// for an entry of a group, "uid" for an entry of an ungrouped view.
std::vector<std::string> describeRows(const std::vector<DisplayRow>& rows) {
  std::vector<std::string> out;
  for (const DisplayRow& row : rows) {
    if (const auto* header = std::get_if<GroupHeaderRow>(&row)) {
      out.push_back("#" + header->group->key + (header->collapsed ? "+" : ""));
    } else {
      // A row that is not a header has to be an entry; for anything else std::get would throw
      // instead of giving a wrong text.
      const auto& item = std::get<EntryRow>(row);
      // An absent key marks an ungrouped view, so the optional itself is tested and not the text
      // inside it.
      const auto key = item.groupKey();
      out.push_back(item.entry->uid + (key ? "@" + std::string(*key) : ""));
    }
  }
  return out;
}

TEST(DisplayRowsTest, UngroupedResultsGiveOnlyEntryRowsWhateverIsCollapsed) {
  const std::vector<ViewEntry> entries = {rowEntry("e1"), rowEntry("e2")};
  const auto rows = DisplayRows::build(entries, std::nullopt, {"", "o1"});
  EXPECT_EQ(describeRows(rows), (std::vector<std::string>{"e1", "e2"}));
  // Addresses are compared, because an equal uid would also fit a copy.
  EXPECT_EQ(std::get<EntryRow>(rows[1]).entry, &entries[1]);
}

TEST(DisplayRowsTest, CollapsedGroupsKeepTheirHeaderAndFindEntriesBehindThem) {
  const std::vector<ViewEntry> entries = {rowEntry("e1"), rowEntry("e2"), rowEntry("e3"), rowEntry("e4")};
  // The groups carry their own entries, and the rows follow the groups in the order given here.
  const std::optional<std::vector<EntryGroup>> groups = std::vector<EntryGroup>{
      {"o1", {rowEntry("e1"), rowEntry("e2")}}, {"o2", {rowEntry("e3")}}, {"", {rowEntry("e4")}}};

  const auto open = DisplayRows::build(entries, groups, {});
  EXPECT_EQ(describeRows(open), (std::vector<std::string>{"#o1", "e1@o1", "e2@o1", "#o2", "e3@o2", "#", "e4@"}));

  // Collapsing o1 removes e1 and e2 but not the header. The rows are then 0 #o1+, 1 #o2, 2 e3, 3 #
  // and 4 e4, and indexOfEntry counts the headers too.
  const auto rows = DisplayRows::build(entries, groups, {"o1"});
  EXPECT_EQ(describeRows(rows), (std::vector<std::string>{"#o1+", "#o2", "e3@o2", "#", "e4@"}));
  // The third entry sits after two header rows once the first group is
  // collapsed; an entry of the collapsed group is not among the rows.
  EXPECT_EQ(DisplayRows::indexOfEntry(rows, "e3"), 2u);
  EXPECT_EQ(DisplayRows::indexOfEntry(rows, "e4"), 4u);
  EXPECT_EQ(DisplayRows::indexOfEntry(rows, "e1"), std::nullopt);
  // An entry hidden by a collapsed group and one that does not exist give the same answer, so the
  // result alone cannot tell them apart.
  EXPECT_EQ(DisplayRows::indexOfEntry(rows, "new"), std::nullopt);
}

}  // namespace
}  // namespace vellumo
