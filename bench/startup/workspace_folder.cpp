/*
 * Builds the data folders that timed starts run on. A MadeWorkspace either lets a first start of
 * the program create the folder's contents and hands them to a fill callback, which can call
 * addPages, or starts the program on a copied database. Failure at a step leaves it not ready, so
 * callers check ready() before taking copies.
 */
#include "workspace_folder.h"

#include <sqlite3.h>

#include <cstdio>

namespace vellumo::bench {
namespace {

bool executeBare(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace

std::string workspacePageUid(int i) {
  char text[40];
  std::snprintf(text, sizeof text, "%032x", i + 1);
  return text;
}

bool addPages(const std::filesystem::path& database, int count, int topLevel) {
  sqlite3* db = nullptr;
  if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) return false;
  // Closes the connection on every return below; closing with the transaction still open rolls it
  // back, so a failed run adds no pages.
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(db, sqlite3_close);
  sqlite3_stmt* insert = nullptr;
  if (!executeBare(db, "BEGIN") ||
      sqlite3_prepare_v2(db,
                         "INSERT INTO pages (uid, kind, title, parent_uid, sort_key, created_at, updated_at, "
                         "edited_at, hlc) VALUES (?, 'page', ?, ?, ?, 1, 1, 1, 'bench-hlc')",
                         -1, &insert, nullptr) != SQLITE_OK) {
    return false;
  }
  for (int i = 0; i < count; ++i) {
    const std::string uid = workspacePageUid(i);
    const std::string title = "Page " + std::to_string(i + 1);
    char key[16];
    // Zero padding makes text order match number order: a0000009 sorts before a0000010.
    std::snprintf(key, sizeof key, "a%07d", i);
    sqlite3_bind_text(insert, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, title.c_str(), -1, SQLITE_TRANSIENT);
    if (i < topLevel) {
      sqlite3_bind_null(insert, 3);
    } else {
      // With topLevel 3, i = 7 gives parent index 1, "Page 2", inserted earlier. topLevel must be
      // above zero once this branch runs. SQLITE_TRANSIENT makes SQLite copy the temporary string.
      sqlite3_bind_text(insert, 3, workspacePageUid(i % topLevel).c_str(), -1, SQLITE_TRANSIENT);
    }
    sqlite3_bind_text(insert, 4, key, -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) {
      // sqlite3_close refuses to close while a statement is unfinalized.
      sqlite3_finalize(insert);
      return false;
    }
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  return executeBare(db, "COMMIT");
}

MadeWorkspace::MadeWorkspace(const char* executable, const std::function<bool(const std::filesystem::path&)>& fill) {
  if (!startUntil(executable, kWorkspaceFrameMarker, made_.path())) return;
  ready_ = fill(made_.path());
}

MadeWorkspace::MadeWorkspace(const char* executable, const std::filesystem::path& database) {
  const std::filesystem::path folder = made_.path() / "data" / "Vellumo";
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (failed || !std::filesystem::copy_file(database, folder / "vellumo.sqlite", failed)) return;
  ready_ = startAndSettle(executable, kWorkspaceFrameMarker, made_.path()).has_value();
}

std::unique_ptr<TempFolder> MadeWorkspace::copy() const {
  auto folder = std::make_unique<TempFolder>();
  std::filesystem::copy(made_.path(), folder->path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  return folder;
}

}  // namespace vellumo::bench
