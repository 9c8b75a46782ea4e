/*
 * Keeps the full-text rows of page titles, property values and block texts in step with their
 * sources. The index methods build a reference and a folded text for each item; blank texts go to
 * removeRefs and the others to upsertRows, which replaces the rows under that reference. Batches
 * of property values first pass through withoutHeldTexts, so unchanged ones are not written again.
 * A search_rows row ties a reference to the id that its full-text rows use as their rowid, so the
 * full-text rows can be found only while that row exists.
 */
#include "store/search_index/search_index_writer.h"

#include <QString>

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/blocks/block.h"
#include "model/blocks/inline_content.h"
#include "model/query_characters.h"
#include "model/search_text/search_ref.h"
#include "model/search_text/search_text.h"
#include "store/engine/chunked.h"
#include "store/engine/first_positions.h"
#include "store/engine/sql_cursor.h"
#include "store/engine/sql_session.h"

namespace vellumo {
namespace {

// A reference stands for one row: upsertRows inserts a row only when this finds none, and
// otherwise reuses the id found.
constexpr const char* kFindRow = "SELECT id FROM search_rows WHERE ref = ?";
constexpr const char* kInsertRow = "INSERT INTO search_rows (kind, ref, page_uid) VALUES (?, ?, ?)";
constexpr const char* kDeleteWordsOfId = "DELETE FROM search_words WHERE rowid = ?";
constexpr const char* kDeleteGramsOfId = "DELETE FROM search_grams WHERE rowid = ?";
constexpr const char* kInsertWords = "INSERT INTO search_words (rowid, title, body) VALUES (?, ?, ?)";
constexpr const char* kInsertGrams = "INSERT INTO search_grams (rowid, body) VALUES (?, ?)";
constexpr const char* kDeleteShortsOfId = "DELETE FROM search_shorts WHERE rowid = ?";
constexpr const char* kDeleteTitlesOfId = "DELETE FROM search_titles WHERE rowid = ?";
constexpr const char* kInsertTitles = "INSERT INTO search_titles (rowid, title) VALUES (?, ?)";
constexpr const char* kInsertShorts = "INSERT INTO search_shorts (rowid, title, body) VALUES (?, ?, ?)";
// The IN lists are completed with one placeholder per reference of a chunk.
constexpr const char* kDeleteWordsOfRefs =
    "DELETE FROM search_words WHERE rowid IN (SELECT id FROM search_rows WHERE ref IN (";
constexpr const char* kDeleteGramsOfRefs =
    "DELETE FROM search_grams WHERE rowid IN (SELECT id FROM search_rows WHERE ref IN (";
constexpr const char* kDeleteShortsOfRefs =
    "DELETE FROM search_shorts WHERE rowid IN (SELECT id FROM search_rows WHERE ref IN (";
// Only titles are written to search_titles, so the kind test narrows the subselect to rows that
// can have an entry there.
constexpr const char* kDeleteTitlesOfRefs =
    "DELETE FROM search_titles WHERE rowid IN (SELECT id FROM search_rows WHERE kind = 't' AND ref IN (";
constexpr const char* kDeleteRowsOfRefs = "DELETE FROM search_rows WHERE ref IN (";
// What the value references' rows hold now, full-text rows included. The
// texts are read from the full-text tables' own content tables (columns c0,
// c1, ... by declared order), where a lookup by id is a plain read: through
// the full-text tables each one costs a query of the module's, which for
// the tens of thousands of values of a type change adds up to most of it.
constexpr const char* kStoredTexts =
    "SELECT r.ref AS ref, r.kind AS kind, r.page_uid AS page, w.c0 AS title, w.c1 AS words, g.c0 AS grams "
    "FROM search_rows r LEFT JOIN search_words_content w ON w.id = r.id "
    "LEFT JOIN search_grams_content g ON g.id = r.id WHERE r.ref IN (";
// Its columns, in that order.
enum StoredTextColumn : int { kRef, kKind, kPage, kTitle, kWords, kGrams };

// Trims only for the test. Block texts are checked with this and then stored with their outer
// spaces.
bool isBlank(const std::string& text) { return QString::fromStdString(text).trimmed().isEmpty(); }

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

// Titles and values are trimmed before folding, blocks are not.
// `shortGrams` are those of the text as stored (titles only).
void indexTrimmed(SqlSession& session, std::string ref, const char* kind, const std::string& pageUid,
                  const std::string& text, std::string shortGrams) {
  // Emptiness is tested after folding, so a text of which folding leaves nothing loses its row as
  // well.
  std::string folded = SearchText::normalize(trimmed(text));
  if (folded.empty()) {
    SearchIndexWriter::removeRefs(session, {ref});
  } else {
    SearchIndexWriter::upsertRows(session, {{std::move(ref), kind, pageUid, std::move(folded), std::move(shortGrams)}});
  }
}

// The entries whose rows do not already hold their page and text in both
// full-text tables.
std::vector<SearchIndexEntry> withoutHeldTexts(SqlSession& session, const std::vector<SearchIndexEntry>& entries) {
  std::vector<SearchIndexEntry> changed;
  for (const auto slice : chunked(entries)) {
    SqlArgs refs;
    refs.reserve(slice.size());
    for (const SearchIndexEntry& entry : slice) refs.emplace_back(entry.ref);
    // The keys are views into the slice's entries, which stay in place for the whole iteration. A
    // repeated reference keeps its first position, so a later repeat is never marked as held and
    // is written again.
    std::unordered_map<std::string_view, std::size_t> positions;
    positions.reserve(slice.size());
    for (std::size_t i = 0; i < slice.size(); ++i) positions.emplace(slice[i].ref, i);
    // Whether an entry's row holds its page and its text alike in both
    // tables, compared where the engine read them.
    std::vector<char> held(slice.size(), 0);
    session.scan(kStoredTexts + placeholders(slice.size()) + ")", refs, [&](const SqlCursor& row) {
      // Accepts only the shape upsertRows gives a value: kind "p", an empty but not NULL title,
      // and the same text in both tables. The left joins yield NULL where a full-text row is
      // absent. A row turned away here leaves its entry unmarked, so it is rewritten.
      if (row.isNull(kKind) || row.text(kKind) != "p" || row.isNull(kTitle) || !row.text(kTitle).empty() ||
          row.isNull(kWords) || row.isNull(kGrams) || row.text(kGrams) != row.text(kWords)) {
        return;
      }
      const auto found = positions.find(row.text(kRef));
      if (found == positions.end()) return;
      const SearchIndexEntry& entry = slice[found->second];
      // Entries arrive already folded, as the stored words are, so an edit that folding evens out,
      // such as a change of case, counts as held.
      held[found->second] = row.text(kPage) == entry.pageUid && row.text(kWords) == entry.text;
    });
    // The scan never visits a reference without a row, so a new value also ends up among the
    // changed ones.
    for (std::size_t i = 0; i < slice.size(); ++i) {
      if (!held[i]) changed.push_back(slice[i]);
    }
  }
  return changed;
}

}  // namespace

void SearchIndexWriter::indexPageTitle(SqlSession& session, const std::string& pageUid, const std::string& title) {
  indexTrimmed(session, SearchRef::titleRef(pageUid), "t", pageUid, title, QueryCharacters::shortCjkGrams(title));
}

// A missing text counts as an empty one, so clearing a value removes its row. Values pass no short
// pieces and therefore get no row in search_shorts.
void SearchIndexWriter::indexPropertyValue(SqlSession& session, const std::string& pageUid,
                                           const std::string& propertyUid, const std::optional<std::string>& text) {
  indexTrimmed(session, SearchRef::propertyValue(pageUid, propertyUid), "p", pageUid, text.value_or(""), {});
}

void SearchIndexWriter::indexPropertyValues(SqlSession& session, const std::string& propertyUid,
                                            const std::vector<PropertyValueText>& values) {
  // A page's last text is the one it keeps.
  const std::vector<std::uint32_t> first =
      firstPositions(values.size(), [&values](std::size_t i) { return std::string_view(values[i].pageUid); });
  // The position where a page first occurs serves as that page's slot, and later values overwrite
  // it. For pages A, B, A, first is 0, 1, 0 and last[0] ends as 2, so the loop below skips value 0
  // and keeps values 1 and 2.
  std::vector<std::uint32_t> last(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) last[first[i]] = static_cast<std::uint32_t>(i);
  std::vector<std::string> removals;
  std::vector<SearchIndexEntry> entries;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const PropertyValueText& value = values[i];
    if (last[first[i]] != i) continue;
    std::string ref = SearchRef::propertyValue(value.pageUid, propertyUid);
    std::string folded = SearchText::normalize(trimmed(value.text.value_or("")));
    if (folded.empty()) {
      removals.push_back(std::move(ref));
    } else {
      entries.push_back({std::move(ref), "p", value.pageUid, std::move(folded), {}});
    }
  }
  // Each page is kept once and lands in one of the two lists, so no row removed here is written
  // again below.
  if (!removals.empty()) removeRefs(session, removals);
  const std::vector<SearchIndexEntry> changed = withoutHeldTexts(session, entries);
  if (!changed.empty()) upsertRows(session, changed);
}

void SearchIndexWriter::indexBlocks(SqlSession& session, const std::vector<Block>& blocks) {
  std::vector<std::string> removals;
  std::vector<SearchIndexEntry> entries;
  for (const Block& block : blocks) {
    // Kept unfolded because the short pieces are taken from it, while the row stores the folded
    // form.
    const std::string plain = InlineContent::toPlainText(block.text);
    std::string folded = SearchText::normalize(plain);
    if (isBlank(folded)) {
      removals.push_back(SearchRef::blockRef(block.uid));
    } else {
      entries.push_back({SearchRef::blockRef(block.uid), "b", block.pageUid, std::move(folded),
                         QueryCharacters::shortCjkGrams(plain)});
    }
  }
  if (!removals.empty()) removeRefs(session, removals);
  if (!entries.empty()) upsertRows(session, entries);
}

// References are built from the uids alone and the deletes read only index tables, so the blocks
// themselves may already be gone.
void SearchIndexWriter::removeBlocks(SqlSession& session, const std::vector<std::string>& uids) {
  if (uids.empty()) return;
  std::vector<std::string> refs;
  refs.reserve(uids.size());
  for (const std::string& uid : uids) refs.push_back(SearchRef::blockRef(uid));
  removeRefs(session, refs);
}

// An existing row keeps its id; its full-text rows are deleted and inserted again under it.
// Entries are handled one at a time, so for a repeated reference the last text stays.
void SearchIndexWriter::upsertRows(SqlSession& session, const std::vector<SearchIndexEntry>& entries) {
  for (const SearchIndexEntry& entry : entries) {
    const SqlRows found = session.select(kFindRow, {entry.ref});
    std::int64_t id = 0;
    if (found.empty()) {
      session.execute(kInsertRow, {entry.kind, entry.ref, entry.pageUid});
      // Read before the full-text inserts below, because a further insert on the connection can
      // replace this value.
      id = session.lastInsertRowid();
    } else {
      id = found.front().integer("id");
      session.execute(kDeleteWordsOfId, {id});
      session.execute(kDeleteGramsOfId, {id});
      session.execute(kDeleteShortsOfId, {id});
    }
    const bool isTitle = entry.kind == "t";
    // A reference keeps its kind, so only a title row can have a row there.
    if (isTitle && !found.empty()) session.execute(kDeleteTitlesOfId, {id});
    if (isTitle) session.execute(kInsertTitles, {id, entry.text});
    // Title text fills the title column and other text the body column. The unused column gets an
    // empty string, not NULL, which withoutHeldTexts relies on to recognise a value's row.
    session.execute(kInsertWords, {id, isTitle ? entry.text : std::string(), isTitle ? std::string() : entry.text});
    session.execute(kInsertGrams, {id, entry.text});
    // Without short pieces there is no row at all. The earlier one was deleted above, so a text
    // that loses its last short piece leaves nothing behind.
    if (!entry.shortGrams.empty()) {
      session.execute(kInsertShorts, {id, isTitle ? entry.shortGrams : std::string(),
                                      isTitle ? std::string() : entry.shortGrams});
    }
  }
}

// The search_rows delete must stay last in each slice: the four before it find their ids through
// those rows, and would match nothing once they were gone, leaving full-text rows that no
// reference leads to.
void SearchIndexWriter::removeRefs(SqlSession& session, const std::vector<std::string>& refs) {
  for (const auto slice : chunked(refs)) {
    // Closes the IN list. The four statements with a subselect add a second parenthesis for it,
    // while the plain delete from search_rows takes the list as it is.
    const std::string list = placeholders(slice.size()) + ")";
    const SqlArgs args(slice.begin(), slice.end());
    session.execute(std::string(kDeleteWordsOfRefs) + list + ")", args);
    session.execute(std::string(kDeleteGramsOfRefs) + list + ")", args);
    session.execute(std::string(kDeleteShortsOfRefs) + list + ")", args);
    session.execute(std::string(kDeleteTitlesOfRefs) + list + ")", args);
    session.execute(std::string(kDeleteRowsOfRefs) + list, args);
  }
}

}  // namespace vellumo
