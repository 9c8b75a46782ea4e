// InterruptedSwap: where a workspace swap keeps the live files it replaces,
// and how they come back when the program stopped in the middle of it (a
// kill, a power cut).
//
// The swap moves the old database, its side files and its attachments
// folder into one folder of the temporary folder, named with kAsidePrefix,
// before anything new takes their place; once the new files are all in
// place it renames that folder (kReplacedPrefix) and deletes it. A folder
// still named with kAsidePrefix at start-up is a swap that did not finish:
// its files go back in place of whatever the swap had moved in, so the
// workspace opens whole and old rather than as a mix.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

namespace vellumo {

struct InterruptedSwap {
  static constexpr std::string_view kAsidePrefix = "old-workspace-";
  static constexpr std::string_view kReplacedPrefix = "replaced-workspace-";
  // What a swap moves aside, in this order: the database first, the
  // attachments last.
  static constexpr std::array<std::string_view, 5> kNames = {"vellumo.sqlite", "vellumo.sqlite-wal",
                                                             "vellumo.sqlite-shm", "vellumo.sqlite-journal",
                                                             "attachments"};

  // Puts back the files of every unfinished swap in the temporary folder of
  // `supportFolder`; gives how many files and folders went back. Blocking;
  // run before the database opens and before the temporary folder is
  // cleared.
  static int recover(const std::filesystem::path& supportFolder);
};

}  // namespace vellumo
