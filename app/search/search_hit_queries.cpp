#include "search/search_hit_queries.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

#include "search/search_filters.h"
#include "model/search_text/search_query.h"
#include "search/search_rank_function.h"
#include "store/engine/sql_cursor.h"
#include "store/engine/sql_session.h"
#include "store/engine/sqlite_exception.h"
#include "store/pages/page_store.h"

namespace vellumo::SearchHitQueries {
namespace {

// How much wider the next cut of ranked rows is when the filter dropped
// some of the last one.
constexpr std::size_t kWiderCut = 4;

// The newest rows are read once, as many as decide whether to rank whole.
static_assert(kRecentRows <= kExactRows);

SqlArgs concat(SqlArgs head, const SqlArgs& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Appends to `hits` the hits of a statement whose columns are ref, kind,
// page_uid, rank and then the head of the hit's page, read in place: each
// page's head is entered once, and only a hit's own columns are copied for
// the others.
void appendHitsWithHeads(SqlSession& session, const std::string& sql, const SqlArgs& args, PageHeads* heads,
                         std::vector<SearchHit>& hits) {
  constexpr int kHead = 4;
  session.scan(sql, args, [&hits, heads](const SqlCursor& row) {
    hits.push_back({std::string(row.text(0)), std::string(row.text(1)), std::string(row.text(2)),
                    row.isNull(3) ? 0.0 : sqlToReal(row.value(3))});
    if (heads != nullptr && heads->pages.size() < heads->wanted &&
        heads->pages.find(row.text(kHead)) == heads->pages.end()) {
      Page head = PageStore::headFromCursor(row, kHead);
      std::string uid = head.uid;
      heads->pages.emplace(std::move(uid), std::move(head));
    }
  });
}

// The joined statement as one: every matching row joined to its page,
// filtered, ranked and cut. Only rows that pass are ranked, which is what a
// narrow filter wants.
std::vector<SearchHit> joinedFirst(SqlSession& session, const std::string& table, const std::string& rankExpression,
                                   const std::string& match, const Filter& filter, int limit, PageHeads* heads) {
  const std::string sql = "SELECT r.ref, r.kind, r.page_uid, " + rankExpression + " AS rank, " +
                          PageStore::kHeadColumns + " FROM " + table +
                          " JOIN search_rows r ON r.id = " + table + ".rowid JOIN pages p ON p.uid = r.page_uid WHERE " +
                          table + " MATCH ? AND " + filter.first + " ORDER BY rank LIMIT ?";
  SqlArgs args = concat({match}, filter.second);
  args.emplace_back(static_cast<std::int64_t>(limit));
  std::vector<SearchHit> hits;
  hits.reserve(static_cast<std::size_t>(std::max(0, limit)));
  appendHitsWithHeads(session, sql, args, heads, hits);
  return hits;
}

// A filter beyond the live-page conditions (kinds, a collection, an edit
// time) can leave few of the matching rows.
bool narrows(const SearchFilters& filters) {
  return !filters.kinds.empty() || filters.collectionUid.has_value() || filters.editedSince.has_value();
}

// One matching row and its rank.
struct RankedRow {
  double rank;
  std::int64_t id;
  bool operator<(const RankedRow& other) const {
    return rank != other.rank ? rank < other.rank : id < other.id;
  }
};

// The number of rows and of tokens of a full-text table.
struct Totals {
  std::int64_t rows = 0;
  std::int64_t tokens = 0;
};

// The totals of `table`, read on its first row without a match: the
// engine keeps them in one record, so this costs one row's lookup (a
// column of them beside a match would cost a call on every matching row).
Totals totalsOf(SqlSession& session, const std::string& table) {
  SearchRankFunction::ensureOn(session);
  Totals totals;
  session.scan("SELECT search_row_count(" + table + "), search_token_count(" + table + ") FROM " + table + " LIMIT 1",
               {}, [&totals](const SqlCursor& row) { totals = {row.integer(0), row.integer(1)}; });
  return totals;
}

// Matching rows of the ranking statement `sql` (columns id and rank) with
// its arguments `args`.
std::vector<RankedRow> rankedOf(SqlSession& session, const std::string& sql, const SqlArgs& args) {
  std::vector<RankedRow> rows;
  // Thousands of rows of two numbers: read from the engine's own values.
  session.scan(sql, args, [&rows](const SqlCursor& row) {
    rows.push_back({sqlToReal(row.value(1)), row.integer(0)});
  });
  return rows;
}

// The places from..to of `rows` in the order of their ids, and those ids as
// one JSON array, the single argument of a join over json_each: read in
// the order they are stored, neighbouring rows share the pages the join
// reads.
std::string idList(const std::vector<RankedRow>& rows, std::size_t from, std::size_t to,
                   std::vector<std::size_t>& byId) {
  byId.resize(to - from);
  for (std::size_t i = from; i < to; ++i) byId[i - from] = i;
  std::sort(byId.begin(), byId.end(), [&rows](std::size_t a, std::size_t b) { return rows[a].id < rows[b].id; });
  // Written in place: at most 20 characters and a comma a number.
  constexpr std::size_t kWidest = 21;
  std::string out(2 + kWidest * byId.size(), '\0');
  char* at = out.data();
  *at++ = '[';
  for (const std::size_t i : byId) {
    if (at != out.data() + 1) *at++ = ',';
    at = std::to_chars(at, out.data() + out.size(), rows[i].id).ptr;
  }
  *at++ = ']';
  out.resize(static_cast<std::size_t>(at - out.data()));
  return out;
}

// The best `wanted` of the ranked `candidates` whose page passes the filter,
// leaving out the ids in `taken`, which stays sorted (and gains those kept).
// The candidates are sorted best first here and joined to search_rows and
// their pages a cut at a time, so that a common word joins about as many
// rows as it keeps rather than every one it ranked. Only the filter reads the
// pages: of hundreds of hits, the results show the pages of a few. Each
// joined row names its place in the cut, so the rows that pass are put in
// rank order without a lookup by id.
std::vector<SearchHit> bestPassing(SqlSession& session, std::vector<RankedRow> candidates, const Filter& filter,
                                   std::size_t wanted, std::vector<std::int64_t>& taken) {
  std::vector<SearchHit> hits;
  if (wanted == 0) return hits;
  std::erase_if(candidates,
                [&taken](const RankedRow& row) { return std::binary_search(taken.begin(), taken.end(), row.id); });
  const auto takenBefore = static_cast<std::ptrdiff_t>(taken.size());
  std::sort(candidates.begin(), candidates.end());
  const std::string sql = "SELECT j.key, r.ref, r.kind, r.page_uid FROM json_each(?) j CROSS JOIN search_rows r ON "
                          "r.id = j.value CROSS JOIN pages p ON p.uid = r.page_uid AND " + filter.first;
  hits.reserve(std::min(wanted, candidates.size()));
  // A sixteenth more than wanted: a few of the best rows usually fail the
  // filter (trashed, archived, templates), and each joined row costs two
  // lookups; the rare cut that falls short is followed by a wider one.
  std::size_t from = 0;
  std::vector<std::size_t> byId;
  std::vector<std::optional<SearchHit>> passing;
  for (std::size_t cut = wanted + wanted / 16 + 1; from < candidates.size() && hits.size() < wanted;
       cut *= kWiderCut) {
    const std::size_t to = std::min(candidates.size(), from + cut);
    SqlArgs args{idList(candidates, from, to, byId)};
    args.insert(args.end(), filter.second.begin(), filter.second.end());
    // The passing rows by their place in the cut, their ranks still to come.
    passing.assign(to - from, std::nullopt);
    session.scan(sql, args, [&passing, &byId, from](const SqlCursor& row) {
      const auto key = static_cast<std::size_t>(row.integer(0));
      if (key < byId.size()) {
        passing[byId[key] - from] =
            SearchHit{std::string(row.text(1)), std::string(row.text(2)), std::string(row.text(3)), 0.0};
      }
    });
    for (std::size_t i = from; i < to && hits.size() < wanted; ++i) {
      std::optional<SearchHit>& found = passing[i - from];
      if (!found) continue;
      found->rank = candidates[i].rank;
      hits.push_back(std::move(*found));
      taken.push_back(candidates[i].id);
    }
    from = to;
  }
  // The ids kept here, none of them taken before, join the sorted ones.
  std::sort(taken.begin() + takenBefore, taken.end());
  std::inplace_merge(taken.begin(), taken.begin() + takenBefore, taken.end());
  return hits;
}

struct FullTextTable {
  std::string name;
  std::string weights;  // the column weights of its rank, each after a comma
  bool hasTitles;       // a title column apart from the body
  // The totals of the table whose ranks its rows take (those of
  // search_words for search_titles), none for its own.
  std::optional<Totals> rankedAs = std::nullopt;
  std::string rank() const {
    return rankedAs ? "search_rank_as(" + name + ", ?, ?, NULL, NULL" + weights + ")"
                    : "bm25(" + name + weights + ")";
  }
  // The arguments of a statement with rank() before `tail`.
  SqlArgs rankArgs(SqlArgs tail) const {
    if (!rankedAs) return tail;
    return concat({rankedAs->rows, rankedAs->tokens}, tail);
  }
};

std::string rankingOf(const FullTextTable& table) {
  return "SELECT rowid, " + table.rank() + " FROM " + table.name + " WHERE " + table.name + " MATCH ?";
}

// The titles of search_words, ranked as they rank there: a title match
// walks the rows of titles alone rather than those of every block and
// value that the same prefix finds.
FullTextTable titlesOf(const Totals& words) { return {"search_titles", ", 10.0", false, words}; }

// The number of phrases of a match built of quoted tokens. A token never
// holds a double quote; one that did would count as more phrases, which
// only takes the general path.
std::size_t phrasesOf(const std::string& match) {
  return static_cast<std::size_t>(std::count(match.begin(), match.end(), '"')) / 2;
}

// The rows of a match of one phrase as read, newest first, each with its
// weighted instances and its length, before they are ranked.
struct PhraseRows {
  std::vector<RankedRow> rows;  // each rank holds the row's weighted instances
  std::vector<double> lengths;  // the tokens of each row, in the order of `rows`
  std::int64_t matching = 0;
  bool whole = true;            // every matching row is in `rows`
};

// A matching row of `table` without its docsize record: the index is
// damaged.
[[noreturn]] void throwSizeless(const std::string& table) {
  throw SqliteException(SQLITE_CORRUPT, "a matching row of " + table + " has no size");
}

// Appends to `out` the newest `count` rows matching `match`, each with its
// weighted instances and, with `lengths`, its number of tokens, which the
// table's docsize record gives in the same step: a join on the row being
// read, rather than a second statement over the ids.
void readRows(SqlSession& session, const FullTextTable& table, const std::string& match, std::size_t count,
              bool lengths, PhraseRows& out) {
  SearchRankFunction::ensureOn(session);
  const std::string& name = table.name;
  bool sizeless = false;
  session.scan("SELECT " + name + ".rowid, search_frequency(" + name + table.weights + ")" +
                   (lengths ? ", search_size(d.sz) FROM " + name + " LEFT JOIN " + name + "_docsize d ON d.id = " +
                                  name + ".rowid"
                            : " FROM " + name) +
                   " WHERE " + name + " MATCH ? ORDER BY " + name + ".rowid DESC LIMIT ?",
               {match, static_cast<std::int64_t>(count)}, [&out, &sizeless, lengths](const SqlCursor& row) {
                 out.rows.push_back({sqlToReal(row.value(1)), row.integer(0)});
                 if (!lengths) return;
                 sizeless = sizeless || row.isNull(2);
                 out.lengths.push_back(static_cast<double>(row.integer(2)));
               });
  if (sizeless) throwSizeless(name);
}

// The number of tokens of each of `rows` in `table`, read from the table's
// docsize records in one statement, in the order of `rows`.
std::vector<double> lengthsOf(SqlSession& session, const std::string& table, const std::vector<RankedRow>& rows) {
  std::vector<std::size_t> byId;
  const std::string ids = idList(rows, 0, rows.size(), byId);
  std::vector<double> lengths(rows.size(), -1.0);
  session.scan("SELECT j.key, search_size(d.sz) FROM json_each(?) j CROSS JOIN " + table +
                   "_docsize d ON d.id = j.value",
               {ids}, [&lengths, &byId](const SqlCursor& row) {
                 const auto key = static_cast<std::size_t>(row.integer(0));
                 if (key < byId.size()) lengths[byId[key]] = static_cast<double>(row.integer(1));
               });
  if (std::find(lengths.begin(), lengths.end(), -1.0) != lengths.end()) {
    throwSizeless(table);
  }
  return lengths;
}

// The longest prefix, in characters, that the word tables keep an index of
// (their prefix option, Schema::searchWords and Schema::searchTitles): a
// phrase of such a prefix is read from that one list of rows, and a first
// letter or two match thousands of rows.
constexpr std::size_t kLongestIndexedPrefix = 4;

// Whether `match`, one phrase, is a prefix of at most kLongestIndexedPrefix
// characters: "abc"*.
bool readsFromPrefixIndex(const std::string& match) {
  if (match.size() < 3 || match.front() != '"' || match.substr(match.size() - 2) != "\"*") return false;
  std::size_t characters = 0;
  for (std::size_t i = 1; i + 2 < match.size(); ++i) {
    // A doubled quote is one character; UTF-8 continuation bytes are none.
    if (match[i] == '"') ++i;
    if ((static_cast<unsigned char>(match[i]) & 0xc0) != 0x80) ++characters;
  }
  return characters <= kLongestIndexedPrefix;
}

// The newest kExactRows + 1 rows matching `match`, a match of one phrase,
// read in one pass with their instances: every matching row when no more
// match (`whole`), else the newest kRecentRows of them, the only ones then
// ranked. A phrase whose every read builds its match anew (a prefix longer
// than the prefix indexes keep, or trigrams) and that is ranked whole
// needs the length of every row it reads: they are read with it. A phrase
// read from a prefix index, which a first letter matches thousands of rows
// of, leaves them to be read when its rows are ranked (rankOnePhrase): a
// large match may need none.
PhraseRows readOnePhrase(SqlSession& session, const FullTextTable& table, const std::string& match) {
  PhraseRows out;
  readRows(session, table, match, kExactRows + 1, !readsFromPrefixIndex(match), out);
  out.matching = static_cast<std::int64_t>(out.rows.size());
  out.whole = out.rows.size() <= kExactRows;
  if (!out.whole) {
    out.rows.resize(kRecentRows);
    if (!out.lengths.empty()) out.lengths.resize(kRecentRows);
  }
  return out;
}

// The ranks of rows read by readOnePhrase, those of bm25 (with its IDF,
// which the count of matching rows gives): the lengths the read left out
// are read in one statement rather than one lookup of the engine's own for
// each row, and the phrase's IDF comes from that count rather than from a
// further read of every matching row in each ranking statement. A match
// too large to be read whole is counted by the engine alone. The table's
// totals are read once here: as columns of the read they would cost two
// calls on every row.
std::vector<RankedRow> rankOnePhrase(SqlSession& session, const FullTextTable& table, const std::string& match,
                                     PhraseRows read) {
  if (read.rows.empty()) return {};
  if (!read.whole) {
    read.matching = sqlToInteger(
        session.select("SELECT count(*) FROM " + table.name + " WHERE " + table.name + " MATCH ?", {match})
            .front()
            .at(0));
  }
  if (read.lengths.empty()) read.lengths = lengthsOf(session, table.name, read.rows);
  const Totals totals = table.rankedAs ? *table.rankedAs : totalsOf(session, table.name);
  const double averageLength = static_cast<double>(totals.tokens) / static_cast<double>(totals.rows);
  const double idf = SearchRankFunction::idfOf(read.matching, totals.rows);
  for (std::size_t i = 0; i < read.rows.size(); ++i) {
    // As the rank function gives it with an IDF of 1, then scaled.
    read.rows[i].rank = idf * -SearchRankFunction::termScore(read.rows[i].rank, read.lengths[i], averageLength);
  }
  return std::move(read.rows);
}

// The ranked rows of a match of one phrase: every matching row when no
// more than kExactRows match (`whole` is then true), else the newest
// kRecentRows of them.
std::vector<RankedRow> rankedOnePhrase(SqlSession& session, const FullTextTable& table, const std::string& match,
                                       bool& whole) {
  PhraseRows read = readOnePhrase(session, table, match);
  whole = read.whole;
  return rankOnePhrase(session, table, match, std::move(read));
}

// The ids of the newest `count` rows matching `match`, newest first: the
// index streams them in descending rowid order and stops there, whatever
// the number of matching rows.
std::vector<std::int64_t> newestIds(SqlSession& session, const FullTextTable& table, const std::string& match,
                                    std::size_t count, std::optional<std::int64_t> below = std::nullopt) {
  std::vector<std::int64_t> ids;
  ids.reserve(count);
  SqlArgs args{match};
  if (below) args.emplace_back(*below);
  args.emplace_back(static_cast<std::int64_t>(count));
  session.scan("SELECT rowid FROM " + table.name + " WHERE " + table.name + " MATCH ?" +
                   (below ? " AND rowid < ?" : "") + " ORDER BY rowid DESC LIMIT ?",
               args, [&ids](const SqlCursor& row) { ids.push_back(row.integer(0)); });
  return ids;
}

// The ranked rows matching `match`: every one when at most kExactRows
// match (`whole` is then true), else the newest kRecentRows. The ids are
// read first; a whole match is then ranked in a second read.
std::vector<RankedRow> rankedIdsFirst(SqlSession& session, const FullTextTable& table, const std::string& match,
                                      bool& whole) {
  const std::vector<std::int64_t> ids = newestIds(session, table, match, kExactRows + 1);
  whole = ids.size() <= kExactRows;
  if (whole) return ids.empty() ? std::vector<RankedRow>() : rankedOf(session, rankingOf(table), table.rankArgs({match}));
  return rankedOf(session, rankingOf(table) + " AND rowid >= ?", table.rankArgs({match, ids[kRecentRows - 1]}));
}

// The same, with the newest rows ranked in the first read, which a small
// match then needs alone; only when they fill kRecentRows does a look at
// the ids of the older ones tell whether the rest is ranked too.
std::vector<RankedRow> rankedNewestFirst(SqlSession& session, const FullTextTable& table, const std::string& match,
                                         bool& whole) {
  std::vector<RankedRow> newest = rankedOf(session, rankingOf(table) + " ORDER BY rowid DESC LIMIT ?",
                                           {match, static_cast<std::int64_t>(kRecentRows)});
  whole = true;
  if (newest.size() < kRecentRows) return newest;
  const std::int64_t oldest = newest.back().id;
  constexpr std::size_t kOlderRows = kExactRows - kRecentRows;
  const std::size_t older = newestIds(session, table, match, kOlderRows + 1, oldest).size();
  if (older > kOlderRows) {
    whole = false;
  } else if (older > 0) {
    std::vector<RankedRow> rest = rankedOf(session, rankingOf(table) + " AND rowid < ?", {match, oldest});
    newest.insert(newest.end(), rest.begin(), rest.end());
  }
  return newest;
}

// The rows of `table` matching `match`, best rank first (ties by rowid), as
// many as pass the filter up to `limit`.
//
// A match of at most kExactRows rows is ranked whole, exactly as the single
// statement that joins, filters and ranks every row would. Past that, what
// a user sees first is bounded work rather than one bm25 value per
// matching row: the best title rows come first, then the best of the
// newest kRecentRows matching rows (the index finds both without visiting
// the other rows' texts), ranked only when the titles leave room. The
// title rows are read from search_titles, which holds them alone, and
// ranked with the totals of search_words, so that each gets the value bm25
// gives it there under a title-only match. Title
// rows are bounded the same way: past kExactRows matching titles, the best
// of the newest kRecentRows of them.
//
// A match of one phrase (one word typed) is read once, newest first, with
// each row's weighted instances (and, for a phrase no prefix index serves,
// its length, joined to the docsize records as the rows are read); a match
// small enough to rank whole is then ranked from that read, with the
// lengths it left out read in one statement and its IDF found from its own
// count (rankOnePhrase), rather than by a further read of every matching
// row in each ranking statement and one lookup of a row's size at a time.
// A match too large to rank whole may need no body ranking at all: its
// newest rows are ranked only when the titles leave room.
//
// With `kept`, it receives the index rows of the hits, unless the filter
// narrows (the rows are then not known apart from their hits).
std::vector<SearchHit> ranked(SqlSession& session, const FullTextTable& table, const std::string& match,
                              const SearchFilters& filters, int limit, PageHeads* heads, RowIds* kept = nullptr) {
  if (kept != nullptr) kept->reset();
  if (limit <= 0) return {};
  const Filter filter = filters.toSql();
  if (narrows(filters)) return joinedFirst(session, table.name, table.rank(), match, filter, limit, heads);
  const auto wanted = static_cast<std::size_t>(limit);
  const bool onePhrase = phrasesOf(match) == 1;
  // The rows kept, handed over as the hits are returned.
  std::vector<std::int64_t> ownTaken;
  std::vector<std::int64_t>& taken = kept != nullptr ? kept->emplace() : ownTaken;
  bool whole = true;
  if (!table.hasTitles) {
    std::vector<RankedRow> rows = onePhrase ? rankedOnePhrase(session, table, match, whole)
                                            : rankedNewestFirst(session, table, match, whole);
    return bestPassing(session, std::move(rows), filter, wanted, taken);
  }
  // The newest rows, as many as decide whether to rank whole: for one
  // phrase read with their instances alone (a large match may need no
  // body rows ranked); for several phrases ranked as they are read, since
  // every ranking statement reads each phrase's whole match once for its
  // IDF and a match of few rows is then ranked at once.
  PhraseRows phrase;
  std::vector<RankedRow> newest;
  if (onePhrase) {
    phrase = readOnePhrase(session, table, match);
    whole = phrase.whole;
  } else {
    newest = rankedOf(session, rankingOf(table) + " ORDER BY rowid DESC LIMIT ?",
                      {match, static_cast<std::int64_t>(kExactRows + 1)});
    whole = newest.size() <= kExactRows;
  }
  if (whole) {
    std::vector<RankedRow> rows = onePhrase ? rankOnePhrase(session, table, match, std::move(phrase)) : std::move(newest);
    if (rows.empty()) return {};
    return bestPassing(session, std::move(rows), filter, wanted, taken);
  }
  // A first letter can match ten thousand titles, and ranking them all
  // costs what ranking every body row would: past the same bound, only
  // the newest title rows are ranked too.
  const FullTextTable titles = titlesOf(totalsOf(session, table.name));
  bool wholeTitles = true;
  std::vector<SearchHit> hits =
      bestPassing(session,
                  onePhrase ? rankedOnePhrase(session, titles, match, wholeTitles)
                            : rankedIdsFirst(session, titles, match, wholeTitles),
                  filter, wanted, taken);
  if (hits.size() < wanted) {
    newest.resize(std::min(newest.size(), kRecentRows));
    std::vector<SearchHit> recent =
        bestPassing(session, onePhrase ? rankOnePhrase(session, table, match, std::move(phrase)) : std::move(newest),
                    filter, wanted - hits.size(), taken);
    hits.insert(hits.end(), std::make_move_iterator(recent.begin()), std::make_move_iterator(recent.end()));
  }
  return hits;
}

}  // namespace

std::vector<SearchHit> words(SqlSession& session, const std::string& match, const SearchFilters& filters, int limit,
                             PageHeads* heads, RowIds* rows) {
  return ranked(session, {"search_words", ", 10.0, 1.0", true}, match, filters, limit, heads, rows);
}

bool gramsMayAdd(SqlSession& session, const std::vector<QString>& tokens, const std::vector<std::int64_t>& rows) {
  // A row holding every token holds each run of three code points of each.
  // The rows of one such piece, read by rowid with nothing ranked, cost a
  // small part of the phrase's match, which reads every piece with its
  // positions; one more row than `rows` holds is enough to tell.
  constexpr std::size_t kPiece = 3;
  const std::string sql = "SELECT rowid FROM search_grams WHERE search_grams MATCH ? LIMIT ?";
  const auto most = static_cast<std::int64_t>(rows.size()) + 1;
  for (const QString& token : tokens) {
    const std::u32string points = token.toStdU32String();
    for (std::size_t i = 0; i + kPiece <= points.size(); ++i) {
      const std::string piece = SearchQuery::quote(QString::fromStdU32String(points.substr(i, kPiece))).toStdString();
      bool outside = false;
      session.scan(sql, {piece, most}, [&rows, &outside](const SqlCursor& row) {
        outside = outside || !std::binary_search(rows.begin(), rows.end(), row.integer(0));
      });
      if (!outside) return false;
    }
  }
  return true;
}

std::vector<SearchHit> grams(SqlSession& session, const std::string& match, const SearchFilters& filters, int limit,
                             PageHeads* heads) {
  return ranked(session, {"search_grams", "", false}, match, filters, limit, heads);
}

std::string shortCjkStatement(const std::string& condition) {
  return std::string("SELECT r.ref, r.kind, r.page_uid, 0.0 AS rank, ") + PageStore::kHeadColumns +
         " FROM search_shorts s JOIN search_rows r ON r.id = s.rowid JOIN pages p ON p.uid = r.page_uid WHERE "
         "search_shorts MATCH ? AND " + condition + " LIMIT ?";
}

std::vector<SearchHit> shortCjk(SqlSession& session, const QString& token, const SearchFilters& filters, int limit,
                                PageHeads* heads) {
  const Filter filter = filters.toSql();
  const std::string sql = shortCjkStatement(filter.first);
  const std::string word = SearchQuery::quote(token).toStdString();
  std::vector<SearchHit> hits;
  hits.reserve(static_cast<std::size_t>(std::max(0, limit)));
  for (const char* column : {"{title} : ", "{body} : "}) {
    if (hits.size() >= static_cast<std::size_t>(std::max(0, limit))) break;
    SqlArgs args = concat({std::string(column) + word}, filter.second);
    args.emplace_back(static_cast<std::int64_t>(limit) - static_cast<std::int64_t>(hits.size()));
    appendHitsWithHeads(session, sql, args, heads, hits);
  }
  return hits;
}

SearchHit fromRow(const SqlRow& row) {
  const SqlValue* rank = row.find("rank");
  return {row.text("ref"), row.text("kind"), row.text("page_uid"), rank == nullptr ? 0.0 : sqlToReal(*rank)};
}

}  // namespace vellumo::SearchHitQueries
