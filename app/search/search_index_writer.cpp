/*
 * Keeps three tables in step: search_rows holds a row per ref, and the id of that row is the rowid
 * of its text in both search_words and search_grams. Text is folded first; what is then left empty
 * or blank has its ref removed through removeRefs, and the rest is written through upsertRows.
 */
#include "search/search_index_writer.h"

#include <QString>

#include "editor/block.h"
#include "editor/inline_content.h"
#include "search/search_refs.h"
#include "search/search_text.h"
#include "store/engine/chunked.h"
#include "store/engine/sql_session.h"

namespace vellumo {
namespace {

constexpr const char* kFindRow = "SELECT id FROM search_rows WHERE ref = ?";
constexpr const char* kInsertRow = "INSERT INTO search_rows (kind, ref, page_uid) VALUES (?, ?, ?)";
constexpr const char* kDeleteWordsOfId = "DELETE FROM search_words WHERE rowid = ?";
constexpr const char* kDeleteGramsOfId = "DELETE FROM search_grams WHERE rowid = ?";
constexpr const char* kInsertWords = "INSERT INTO search_words (rowid, title, body) VALUES (?, ?, ?)";
constexpr const char* kInsertGrams = "INSERT INTO search_grams (rowid, body) VALUES (?, ?)";
// The IN lists are completed with one placeholder per reference of a chunk.
constexpr const char* kDeleteWordsOfRefs =
    "DELETE FROM search_words WHERE rowid IN (SELECT id FROM search_rows WHERE ref IN (";
constexpr const char* kDeleteGramsOfRefs =
    "DELETE FROM search_grams WHERE rowid IN (SELECT id FROM search_rows WHERE ref IN (";
constexpr const char* kDeleteRowsOfRefs = "DELETE FROM search_rows WHERE ref IN (";

bool isBlank(const std::string& text) { return QString::fromStdString(text).trimmed().isEmpty(); }

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

// Titles and values are trimmed before folding, blocks are not.
void indexTrimmed(SqlSession& session, std::string ref, const char* kind, const std::string& pageUid,
                  const std::string& text) {
  // A title of spaces alone trims to an empty string, so clearing a title or value also takes its
  // old row out of the index.
  std::string folded = SearchText::normalize(trimmed(text));
  if (folded.empty()) {
    SearchIndexWriter::removeRefs(session, {ref});
  } else {
    SearchIndexWriter::upsertRows(session, {{std::move(ref), kind, pageUid, std::move(folded)}});
  }
}

}  // namespace

void SearchIndexWriter::indexPageTitle(SqlSession& session, const std::string& pageUid, const std::string& title) {
  indexTrimmed(session, SearchRefs::titleRef(pageUid), "t", pageUid, title);
}

void SearchIndexWriter::indexPropertyValue(SqlSession& session, const std::string& pageUid,
                                           const std::string& propertyUid, const std::optional<std::string>& text) {
  // An absent value counts as an empty one and removes the row.
  indexTrimmed(session, SearchRefs::propertyValue(pageUid, propertyUid), "p", pageUid, text.value_or(""));
}

void SearchIndexWriter::indexBlocks(SqlSession& session, const std::vector<Block>& blocks) {
  std::vector<std::string> removals;
  std::vector<SearchIndexEntry> entries;
  for (const Block& block : blocks) {
    // The folded text keeps its outer spaces, so a block of two spaces is not empty here; isBlank
    // is what sends it to the removals.
    std::string folded = SearchText::normalize(InlineContent::toPlainText(block.text));
    if (isBlank(folded)) {
      removals.push_back(SearchRefs::blockRef(block.uid));
    } else {
      entries.push_back({SearchRefs::blockRef(block.uid), "b", block.pageUid, std::move(folded)});
    }
  }
  if (!removals.empty()) removeRefs(session, removals);
  if (!entries.empty()) upsertRows(session, entries);
}

void SearchIndexWriter::removeBlocks(SqlSession& session, const std::vector<std::string>& uids) {
  if (uids.empty()) return;
  std::vector<std::string> refs;
  refs.reserve(uids.size());
  for (const std::string& uid : uids) refs.push_back(SearchRefs::blockRef(uid));
  removeRefs(session, refs);
}

void SearchIndexWriter::upsertRows(SqlSession& session, const std::vector<SearchIndexEntry>& entries) {
  for (const SearchIndexEntry& entry : entries) {
    // The lookup runs per entry, so when a ref occurs twice in one call the second finds the row
    // of the first and replaces its text.
    const SqlRows found = session.select(kFindRow, {entry.ref});
    std::int64_t id = 0;
    if (found.empty()) {
      session.execute(kInsertRow, {entry.kind, entry.ref, entry.pageUid});
      // Must be read before the inserts below, since it reports only the latest insert on the
      // session.
      id = session.lastInsertRowid();
    } else {
      id = found.front().integer("id");
      // The row keeps its id, so its old texts have to go before new ones are inserted under the
      // same rowid.
      session.execute(kDeleteWordsOfId, {id});
      session.execute(kDeleteGramsOfId, {id});
    }
    // Only kind "t" fills the title column; blocks and property values go to body, which ranks
    // lower.
    const bool isTitle = entry.kind == "t";
    session.execute(kInsertWords, {id, isTitle ? entry.text : std::string(), isTitle ? std::string() : entry.text});
    session.execute(kInsertGrams, {id, entry.text});
  }
}

void SearchIndexWriter::removeRefs(SqlSession& session, const std::vector<std::string>& refs) {
  for (const auto slice : chunked(refs)) {
    // This parenthesis closes the IN list; the two full-text statements need one more for their
    // subselect.
    const std::string list = placeholders(slice.size()) + ")";
    const SqlArgs args(slice.begin(), slice.end());
    // Both full-text deletes find their rowids through search_rows, so the rows themselves must go
    // last; otherwise the texts would stay behind with no ref leading to them.
    session.execute(std::string(kDeleteWordsOfRefs) + list + ")", args);
    session.execute(std::string(kDeleteGramsOfRefs) + list + ")", args);
    session.execute(std::string(kDeleteRowsOfRefs) + list, args);
  }
}

}  // namespace vellumo
