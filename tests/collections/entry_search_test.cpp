// The entry query with hostile filter values and search texts: every value
// is bound and matched literally, and no text changes the statement or
// makes it fail.
#include <gtest/gtest.h>

#include <QtCore/QString>

#include "model/search_text/search_text.h"
#include "view_query_fixture.h"

namespace vellumo::testing {
namespace {

const std::vector<std::string> kHostile = {
    "it's",   "'); DROP TABLE pages;--", "50%", "a_b", R"(back\slash)", R"(say "hi")", "NEAR(a b)",
    "col:x",  "star*",                   std::string("nul\0byte", 8),   "%",         "_",
};

class EntrySearchTest : public ViewQueryTest {
 protected:
  void SetUp() override {
    ViewQueryTest::SetUp();
    notes = addProperty(books, "Notes", PropertyType::text);
    for (std::size_t i = 0; i < kHostile.size(); ++i) {
      const std::string uid = pageUid(static_cast<int>(20 + i));
      insertEntry(uid, books, "Entry");
      set(uid, notes, text(kHostile[i]));
    }
    insertEntry(pageUid(40), books, "漢字 かな");
    insertEntry(pageUid(41), books, "Plain");
  }
  // What a literal substring test over the stored texts selects.
  std::vector<std::string> containing(const std::string& value) {
    const std::string needle = SearchText::normalize(QString::fromStdString(value).trimmed()).toStdString();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < kHostile.size(); ++i) {
      const std::string hay = SearchText::normalize(QString::fromStdString(kHostile[i])).toStdString();
      if (hay.find(needle) != std::string::npos) out.push_back(pageUid(static_cast<int>(20 + i)));
    }
    return out;
  }
  std::int64_t pageCount() { return count("SELECT count(*) AS n FROM pages"); }

  PropertyDef notes;
};

TEST_F(EntrySearchTest, HostileFilterValuesAreBoundAndMatchedLiterally) {
  const auto pages = pageCount();
  for (std::size_t i = 0; i < kHostile.size(); ++i) {
    const std::string& value = kHostile[i];
    SCOPED_TRACE(value);
    EXPECT_EQ(select(ViewFilter{notes.uid, FilterOp::contains, nlohmann::ordered_json(value)}), containing(value));
    const auto equal = select(ViewFilter{notes.uid, FilterOp::equals, nlohmann::ordered_json(value)});
    EXPECT_NE(std::find(equal.begin(), equal.end(), pageUid(static_cast<int>(20 + i))), equal.end());
    EXPECT_NO_THROW(select(ViewFilter{notes.uid, FilterOp::greaterThan, nlohmann::ordered_json(value)}));
    EXPECT_NO_THROW(select(ViewFilter{"title", FilterOp::contains, nlohmann::ordered_json(value)}));
  }
  // Values longer than the engine takes as a LIKE pattern still match.
  insertEntry(pageUid(44), books);
  set(pageUid(44), notes, text("%" + std::string(60000, 'y') + "_"));
  const auto longFilter = [&](FilterOp op, const std::string& value) {
    return select(ViewFilter{notes.uid, op, nlohmann::ordered_json(value)});
  };
  EXPECT_EQ(longFilter(FilterOp::contains, std::string(50001, 'Y') + "_"), uids({44}));
  EXPECT_EQ(longFilter(FilterOp::contains, std::string(100000, 'y')), uids({}));
  EXPECT_EQ(longFilter(FilterOp::startsWith, "%" + std::string(50001, 'y')), uids({44}));
  EXPECT_EQ(longFilter(FilterOp::startsWith, std::string(50001, 'y')), uids({}));
  EXPECT_EQ(longFilter(FilterOp::notContains, std::string(50001, 'y')).size(), kHostile.size() + 2);
  EXPECT_EQ(pageCount(), pages + 1);
}

TEST_F(EntrySearchTest, HostileSearchTextsNeverFailOrChangeTheStatement) {
  const auto pages = pageCount();
  for (const auto& value : kHostile) {
    SCOPED_TRACE(value);
    EXPECT_NO_THROW(select({}, value));
  }
  EXPECT_EQ(select({}, "DROP"), uids({21}));
  EXPECT_EQ(select({}, "near"), uids({26}));
  EXPECT_EQ(pageCount(), pages);
}

TEST_F(EntrySearchTest, ShortCjkWordsAreMatchedInTitlesAndBlocks) {
  run([&](SqlSession& s) {
    s.execute("INSERT INTO blocks (uid, page_uid, type, text, plain, sort_key, created_at, updated_at, hlc) "
              "VALUES ('b1', ?, 'paragraph', '[]', '東京 100%', 'a0', 1, 1, 'h')",
              {pageUid(41)});
  });
  EXPECT_EQ(select({}, "漢字"), uids({40}));
  EXPECT_EQ(select({}, "かな 漢字"), uids({40}));
  EXPECT_EQ(select({}, "東京"), uids({41}));
  EXPECT_EQ(select({}, "東京 漢字"), uids({}));
  // A search of only short CJK words adds no full-text condition.
  const auto statement = run([&](SqlSession& s) {
    return CollectionViewQuery::entriesStatement(s, EntryQuery{books, {}, "漢字 漢字 かな"}, clock.now());
  });
  EXPECT_EQ(statement.query.sql.find("MATCH"), std::string::npos);
  EXPECT_EQ(statement.query.args, (SqlArgs{books, std::string("%漢字%"), std::string("%漢字%"),
                                           std::string("%かな%"), std::string("%かな%")}));
}

// 1,500 pasted CJK characters: as one word, as 1,500 repeats of one short
// word, as 200 different short words (more than the engine's expression
// depth would take one by one, fewer than the limit) and as 1,500
// different ones (beyond it).
TEST_F(EntrySearchTest, PastedCjkTextStaysWithinTheEngineLimits) {
  QString one, repeated, many200, title200, many1500;
  for (int i = 0; i < 1500; ++i) {
    one += QChar(0x4E00 + i);
    repeated += QStringLiteral("漢 ");
    many1500 += QChar(0x4E00 + i) + QLatin1Char(' ');
    if (i < 200) {
      many200 += QChar(0x5000 + i) + QLatin1Char(' ');
      title200 += QChar(0x5000 + i);
    }
  }
  insertEntry(pageUid(42), books, title200.toStdString());
  insertEntry(pageUid(43), books, "漢");
  EXPECT_EQ(select({}, one.toStdString()), uids({}));
  EXPECT_EQ(select({}, repeated.toStdString()), uids({40, 43}));
  EXPECT_EQ(select({}, many200.toStdString()), uids({42}));
  EXPECT_EQ(select({}, many1500.toStdString()), uids({}));
}

}  // namespace
}  // namespace vellumo::testing
