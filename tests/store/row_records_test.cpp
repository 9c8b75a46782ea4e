/*
 * Checks how database rows become typed records and how records and partial updates turn back into
 * columns, JSON and text. Rows are built in memory from name and value pairs, so no database is
 * opened. A complete page row serves as the base, and the tests damage, drop or rename single
 * cells of it before reading. Reading has two forms, map and take, which must give equal records.
 * Companions are the writing side: a field that is absent is left out of the columns, while a
 * field present as null is written as NULL.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/recording_log_sink.h"

#include <memory>

#include "store/engine/companions.h"
#include "store/engine/row_records.h"

namespace vellumo {
namespace {

// Names and values are pushed in the same order, because a value is found through the position of
// its name. The cells are taken by value, so callers can reuse their own list.
SqlRow rowOf(std::vector<std::pair<std::string, SqlValue>> cells) {
  auto names = std::make_shared<std::vector<std::string>>();
  std::vector<SqlValue> values;
  for (auto& [name, value] : cells) {
    names->push_back(name);
    values.push_back(value);
  }
  return SqlRow(names, std::move(values));
}

// All twenty page columns, seven of them null, with hlc last; tests below rely on these counts and
// on that position. A prefix turns uid into p.uid, the form a joined query would use.
std::vector<std::pair<std::string, SqlValue>> pageCells(const std::string& prefix = "") {
  const std::vector<std::pair<std::string, SqlValue>> cells = {
      {"uid", std::string("p1")},          {"parent_uid", SqlNull{}},
      {"kind", std::string("page")},       {"collection_uid", SqlNull{}},
      {"title", std::string("Garden")},    {"icon", std::string("emoji:🌱")},
      {"cover", SqlNull{}},                {"sort_key", std::string("a0")},
      {"favorite_key", SqlNull{}},         {"is_template", std::int64_t(2)},
      {"collection_config", SqlNull{}},    {"created_at", std::int64_t(1)},
      {"updated_at", std::int64_t(2)},     {"edited_at", std::int64_t(3)},
      {"archived_at", SqlNull{}},          {"archive_root_uid", SqlNull{}},
      {"trashed_at", std::int64_t(4)},     {"trash_root_uid", std::string("p1")},
      {"full_width", std::int64_t(0)},     {"hlc", std::string("h")},
  };
  std::vector<std::pair<std::string, SqlValue>> out;
  for (const auto& [name, value] : cells) out.emplace_back(prefix.empty() ? name : prefix + "." + name, value);
  return out;
}

TEST(RowMappingTest, ReadsByColumnNameWithAndWithoutPrefix) {
  const PageRow plain = PageRow::map(rowOf(pageCells()));
  EXPECT_EQ(plain.uid, "p1");
  // The flag is kept as the stored integer: 2 stays 2 and is not reduced to true or 1.
  EXPECT_EQ(plain.isTemplate, 2);
  EXPECT_EQ(plain.icon, std::optional<std::string>("emoji:🌱"));
  EXPECT_FALSE(plain.archivedAt.has_value());
  EXPECT_EQ(plain.trashedAt, std::optional<std::int64_t>(4));
  EXPECT_EQ(PageRow::map(rowOf(pageCells("p")), "p"), plain);
  // Without the prefix the prefixed keys are not found.
  EXPECT_THROW(PageRow::map(rowOf(pageCells("p"))), NullValueError);
}

TEST(RowMappingTest, MissingColumnFailsAndDamagedCellsReadAsDefaults) {
  auto cells = pageCells();
  // Drops hlc, the last cell. A column that is absent altogether is an error for map and take
  // alike, whereas an hlc cell holding NULL is read as empty text in the cases below.
  cells.pop_back();
  EXPECT_THROW(PageRow::map(rowOf(cells)), NullValueError);
  SqlRow lacking = rowOf(cells);
  EXPECT_THROW(PageRow::take(lacking), NullValueError);

  testing::LogCapture log;
  struct Case {
    const char* column;
    SqlValue stored;
    std::function<void(const PageRow&)> check;
  };
  // Each case damages one cell. Required columns fall back to 0 or empty text, and the nullable
  // trashed_at falls back to null. The reals 1e300 and -9.3e18 lie outside the 64-bit integer
  // range of about 9.22e18 either way, and NaN has no integer value at all.
  const std::vector<Case> cases = {
      {"hlc", SqlNull{}, [](const PageRow& r) { EXPECT_EQ(r.hlc, ""); }},
      {"created_at", std::string("yesterday"), [](const PageRow& r) { EXPECT_EQ(r.createdAt, 0); }},
      {"created_at", SqlNull{}, [](const PageRow& r) { EXPECT_EQ(r.createdAt, 0); }},
      {"edited_at", 1e300, [](const PageRow& r) { EXPECT_EQ(r.editedAt, 0); }},
      {"edited_at", -9.3e18, [](const PageRow& r) { EXPECT_EQ(r.editedAt, 0); }},
      {"edited_at", std::nan(""), [](const PageRow& r) { EXPECT_EQ(r.editedAt, 0); }},
      {"trashed_at", std::string("soon"), [](const PageRow& r) { EXPECT_EQ(r.trashedAt, std::nullopt); }},
  };
  // Every case reads its row twice, once with map and once with take. Seven cases therefore leave
  // fourteen warnings, and the uid check shows that the other cells survive the damage.
  for (const Case& c : cases) {
    auto damaged = pageCells();
    for (auto& [name, value] : damaged) {
      if (name == c.column) value = c.stored;
    }
    const PageRow row = PageRow::map(rowOf(damaged));
    c.check(row);
    EXPECT_EQ(row.uid, "p1") << c.column;
    // Taking the texts of the row reads it alike, with its own warning.
    SqlRow taken = rowOf(damaged);
    EXPECT_EQ(PageRow::take(taken), row) << c.column;
  }
  // One warning per damaged row read; a real in range is read as before.
  EXPECT_EQ(log.entries(), std::vector<std::string>(2 * cases.size(), "store/unreadable_row"));
  // 9.2e18 is still below the limit of about 9.223e18 and converts without loss. The log is
  // counted again afterwards to show that this read added no warning.
  auto fine = pageCells();
  for (auto& [name, value] : fine) {
    if (name == "edited_at") value = 9.2e18;
  }
  EXPECT_EQ(PageRow::map(rowOf(fine)).editedAt, 9200000000000000000);
  EXPECT_EQ(log.entries().size(), 2 * cases.size());
}

TEST(RowMappingTest, ConvertsByDeclaredStorageType) {
  // The cells deliberately hold other storage types than the record's fields: an integer and a
  // real where text is wanted, an integer where a real is wanted.
  const std::vector<std::pair<std::string, SqlValue>> cells = {{"page_uid", std::int64_t(12)},
                                                               {"property_uid", std::string("q")},
                                                               {"value", std::string("{}")},
                                                               {"text_value", 2.5},
                                                               {"num_value", std::int64_t(3)},
                                                               {"num_value2", SqlNull{}},
                                                               {"legacy_value", SqlNull{}},
                                                               {"updated_at", 7.9},
                                                               {"hlc", std::string("h")},
                                                               {"uid", std::string("u")}};
  const auto row = PropertyValueRow::map(rowOf(cells));
  SqlRow taken = rowOf(cells);
  EXPECT_EQ(PropertyValueRow::take(taken), row);
  EXPECT_EQ(row.pageUid, "12");
  EXPECT_EQ(row.textValue, std::optional<std::string>("2.5"));
  EXPECT_EQ(row.numValue, std::optional<double>(3.0));
  // A real in an integer column is cut off, not rounded: 7.9 gives 7.
  EXPECT_EQ(row.updatedAt, 7);
  EXPECT_NE(row.toString().find("numValue: 3.0"), std::string::npos) << row.toString();
}

TEST(RowRecordTest, ColumnMapLeavesOutNullsAndJsonKeepsThem) {
  PageRow row = PageRow::map(rowOf(pageCells()));
  auto columns = row.toColumns();
  EXPECT_NE(findColumn(columns, "icon"), nullptr);
  EXPECT_EQ(findColumn(columns, "parent_uid"), nullptr);
  // Twenty columns less the seven nulls of the base row leave 13.
  EXPECT_EQ(columns.size(), 13u);
  row.icon.reset();
  EXPECT_EQ(findColumn(row.toColumns(), "icon"), nullptr);

  const auto json = row.toJson();
  // JSON keeps all twenty keys in column order. Sorted keys would start with archive_root_uid, not
  // uid. The icon was reset above, so it appears here as an explicit null.
  EXPECT_EQ(json.size(), 20u);
  EXPECT_EQ(json.begin().key(), "uid");
  EXPECT_TRUE(json["icon"].is_null());
  EXPECT_EQ(json["is_template"], 2);
}

TEST(RowRecordTest, TextFormNamesEveryFieldAndLabelsBlockText) {
  // The values are given by position, so a new or moved field in the record changes what this list
  // means.
  BlockRow block{"b1", "p1", "a0", 0, "paragraph", R"([{"t":"hi"}])", "{}", "hi", 1, 2, "h", std::nullopt, 1};
  EXPECT_EQ(block.toString(),
            R"(BlockRow(uid: b1, pageUid: p1, sortKey: a0, depth: 0, type: paragraph, text$: [{"t":"hi"}], )"
            R"(props: {}, plain: hi, createdAt: 1, updatedAt: 2, hlc: h, baseHlc: null, localEdit: 1))");
}

TEST(RowRecordTest, EqualityCoversEveryField) {
  AttachmentRow a{"u", "p", std::nullopt, "sha", "png", "a.png", "image/png", 3, 1, 1, 5, "h", std::nullopt};
  AttachmentRow b = a;
  EXPECT_EQ(a, b);
  // Only the last field differs, the one a comparison that stopped early would miss.
  b.blobId = "blob";
  EXPECT_NE(a, b);
}

TEST(CompanionTest, ColumnMapHoldsExactlyThePresentFields) {
  PagesCompanion titleOnly;
  // Setting a field makes it present. The fields not touched stay absent, so an update built from
  // these columns leaves them as stored.
  titleOnly.title = std::string("New title");
  const auto columns = titleOnly.toColumns();
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0].first, "title");

  PagesCompanion clearing;
  clearing.icon = std::nullopt;  // present null: written as NULL
  const auto cleared = clearing.toColumns();
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_TRUE(isNull(cleared[0].second));
}

TEST(CompanionTest, InsertFormSetsTheRequiredColumnsOnly) {
  // The names are compared as an ordered list, so the column order counts too. Title may be left
  // absent because the pages table gives it a default.
  const auto insert = PagesCompanion::insert("p1", "page", "a0", 1, 2, 3, "h");
  std::vector<std::string> names;
  for (const auto& [name, value] : insert.toColumns()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"uid", "kind", "sort_key", "created_at", "updated_at", "edited_at", "hlc"}));
  EXPECT_FALSE(insert.title.present());
  EXPECT_FALSE(insert.rowid.present());
}

TEST(CompanionTest, TextFormShowsPresenceOfEachField) {
  LinksCompanion link;
  link.sourcePageUid = std::string("p1");
  link.kind = std::string("mention");
  EXPECT_EQ(link.toString(),
            "LinksCompanion(sourcePageUid: Value(p1), sourceBlockUid: Value.absent(), "
            "targetPageUid: Value.absent(), kind: Value(mention), rowid: Value.absent())");
  BlocksCompanion block;
  // Assigning nullopt makes the field present with a null value, which prints as Value(null) and
  // not as Value.absent().
  block.baseHlc = std::nullopt;
  EXPECT_NE(block.toString().find("baseHlc: Value(null)"), std::string::npos);
  EXPECT_NE(block.toString().find("text$: Value.absent()"), std::string::npos);
}

}  // namespace
}  // namespace vellumo
