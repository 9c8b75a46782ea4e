// Search index upkeep: search_rows and its two full-text tables stay in step
// through saves, renames and deletes, and folded queries find the texts.
#include <gtest/gtest.h>

#include "store/search_index/search_index_writer.h"
#include "store/pages/title_index.h"
#include "store/write/save_blocks.h"
#include "store/sqlite_cli.h"
#include "store/write_path_fixture.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;
using testing::awaitTask;
using testing::cliScalar;

// Builds a paragraph from a JSON array of runs, where "t" holds text and "p" refers to a page. The
// sort key is the same for each block, since these tests do not depend on block order.
Block textBlock(const std::string& uid, const std::string& pageUid, const std::string& runsJson) {
  Block block;
  block.uid = uid;
  block.pageUid = pageUid;
  block.sortKey = "a0";
  block.type = "paragraph";
  block.text = BlockText::fromJson(ordered_json::parse(runsJson));
  return block;
}

// Writes go through the store's own connection, while scalar reads the file with the sqlite3
// program. The assertions made with it therefore see what was committed, not what a session still
// holds.
class SearchIndexWriterTest : public testing::WritePathTest {
 protected:
  void SetUp() override {
    WritePathTest::SetUp();
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, stamps);
    insertPage("p1", "Home");
  }
  template <typename F>
  void write(F fn) {
    // Waits for the transaction to end, so the next statement of a test can read its result. An
    // exception thrown in fn comes out here.
    awaitTask(db->transaction(std::move(fn)));
  }
  void save(BlockChanges changes) { awaitTask(saver->call(std::move(changes))); }
  std::string scalar(const std::string& sql) { return cliScalar(file(), sql); }
  // One full-text row of each kind per index row, none without one, and
  // the engine's own consistency check.
  void expectConsistent() {
    for (const char* table : {"search_words", "search_grams"}) {
      const std::string t = table;
      // Comparing with exactly one catches both a missing full-text row and a doubled one; the
      // query after it catches rows whose index row is gone.
      EXPECT_EQ(scalar("SELECT count(*) FROM search_rows r WHERE (SELECT count(*) FROM " + t +
                       " f WHERE f.rowid = r.id) <> 1"),
                "0")
          << t;
      EXPECT_EQ(scalar("SELECT count(*) FROM " + t + " WHERE rowid NOT IN (SELECT id FROM search_rows)"), "0") << t;
      // Inserting this command into the column named after the table stores nothing. It makes the
      // full-text engine check its own structures, and the statement fails if they disagree.
      run([t](SqlSession& s) { s.execute("INSERT INTO " + t + " (" + t + ") VALUES ('integrity-check')"); });
    }
    // Only leftovers are looked for here, because a text without CJK rightly has no row in
    // search_shorts.
    EXPECT_EQ(scalar("SELECT count(*) FROM search_shorts WHERE rowid NOT IN (SELECT id FROM search_rows)"), "0");
    run([](SqlSession& s) { s.execute("INSERT INTO search_shorts (search_shorts) VALUES ('integrity-check')"); });
    // Every title row, and nothing else, again in the table of titles, with
    // the same text.
    EXPECT_EQ(scalar("SELECT count(*) FROM search_rows r JOIN search_words w ON w.rowid = r.id WHERE r.kind = 't' "
                     "AND (SELECT count(*) FROM search_titles t WHERE t.rowid = r.id AND t.title = w.title) <> 1"),
              "0");
    EXPECT_EQ(scalar("SELECT count(*) FROM search_titles WHERE rowid NOT IN "
                     "(SELECT id FROM search_rows WHERE kind = 't')"),
              "0");
    run([](SqlSession& s) { s.execute("INSERT INTO search_titles (search_titles) VALUES ('integrity-check')"); });
  }
  // The references whose short CJK pieces hold `word`, in `column`.
  std::string shortHits(const std::string& column, const std::string& word) {
    // The braces limit the match to one column and the quotes make the word a phrase, as in {body}
    // : "東京". The word is pasted in unescaped, so it must hold no quotes. With no hits, coalesce
    // gives an empty string.
    return scalar("SELECT coalesce(group_concat(ref, ' '), '') FROM (SELECT r.ref FROM search_shorts s "
                  "JOIN search_rows r ON r.id = s.rowid WHERE search_shorts MATCH '{" + column + "} : \"" + word +
                  "\"' ORDER BY r.ref)");
  }

  // Declared before saver, which is built with it: members are destroyed in reverse order, so
  // stamps outlives saver.
  HlcSource stamps{sink};
  std::unique_ptr<SaveBlocks> saver;
};

TEST_F(SearchIndexWriterTest, SavesRenamesAndDeletesKeepTheIndexInStep) {
  // Inserting the page does not index its title, so the test has to do it.
  write([](SqlSession& s) { SearchIndexWriter::indexPageTitle(s, "p1", "  Home  "); });
  // The third block holds only a page reference and no text, so it gets no index row.
  save({"p1", {textBlock("b1", "p1", R"([{"t":"Ärger im Büro"}])"), textBlock("b2", "p1", R"([{"t":"  leading"}])"),
               textBlock("b3", "p1", R"([{"p":"p1"}])")},
        {}});
  expectConsistent();
  EXPECT_EQ(scalar("SELECT group_concat(ref, ' ') FROM (SELECT ref FROM search_rows ORDER BY ref)"), "b:b1 b:b2 t:p1");
  // The stored text is folded, Ärger to arger, so a query folded the same way finds it as a whole
  // word.
  EXPECT_EQ(scalar("SELECT r.ref FROM search_words w JOIN search_rows r ON r.id = w.rowid WHERE search_words MATCH 'arger'"),
            "b:b1");
  // The grams table also finds pieces from inside a word, here arger without its first letter.
  EXPECT_EQ(scalar("SELECT r.ref FROM search_grams g JOIN search_rows r ON r.id = g.rowid WHERE search_grams MATCH 'rger'"),
            "b:b1");
  // Block texts keep their leading spaces; titles are trimmed.
  EXPECT_EQ(scalar("SELECT quote(body) FROM search_grams WHERE rowid = (SELECT id FROM search_rows WHERE ref = 'b:b2')"),
            "'  leading'");
  // In search_words a title fills the title column and leaves body empty. In search_grams the
  // title's text is in body, as the rename below shows.
  EXPECT_EQ(scalar("SELECT title || '|' || body FROM search_words WHERE rowid = (SELECT id FROM search_rows WHERE ref = 't:p1')"),
            "home|");

  const std::string titleId = scalar("SELECT id FROM search_rows WHERE ref = 't:p1'");
  write([](SqlSession& s) { SearchIndexWriter::indexPageTitle(s, "p1", "Größe"); });
  // A rename updates the row in place. The full-text rows are tied to this id, so a new one would
  // have to be carried into each table.
  EXPECT_EQ(scalar("SELECT id FROM search_rows WHERE ref = 't:p1'"), titleId);
  EXPECT_EQ(scalar("SELECT body FROM search_grams WHERE rowid = " + titleId), "grosse");
  expectConsistent();

  // b1 gets new text, b2 becomes empty and so loses its row, and the two deletions name blocks
  // that have no row at all, which must do no harm.
  save({"p1", {textBlock("b1", "p1", R"([{"t":"Ruhe"}])"), textBlock("b2", "p1", "[]")}, {"b3", "never-indexed"}});
  write([](SqlSession& s) {
    SearchIndexWriter::indexPropertyValue(s, "p1", "prop", std::string("Wert"));
    SearchIndexWriter::indexPropertyValue(s, "p1", "gone", std::string("x"));
    // An absent value removes the row written just before, in the same transaction. The blank
    // title below removes the title row in the same way.
    SearchIndexWriter::indexPropertyValue(s, "p1", "gone", std::nullopt);
    SearchIndexWriter::indexPageTitle(s, "p1", "   ");
  });
  expectConsistent();
  EXPECT_EQ(scalar("SELECT group_concat(ref, ' ') FROM (SELECT ref FROM search_rows ORDER BY ref)"), "b:b1 p:p1:prop");
  // Replacing the text must also take the old words out of the full-text index, not just change
  // the stored body.
  EXPECT_EQ(scalar("SELECT count(*) FROM search_words WHERE search_words MATCH 'arger'"), "0");
}

TEST_F(SearchIndexWriterTest, ShortCjkPiecesFollowTitlesAndBlocksAsStored) {
  insertPage("p2", "Other");
  write([](SqlSession& s) {
    SearchIndexWriter::indexPageTitle(s, "p1", "Ä東 plans");
    // The value holds the same characters as block b1 but must not show up among the short pieces.
    SearchIndexWriter::indexPropertyValue(s, "p1", "prop", std::string("東京"));
  });
  save({"p1", {textBlock("b1", "p1", R"([{"t":"東京タワー"}])"), textBlock("b2", "p1", R"([{"t":"no cjk"}])")}, {}});
  save({"p2", {textBlock("b3", "p2", R"([{"t":"A東京"}])")}, {}});
  expectConsistent();
  // Titles and blocks as stored, ASCII letters in either case; no value,
  // and no row for a text without CJK.
  EXPECT_EQ(shortHits("title", "Ä東"), "t:p1");
  // Only ASCII letters match in either case; Ä and ä stay different here, although the folded
  // title treats them alike.
  EXPECT_EQ(shortHits("title", "ä東"), "");
  EXPECT_EQ(shortHits("body", "東京"), "b:b1 b:b3");
  EXPECT_EQ(shortHits("body", "a東"), "b:b3");
  // The title of p1, b1 and b3 make three; b2 has no CJK and the property value is left out.
  EXPECT_EQ(scalar("SELECT count(*) FROM search_shorts"), "3");

  // A change of case beside a CJK character keeps the folded title but not
  // its pieces: the page save writes them again.
  write([](SqlSession& s) {
    Page page;
    page.uid = "p1";
    page.title = "ä東 plans";
    // Goes through the title update used for pages instead of calling the index writer directly.
    TitleIndex::update(s, {page});
  });
  EXPECT_EQ(shortHits("title", "ä東"), "t:p1");
  EXPECT_EQ(shortHits("title", "Ä東"), "");

  save({"p1", {textBlock("b1", "p1", R"([{"t":"大阪"}])")}, {"b2"}});
  // A save with no changed blocks still has to carry out its deletions.
  save({"p2", {}, {"b3"}});
  EXPECT_EQ(shortHits("body", "東京"), "");
  EXPECT_EQ(shortHits("body", "大阪"), "b:b1");
  // The title keeps its index row but has no CJK left, so its row of short pieces has to go,
  // leaving only that of b1.
  write([](SqlSession& s) { SearchIndexWriter::indexPageTitle(s, "p1", "plans"); });
  EXPECT_EQ(shortHits("title", "東"), "");
  EXPECT_EQ(scalar("SELECT count(*) FROM search_shorts"), "1");
  expectConsistent();
}

TEST_F(SearchIndexWriterTest, RemovalsRunInChunksAndIgnoreUnknownReferences) {
  std::vector<SearchIndexEntry> entries;
  std::vector<std::string> refs;
  // 1200 references plus an unknown one are meant to be more than one chunk holds, so a removal
  // that stopped after the first would leave rows behind.
  for (int i = 0; i < 1200; ++i) {
    entries.push_back({"b:" + std::to_string(i), "b", "p1", "text " + std::to_string(i), {}});
    refs.push_back("b:" + std::to_string(i));
  }
  entries.push_back({"b:kept", "b", "p1", "kept", {}});
  refs.push_back("b:unknown");
  write([entries](SqlSession& s) { SearchIndexWriter::upsertRows(s, entries); });
  write([refs](SqlSession& s) {
    SearchIndexWriter::removeRefs(s, refs);
    // An empty list must mean no blocks. Taken as no restriction, it would delete b:kept too.
    SearchIndexWriter::removeBlocks(s, {});
  });
  EXPECT_EQ(scalar("SELECT group_concat(ref) FROM search_rows"), "b:kept");
  expectConsistent();
}

TEST_F(SearchIndexWriterTest, AFailedWriteLeavesTheIndexUnchanged) {
  save({"p1", {textBlock("b1", "p1", R"([{"t":"vorher"}])")}, {}});
  // The index is changed first and the exception comes afterwards, so the old text can only
  // survive if the whole transaction is rolled back.
  EXPECT_THROW(write([](SqlSession& s) {
                 SearchIndexWriter::indexBlocks(s, {textBlock("b1", "p1", R"([{"t":"nachher"}])")});
                 throw std::runtime_error("later step failed");
               }),
               std::runtime_error);
  EXPECT_EQ(scalar("SELECT body FROM search_grams"), "vorher");
  expectConsistent();
}

}  // namespace
}  // namespace vellumo
