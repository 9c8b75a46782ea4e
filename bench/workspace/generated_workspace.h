// A generated workspace for the search benchmarks and the search tests:
// pages of eight languages (English, German, French, Spanish, Italian,
// Russian, Japanese, Chinese) whose words follow a Zipf distribution over
// each language's vocabulary (its common words first, then a long tail of
// made-up words of its syllables), a few very long pages, collections with
// entries, trashed and archived pages, and edit times spread over a year.
//
// Written through the store's own schema and search index writer into an
// open database session, in the caller's transaction. The same options
// always give the same workspace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vellumo {

class SqlSession;

struct WorkspaceShape {
  int pages = 100000;
  int blocks = 1000000;
  // Pages holding `longPageBlocks` blocks each, taken out of `blocks`.
  int longPages = 20;
  int longPageBlocks = 5000;
  // Words of each Latin or Cyrillic language's vocabulary (CJK ones hold a
  // quarter of it).
  int vocabulary = 20000;
  std::uint32_t seed = 7;
};

struct GeneratedWorkspace {
  // The edit time of the newest page, in milliseconds since the epoch: an
  // edited-since filter counts back from here.
  static constexpr std::int64_t kNewestEdit = 1767225600000;  // 2026-01-01
  // Minutes between the edit times of consecutive pages.
  static constexpr std::int64_t kEditStepMs = 5 * 60 * 1000;

  // Page `i`'s uid: 32 hex digits, as record ids are.
  static std::string pageUid(int i);
  static std::string blockUid(int i);
  // The uid of the collection that the first entries belong to.
  static std::string firstCollectionUid() { return pageUid(0); }

  // Writes the whole workspace through `session`.
  static void write(SqlSession& session, const WorkspaceShape& shape);

  // Words a user would type, one per language family, as typed (not
  // folded): common words of the workspace.
  static const std::vector<std::string>& typedWords();
  // A word of the far tail (a handful of blocks hold it).
  static const char* rareWord() { return "zephyrine"; }
};

}  // namespace vellumo
