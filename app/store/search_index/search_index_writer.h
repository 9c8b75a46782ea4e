// SearchIndexWriter: keeps the search index in step with titles, blocks and
// property values.
//
// Every indexed text has one search_rows row (its reference, kind and page)
// and, under the same id, one search_words and one search_grams row holding
// the folded text; a title or block text with CJK characters also has one
// search_shorts row holding its short CJK pieces, which serve the CJK query
// words too short for the trigram table; a title also has one search_titles
// row holding it, the title matches without the rows of blocks and values.
// All operations run on the database worker inside the
// caller's write transaction (the session passed in) and open none of their
// own, so the index commits and rolls back with the data. Nothing is caught:
// a failing statement fails the caller's write.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vellumo {

class SqlSession;
struct Block;

struct SearchIndexEntry {
  std::string ref;
  std::string kind;  // "t", "b" or "p"
  std::string pageUid;
  std::string text;  // already folded
  // For titles and blocks, the short CJK pieces of the text as stored
  // (QueryCharacters::shortCjkGrams); empty for property values and for
  // texts without CJK.
  std::string shortGrams;
};

// One value's text for indexPropertyValues (none counts as the empty text).
struct PropertyValueText {
  std::string pageUid;
  std::optional<std::string> text;
};

struct SearchIndexWriter {
  // Trims and folds `title`; stores it under the page's title reference, or
  // removes that reference when nothing is left.
  static void indexPageTitle(SqlSession& session, const std::string& pageUid, const std::string& title);
  // The same for one property value (none counts as the empty text).
  static void indexPropertyValue(SqlSession& session, const std::string& pageUid, const std::string& propertyUid,
                                 const std::optional<std::string>& text);
  // indexPropertyValue for many values of one property (for a page listed
  // more than once, its last text counts). A value whose row already holds
  // its folded text is left as it is, so a rewrite that keeps the texts
  // (a type change from text to select, say) writes nothing to the
  // full-text tables.
  static void indexPropertyValues(SqlSession& session, const std::string& propertyUid,
                                  const std::vector<PropertyValueText>& values);
  // Folds each block's plain text: blank ones lose their reference, the rest
  // are stored untrimmed. All removals run before all stores.
  static void indexBlocks(SqlSession& session, const std::vector<Block>& blocks);
  // Removes the block references of `uids`; an empty list runs nothing.
  static void removeBlocks(SqlSession& session, const std::vector<std::string>& uids);
  // Stores each entry: an existing reference keeps its row and id and gets
  // new full-text rows; a new one gets a new row.
  static void upsertRows(SqlSession& session, const std::vector<SearchIndexEntry>& entries);
  // Deletes the rows of `refs` with their full-text rows, at most 500
  // references per statement; unknown references are ignored.
  static void removeRefs(SqlSession& session, const std::vector<std::string>& refs);
};

}  // namespace vellumo
