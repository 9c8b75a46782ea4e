/*
 * Writes, checks and thins out copies of a database file. write() builds a copy under a partial
 * name and renames it once its data is synced, while removePartial() clears what an interrupted
 * write left. prune() orders candidates by the time stamp in their names and has isCopy() open
 * each one before it counts. This ties fileName() to prune(): the stamp must stay the last
 * dash-separated part of the stem.
 */
#include "store/engine/database_copies.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "log/coded_error.h"
#include "platform/durable_writes.h"
#include "store/engine/schema.h"
#include "store/engine/sqlite_connection.h"

namespace vellumo {

std::string DatabaseCopies::stamp(std::chrono::sys_time<std::chrono::milliseconds> now) {
  const auto day = std::chrono::floor<std::chrono::days>(now);
  const std::chrono::year_month_day date(day);
  const std::chrono::hh_mm_ss time(std::chrono::floor<std::chrono::seconds>(now - day));
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02u%02d%02d%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return std::string(text).substr(0, 14);
}

// The stamp resolves to seconds, so two copies of one stored version made within the same second
// get the same name.
std::string DatabaseCopies::fileName(int storedVersion, std::chrono::sys_time<std::chrono::milliseconds> now) {
  return "vellumo-" + std::to_string(storedVersion) + "-" + std::to_string(Schema::kVersion) + "-" + stamp(now) +
         ".sqlite";
}

namespace {

// A name with the partial ending fails the suffix test, so unfinished copies are not candidates.
bool namedLikeCopy(const std::string& name) { return name.starts_with("vellumo-") && name.ends_with(".sqlite"); }

// Makes what was written to `path` (a file or a folder) durable.
void syncPath(const std::filesystem::path& path, bool folder) {
  if (folder) {
    if (!durable::syncFolder(path)) throw FileSystemError("cannot sync " + path.string(), errno);
    return;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileSystemError("cannot open " + path.string(), errno);
  const bool synced = durable::syncData(fd);
  // Saved before close(), which may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (!synced) throw FileSystemError("cannot sync " + path.string(), error);
}

}  // namespace

std::filesystem::path DatabaseCopies::write(SqliteConnection& connection, const std::filesystem::path& folder,
                                            const std::string& name) {
  const std::filesystem::path copy = folder / name;
  std::filesystem::path partial = copy;
  // The partial file sits in the same folder, so the rename stays within one file system.
  partial += kPartialEnding;
  std::error_code ignored;
  // VACUUM INTO refuses a target that already has content, so a leftover goes first.
  std::filesystem::remove(partial, ignored);
  try {
    connection.execute("VACUUM INTO ?", {partial.string()});
    // Must precede the rename, or a crash could leave the final name on incomplete data.
    syncPath(partial, false);
    std::error_code error;
    std::filesystem::rename(partial, copy, error);
    if (error) throw FileSystemError("cannot rename " + partial.string(), error.value());
    syncPath(folder, true);
  } catch (...) {
    std::filesystem::remove(partial, ignored);
    throw;
  }
  return copy;
}

void DatabaseCopies::removePartial(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("vellumo-")) continue;
    // Searched for anywhere in the name, so that "x.sqlite.partial-journal" style endings match as
    // well.
    const bool partial = name.find(".sqlite" + std::string(kPartialEnding)) != std::string::npos;
    const bool journal = name.ends_with("-journal") || name.ends_with("-wal") || name.ends_with("-shm");
    if (!partial && !journal) continue;
    std::error_code ignored;
    std::filesystem::remove(entry.path(), ignored);
  }
}

bool DatabaseCopies::isCopy(const std::filesystem::path& path) {
  try {
    sqlite3* db = nullptr;
    // Immutable: reading a copy must not leave journal files beside it.
    std::string uri = "file:";
    // In a URI, "?" starts the query, "#" the fragment and "%" an escape, so a folder "a#1" must
    // become "a%231".
    for (const char c : path.string()) {
      if (c == '%' || c == '?' || c == '#') {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
        uri += escaped;
      } else {
        uri += c;
      }
    }
    uri += "?immutable=1";
    const int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // SQLite may hand back a handle even when opening fails, so it is owned before rc is checked.
    const auto closing = std::unique_ptr<sqlite3, int (*)(sqlite3*)>(db, sqlite3_close_v2);
    if (rc != SQLITE_OK) return false;
    // Gives the first column of the first row; a failed statement or no row gives nullopt, and a
    // NULL gives an empty string.
    const auto scalar = [db](const char* sql) -> std::optional<std::string> {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return std::nullopt;
      std::optional<std::string> value;
      if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(statement, 0);
        value = text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
      }
      sqlite3_finalize(statement);
      return value;
    };
    // The cheap version test comes first, because quick_check reads through the database.
    const auto version = scalar("PRAGMA user_version");
    if (version != "1" && version != "2" && version != "3") return false;
    return scalar("PRAGMA quick_check(1)") == std::optional<std::string>("ok");
  } catch (const std::exception&) {
    return false;
  }
}

void DatabaseCopies::prune(const std::filesystem::path& folder) {
  struct Copy {
    std::string key;
    std::filesystem::path path;
  };
  // Candidates are collected before anything is deleted, so the folder does not change during the
  // listing.
  std::vector<Copy> copies;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // is_regular_file() follows links, hence the separate symlink test.
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    const std::string name = entry.path().filename().string();
    if (!namedLikeCopy(name)) continue;
    const std::string stem = entry.path().stem().string();
    // "vellumo-2-4-20240305070809" gives the key "20240305070809"; sorting whole names would put
    // the stored version ahead of the time.
    const auto dash = stem.rfind('-');
    copies.push_back({dash == std::string::npos ? stem : stem.substr(dash + 1), entry.path()});
  }
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) { return a.key > b.key; });
  // A file that only looks like a copy (one an older build left half
  // written) must not take the place of a real one.
  std::size_t kept = 0;
  for (const Copy& copy : copies) {
    // Checked even once enough are kept, so a file that fails is never deleted. With kKept at 2
    // and the order good, bad, good, good, the first and third stay, the second is skipped and the
    // fourth is removed.
    if (!isCopy(copy.path)) continue;
    if (kept < kKept) {
      ++kept;
      continue;
    }
    std::filesystem::remove(copy.path);
  }
}

}  // namespace vellumo
