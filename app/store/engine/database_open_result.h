// DatabaseOpenResult: what the staged opener tells the start-up gate.
#pragma once

namespace vellumo {

// Why the database could not be opened, for the failure screen to tell the
// cases apart.
enum class DatabaseOpenFailure {
  none,
  migration,     // creating or upgrading the schema failed
  newerVersion,  // the file comes from a newer version and was left untouched
  damaged,       // not a database, or a damaged or truncated one
  cannotOpen,    // the file or its folder cannot be opened (a folder in its place, an I/O error)
  noSpace,       // the disk is full
  readOnly,      // the file or its folder cannot be written
};

struct DatabaseOpenResult {
  bool ready = false;
  // Every failure shows the failure screen; `failure` says which one.
  bool migrationFailed = false;
  // With migrationFailed: the file comes from a newer version of the app
  // and was left untouched; the failure screen says so.
  bool newerVersion = false;
  DatabaseOpenFailure failure = DatabaseOpenFailure::none;

  static DatabaseOpenResult readyResult() { return {true, false, false, DatabaseOpenFailure::none}; }
  static DatabaseOpenResult failed(bool newer = false) {
    return failedWith(newer ? DatabaseOpenFailure::newerVersion : DatabaseOpenFailure::migration);
  }
  static DatabaseOpenResult failedWith(DatabaseOpenFailure why) {
    return {false, true, why == DatabaseOpenFailure::newerVersion, why};
  }
  bool operator==(const DatabaseOpenResult&) const = default;
};

}  // namespace vellumo
