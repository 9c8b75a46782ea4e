// The full-text rank functions of the search statements.
//
// "search_rank(table, rows, idf, weight...)" is bm25 with its usual
// constants (k1 1.2, b 0.75) and column weights, the same value to the
// last bit, with two differences that let a statement rank only what it
// needs:
// - only the first `rows` rows the statement gives get a value; later rows
//   get NULL without reading their sizes or positions (NULL or a negative
//   `rows`: every row);
// - a given `idf` is the inverse document frequency of every phrase of the
//   match, instead of the one bm25 finds by reading every row of each
//   phrase once per statement (NULL: found as bm25 does). A single phrase
//   ranked with an `idf` of 1 gives its rank divided by its real IDF, which
//   `idfOf` gives once the number of its matching rows is known.
// "search_rank_as(table, table rows, table tokens, rows, idf, weight...)"
// is the same value for a row of another table that holds the same texts
// under the same ids (search_titles beside search_words): the number of
// rows and of tokens of that other table stand for the table's own, which
// bm25 takes its IDF and average row length from.
// "search_row_count(table)" is the table's number of rows and
// "search_token_count(table)" its number of tokens over all columns.
// "search_frequency(table, weight...)" is the weighted number of
// instances of the match's first phrase in the row: with the row's length
// (its record in the table's docsize table, whose number of tokens
// "search_size(sz)" gives) and termScore, the rank of a match of one
// phrase without the read of each row's size that the rank functions
// make one at a time.
#pragma once

#include <cstdint>

namespace vellumo {

class SqlSession;

namespace SearchRankFunction {

// Makes the functions known to the session's connection (once for each
// connection).
void ensureOn(SqlSession& session);

// bm25's share of one phrase in a row, before its IDF: `frequency` its
// weighted instances, `length` the row's tokens, `averageLength` the
// table's tokens over its rows.
double termScore(double frequency, double length, double averageLength);

// The IDF bm25 gives a phrase matching `hits` of the table's `rows` rows.
double idfOf(std::int64_t hits, std::int64_t rows);

}  // namespace SearchRankFunction
}  // namespace vellumo
