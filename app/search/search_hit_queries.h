// SearchHitQueries: the three statements that find the index rows of a
// query, each answering at most its limit of hits whose page passes the
// filter condition.
//
// The full-text statements give the rows with the lowest (best) bm25 first:
// exactly so for a match of at most kExactRows rows; past that, the best
// title rows come first (of the newest kRecentRows title rows when more
// than kExactRows titles match) and then the best of the newest
// kRecentRows matching rows, so that a common word or a first letter costs
// what the results shown need rather than one bm25 value per matching row.
// Title matches weigh 10 and body matches 1 in the word table. Under the
// live-page conditions alone the full-text table is read by itself (the
// trigram table ranks its newest matching rows in the same read that a
// small match needs anyway, so a rare word reads its costly trigram match
// once), and only the best rows are then joined to search_rows and their
// pages, a cut at a time: a
// common word matching tens of thousands of rows costs one join per kept
// row rather than one per matching row. A narrower filter (kinds, a
// collection, an edit time) joins first, so that only the rows that pass
// are ranked. Either way the rows, their order (apart from rows of equal
// rank) and their ranks are those of the single statement that joins,
// filters and keeps the best `limit`.
//
// The short CJK statements find the titles and block plain texts as stored
// (not folded, no property values) that hold one short CJK word, ASCII
// letters in any case, as "LIKE '%word%'" would: through the table of their
// short CJK pieces rather than a scan of every title and block. Titles come
// first, then blocks, each in index order.
//
// Each statement joins the pages of its rows anyway, to filter them; when
// asked, the statements that join every matching row with the columns of
// its page (a narrowing filter, short CJK words) hand over the heads of
// their hits' pages (PageStore::headsByUids) read in the same step. The
// ranked cuts read no page columns beyond the filter's, so that a few
// hundred hits do not cost a few hundred heads; the caller reads those of
// the pages it shows.
#pragma once

#include <QtCore/QString>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/search_text/search_hit.h"
#include "store/engine/sql_value.h"
#include "store/pages/page.h"

namespace vellumo {

struct SearchFilters;
class SqlRow;
class SqlSession;

namespace SearchHitQueries {

// The most matching rows a full-text statement ranks as a whole under the
// live-page conditions alone.
inline constexpr std::size_t kExactRows = 4000;
// The newest matching rows ranked for the body hits of a larger match (each
// bm25 value reads the row's length from the index).
inline constexpr std::size_t kRecentRows = 1000;

// The condition over the pages table under the alias p, and its arguments.
using Filter = std::pair<std::string, SqlArgs>;
// Page heads by page uid, found by any text of the uid.
using PageHeadMap = std::map<std::string, Page, std::less<>>;
// The heads the statements hand over: those of the first `wanted` pages
// their hits name (the pages a window of results from the start shows).
struct PageHeads {
  PageHeadMap pages;
  std::size_t wanted = std::numeric_limits<std::size_t>::max();
};

// The index rows (search_rows ids) of a statement's hits in ascending
// order, none when the statement does not know them.
using RowIds = std::optional<std::vector<std::int64_t>>;

// Word hits: `match` against search_words, ranked bm25(search_words, 10.0, 1.0).
// When `heads` is given, it receives the heads it read of the hits' pages,
// up to its `wanted` pages in all (either those or none); `rows`, when
// given, the index rows of the hits where they are known.
std::vector<SearchHit> words(SqlSession& session, const std::string& match, const SearchFilters& filters, int limit,
                             PageHeads* heads = nullptr, RowIds* rows = nullptr);
// Whether the trigram match of `tokens` (each of three code points or more,
// folded) can find an index row outside `rows` (in ascending order): false
// when some piece of three code points of a token is found in those rows
// alone, so that the trigram hits could only repeat hits already found
// there.
bool gramsMayAdd(SqlSession& session, const std::vector<QString>& tokens, const std::vector<std::int64_t>& rows);
// Trigram hits: `match` against search_grams, ranked bm25(search_grams), the
// rank as the statement gives it.
std::vector<SearchHit> grams(SqlSession& session, const std::string& match, const SearchFilters& filters, int limit,
                             PageHeads* heads = nullptr);
// Titles and block texts containing the short CJK word `token` (one or
// two code points, holding a CJK character), rank 0.
std::vector<SearchHit> shortCjk(SqlSession& session, const QString& token, const SearchFilters& filters, int limit,
                                PageHeads* heads = nullptr);

// The statement of the short CJK hits of one column: its arguments are the
// column filter and the word as a match, the arguments of `condition` (a
// filter over the pages table under the alias p), and the limit.
std::string shortCjkStatement(const std::string& condition);

// A hit from a row with the columns ref, kind, page_uid and rank (0 when
// the row has no rank).
SearchHit fromRow(const SqlRow& row);

}  // namespace SearchHitQueries
}  // namespace vellumo
