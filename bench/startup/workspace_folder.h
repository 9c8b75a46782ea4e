// The start-up benchmarks' data folders: a first start of the real program
// creates the database, then generated pages are added with SQLite in one
// transaction, deterministically (uids and titles by number). Each folder is
// made once per process and copied for every timed run, so every run is the
// same restart.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "process_start.h"

namespace vellumo::bench {

// The i-th generated page's uid: its number in hex, 32 digits wide.
std::string workspacePageUid(int i);

// `count` pages titled "Page 1" up and ordered by number; the first
// `topLevel` of them are top-level pages, each later one a child of one of
// those in turn.
bool addPages(const std::filesystem::path& database, int count, int topLevel);

class MadeWorkspace {
 public:
  // `fill` gets the made folder after the first start; false marks it failed.
  explicit MadeWorkspace(const char* executable, const std::function<bool(const std::filesystem::path&)>& fill);
  // A copy of `database` as the workspace, after one start of `executable`
  // on it that ran until it settled, so that the timed starts on its copies
  // are restarts as on the folders above: what only a first start does (the
  // first integrity check, purging trash that is past its time) is done.
  MadeWorkspace(const char* executable, const std::filesystem::path& database);
  bool ready() const { return ready_; }
  const std::filesystem::path& path() const { return made_.path(); }
  std::filesystem::path database() const { return made_.path() / "data" / "Vellumo" / "vellumo.sqlite"; }
  // A fresh copy, removed with the returned folder.
  std::unique_ptr<TempFolder> copy() const;

 private:
  TempFolder made_;
  bool ready_ = false;
};

}  // namespace vellumo::bench
