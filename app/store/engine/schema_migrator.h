// SchemaMigrator: brings a freshly opened connection to schema version 4.
//
// Runs on the thread that owns the connection, before the connection serves
// anything else. Creation and each upgrade are all-or-nothing: the entities
// or steps and the version stamp commit in one transaction, so an
// interrupted start leaves the file as it was.
#pragma once

#include "log/coded_error.h"
#include "store/engine/sql_session.h"
#include "store/engine/sqlite_connection.h"

namespace vellumo {

// The file was written by a newer schema than this build knows. It is left
// exactly as it is: not migrated, not stamped, not written.
class NewerSchemaError : public CodedError {
 public:
  explicit NewerSchemaError(int storedVersion);
  int storedVersion() const { return storedVersion_; }
  std::optional<std::string> logCode() const override;

 private:
  int storedVersion_;
};

struct SchemaMigrator {
  // The connection settings, in this order: auto_vacuum (for a file without
  // tables, the only time it has an effect), journal_mode, secure_delete,
  // cache_size. (Every connection already waits for locks: see
  // SqliteConnection.)
  static void setup(SqliteConnection& connection);
  // Reads the stored version, then setup, then creation, upgrade or nothing,
  // then the indexes the file lacks, then the rebuild of a word table of an
  // older form, the repair of an unusable trigram table and the table of
  // short CJK pieces where it is missing. The indexes only
  // speed reads up: a file where they cannot be made (a full disk) still
  // opens, and the next open tries again. Throws NewerSchemaError
  // for a version above 4 (before any write), or the failing statement's
  // error (after rolling back).
  static void open(SqliteConnection& connection);

  static int storedVersion(SqliteConnection& connection);
  // Every schema entity in creation order and the version stamp, in one
  // transaction. An index that already exists (a file whose creation was
  // cut off by an older build) is kept rather than failing the creation.
  static void ensureSchema(SqlSession& session);
  // The upgrade steps for a file at version `from` (1 to 3).
  static void migrate(SqlSession& session, int from);
  // The indexes of the current schema that the file lacks (it was made
  // before they existed, or comes from a backup or another device) are
  // added, all in one transaction. Gives whether it added any; a file that
  // has them all is not written.
  static bool addMissingIndexes(SqlSession& session);
  // A search_words table declared with other options than this build's
  // (an older build's, without its prefix indexes) is replaced by one in the
  // current form holding the same rows under the same ids, in one
  // transaction. Gives whether it rebuilt.
  static bool rebuildSearchWords(SqlSession& session);
  // A search_grams table whose tokenizer the linked engine cannot build (made
  // by a newer engine) is replaced by the supported form and refilled from
  // search_rows, in one transaction. Gives whether it rebuilt.
  static bool repairSearchGrams(SqlSession& session);
  // A file made before the table of short CJK pieces existed gets it,
  // filled from the titles and block texts of its search_rows, in one
  // transaction. Gives whether it added the table.
  static bool addSearchShorts(SqlSession& session);
  // A file made before the full-text table of titles existed gets it,
  // filled from the title rows of search_words, in one transaction. Gives
  // whether it added the table.
  static bool addSearchTitles(SqlSession& session);
};

}  // namespace vellumo
