#include "search/search_rank_function.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "store/engine/sql_session.h"
#include "store/engine/sqlite_connection.h"
#include "store/engine/sqlite_exception.h"

namespace vellumo::SearchRankFunction {
namespace {

constexpr double kK1 = 1.2;
constexpr double kB = 0.75;
// The IDF of a phrase found in half the rows or more.
constexpr double kLeastIdf = 1e-6;

// search_rank's arguments after the table: the rows to rank, the IDF, then
// the column weights; search_rank_as has the other table's rows and tokens
// before them.
constexpr int kRowsArgument = 0;
constexpr int kIdfArgument = 1;
constexpr int kFirstWeight = 2;
constexpr int kTotalsArguments = 2;

// What one statement's ranking reads once.
struct Ranking {
  std::int64_t budget = -1;
  std::int64_t ranked = 0;
  double averageLength = 0.0;
  std::vector<double> idf;
  std::vector<double> weights;
  std::vector<double> frequency;
};

int countRow(const Fts5ExtensionApi*, Fts5Context*, void* hits) {
  ++*static_cast<std::int64_t*>(hits);
  return SQLITE_OK;
}

// With `givenTotals`, the first two arguments are the rows and tokens the
// ranking takes for the table's, and the others follow them.
int prepare(const Fts5ExtensionApi* api, Fts5Context* fts, int argc, sqlite3_value** argv, bool givenTotals,
            Ranking& out) {
  sqlite3_int64 rows = 0;
  sqlite3_int64 tokens = 0;
  int rc = SQLITE_OK;
  if (givenTotals) {
    if (argc < kTotalsArguments) return SQLITE_ERROR;
    rows = sqlite3_value_int64(argv[0]);
    tokens = sqlite3_value_int64(argv[1]);
    argc -= kTotalsArguments;
    argv += kTotalsArguments;
  } else {
    rc = api->xRowCount(fts, &rows);
    if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &tokens);
    if (rc != SQLITE_OK) return rc;
  }
  out.averageLength = static_cast<double>(tokens) / static_cast<double>(rows);
  if (argc > kRowsArgument && sqlite3_value_type(argv[kRowsArgument]) != SQLITE_NULL) {
    out.budget = sqlite3_value_int64(argv[kRowsArgument]);
  }
  for (int i = kFirstWeight; i < argc; ++i) out.weights.push_back(sqlite3_value_double(argv[i]));
  const int phrases = api->xPhraseCount(fts);
  out.frequency.assign(static_cast<std::size_t>(phrases), 0.0);
  const bool given = argc > kIdfArgument && sqlite3_value_type(argv[kIdfArgument]) != SQLITE_NULL;
  for (int i = 0; i < phrases; ++i) {
    if (given) {
      out.idf.push_back(sqlite3_value_double(argv[kIdfArgument]));
      continue;
    }
    std::int64_t hits = 0;
    rc = api->xQueryPhrase(fts, i, &hits, countRow);
    if (rc != SQLITE_OK) return rc;
    out.idf.push_back(idfOf(hits, rows));
  }
  return SQLITE_OK;
}

// Sets each phrase's frequency to the weights of the columns of its
// instances in the row (1 for a column past the weights).
int countInstances(const Fts5ExtensionApi* api, Fts5Context* fts, Ranking& ranking) {
  std::fill(ranking.frequency.begin(), ranking.frequency.end(), 0.0);
  int instances = 0;
  int rc = api->xInstCount(fts, &instances);
  for (int i = 0; rc == SQLITE_OK && i < instances; ++i) {
    int phrase = 0;
    int column = 0;
    int offset = 0;
    rc = api->xInst(fts, i, &phrase, &column, &offset);
    if (rc == SQLITE_OK) {
      const auto c = static_cast<std::size_t>(column);
      ranking.frequency[static_cast<std::size_t>(phrase)] += c < ranking.weights.size() ? ranking.weights[c] : 1.0;
    }
  }
  return rc;
}

void rankRowOf(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int argc,
               sqlite3_value** argv, bool givenTotals) {
  auto* ranking = static_cast<Ranking*>(api->xGetAuxdata(fts, 0));
  if (ranking == nullptr) {
    auto* fresh = new Ranking();
    const int rc = prepare(api, fts, argc, argv, givenTotals, *fresh);
    if (rc != SQLITE_OK) {
      delete fresh;
      sqlite3_result_error_code(context, rc);
      return;
    }
    // On failure the engine deletes it itself.
    if (const int set = api->xSetAuxdata(fts, fresh, [](void* p) { delete static_cast<Ranking*>(p); });
        set != SQLITE_OK) {
      sqlite3_result_error_code(context, set);
      return;
    }
    ranking = fresh;
  }
  if (ranking->budget >= 0 && ranking->ranked >= ranking->budget) {
    sqlite3_result_null(context);
    return;
  }
  ++ranking->ranked;
  int rc = countInstances(api, fts, *ranking);
  int rowTokens = 0;
  if (rc == SQLITE_OK) rc = api->xColumnSize(fts, -1, &rowTokens);
  if (rc != SQLITE_OK) {
    sqlite3_result_error_code(context, rc);
    return;
  }
  const double length = static_cast<double>(rowTokens);
  double score = 0.0;
  for (std::size_t i = 0; i < ranking->idf.size(); ++i) {
    score += ranking->idf[i] * termScore(ranking->frequency[i], length, ranking->averageLength);
  }
  sqlite3_result_double(context, -1.0 * score);
}

// search_frequency: the weighted count of the first phrase's instances in
// the row; its arguments after the table are the column weights.
void frequencyRow(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int argc,
                  sqlite3_value** argv) {
  auto* counting = static_cast<Ranking*>(api->xGetAuxdata(fts, 0));
  if (counting == nullptr) {
    counting = new Ranking();
    for (int i = 0; i < argc; ++i) counting->weights.push_back(sqlite3_value_double(argv[i]));
    counting->frequency.assign(static_cast<std::size_t>(std::max(1, api->xPhraseCount(fts))), 0.0);
    // On failure the engine deletes it itself.
    if (const int set = api->xSetAuxdata(fts, counting, [](void* p) { delete static_cast<Ranking*>(p); });
        set != SQLITE_OK) {
      sqlite3_result_error_code(context, set);
      return;
    }
  }
  if (const int rc = countInstances(api, fts, *counting); rc != SQLITE_OK) {
    sqlite3_result_error_code(context, rc);
    return;
  }
  sqlite3_result_double(context, counting->frequency.front());
}

// search_size: the number of tokens of a row from its record in the
// table's docsize table, one varint per column.
void sizeOf(sqlite3_context* context, int, sqlite3_value** argv) {
  const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
  const int size = sqlite3_value_bytes(argv[0]);
  std::int64_t total = 0;
  int at = 0;
  while (at < size) {
    std::uint64_t value = 0;
    // The engine's varints: seven bits a byte, high bit set on all but
    // the last, the ninth byte whole.
    int length = 0;
    while (at < size) {
      const unsigned char byte = bytes[at++];
      if (++length == 9) {
        value = (value << 8) | byte;
        break;
      }
      value = (value << 7) | (byte & 0x7f);
      if ((byte & 0x80) == 0) break;
    }
    total += static_cast<std::int64_t>(static_cast<std::uint32_t>(value));
  }
  sqlite3_result_int64(context, total);
}

void rankRow(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int argc,
             sqlite3_value** argv) {
  rankRowOf(api, fts, context, argc, argv, false);
}

void rankRowAs(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int argc,
               sqlite3_value** argv) {
  rankRowOf(api, fts, context, argc, argv, true);
}

// A total of the table, read on the statement's first row and kept for its
// others: the engine reads it from the index's record on every call, and a
// read statement sees the same totals throughout.
template <int (*read)(const Fts5ExtensionApi*, Fts5Context*, sqlite3_int64*)>
void tableTotal(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int, sqlite3_value**) {
  if (const auto* kept = static_cast<const sqlite3_int64*>(api->xGetAuxdata(fts, 0))) {
    sqlite3_result_int64(context, *kept);
    return;
  }
  sqlite3_int64 total = 0;
  const int rc = read(api, fts, &total);
  if (rc != SQLITE_OK) {
    sqlite3_result_error_code(context, rc);
    return;
  }
  // On failure the engine deletes it itself, and the value is still right.
  api->xSetAuxdata(fts, new sqlite3_int64(total), [](void* p) { delete static_cast<sqlite3_int64*>(p); });
  sqlite3_result_int64(context, total);
}

int readRowCount(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_int64* out) {
  return api->xRowCount(fts, out);
}

int readTokenCount(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_int64* out) {
  return api->xColumnTotalSize(fts, -1, out);
}

fts5_api* fullTextApi(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_bind_pointer(stmt, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK || api == nullptr) throw SqliteException(rc == SQLITE_OK ? SQLITE_ERROR : rc, "no fts5 api");
  return api;
}

}  // namespace

void ensureOn(SqlSession& session) {
  // Serials are never reused, so a new connection at a freed address still
  // gets the functions.
  static std::mutex mutex;
  static std::unordered_set<std::uint64_t> done;
  SqliteConnection& connection = session.connection();
  const std::lock_guard<std::mutex> lock(mutex);
  if (done.count(connection.serial()) > 0) return;
  fts5_api* api = fullTextApi(connection.handle());
  for (const auto& [name, function] :
       {std::pair<const char*, fts5_extension_function>{"search_rank", rankRow},
        {"search_rank_as", rankRowAs},
        {"search_row_count", tableTotal<readRowCount>},
        {"search_token_count", tableTotal<readTokenCount>},
        {"search_frequency", frequencyRow}}) {
    if (const int rc = api->xCreateFunction(api, name, nullptr, function, nullptr); rc != SQLITE_OK) {
      throw SqliteException(rc, std::string("register ") + name);
    }
  }
  if (const int rc = sqlite3_create_function_v2(connection.handle(), "search_size", 1,
                                                SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, sizeOf,
                                                nullptr, nullptr, nullptr);
      rc != SQLITE_OK) {
    throw SqliteException(rc, "register search_size");
  }
  done.insert(connection.serial());
}

double termScore(double frequency, double length, double averageLength) {
  return (frequency * (kK1 + 1.0)) / (frequency + kK1 * (1 - kB + kB * length / averageLength));
}

double idfOf(std::int64_t hits, std::int64_t rows) {
  const double idf = std::log((static_cast<double>(rows - hits) + 0.5) /
                              (static_cast<double>(hits) + 0.5));
  return idf <= 0.0 ? kLeastIdf : idf;
}

}  // namespace vellumo::SearchRankFunction
