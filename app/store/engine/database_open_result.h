// DatabaseOpenResult: what the staged opener tells the start-up gate.
#pragma once

namespace vellumo {

struct DatabaseOpenResult {
  bool ready = false;
  bool migrationFailed = false;
  // With migrationFailed: the file comes from a newer version of the app
  // and was left untouched; the failure screen says so.
  bool newerVersion = false;

  static DatabaseOpenResult readyResult() { return {true, false, false}; }
  static DatabaseOpenResult failed(bool newer = false) { return {false, true, newer}; }
  bool operator==(const DatabaseOpenResult&) const = default;
};

}  // namespace vellumo
