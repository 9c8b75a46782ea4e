// RecentSearches: the last search texts, newest first, kept in the
// preferences under "recent_searches" as one JSON array of strings.
#pragma once

#include <QCoroTask>

#include <string>
#include <vector>

namespace vellumo {

class PreferenceStore;

class RecentSearches {
 public:
  RecentSearches(const RecentSearches&) = delete;
  RecentSearches& operator=(const RecentSearches&) = delete;
  static constexpr const char* kKey = "recent_searches";
  // Texts kept at most.
  static constexpr std::size_t kLimit = 10;

  // Borrows `preferences`, which must outlive this object.
  explicit RecentSearches(PreferenceStore& preferences) : preferences_(preferences) {}

  // The stored list. Missing, not JSON or not an array: empty, quietly. An
  // entry that is no string, or a failed read: empty, logged under "search".
  QCoro::Task<std::vector<std::string>> load();
  // Puts the trimmed text first and drops every older entry that folds to
  // the same text; keeps the first kLimit and stores them. A text of white
  // space changes nothing. A failed write is logged and ignored.
  QCoro::Task<std::vector<std::string>> remember(std::string text);
  // Stores the empty list; a failure is logged under "search".
  QCoro::Task<void> clear();

 private:
  QCoro::Task<void> store(std::vector<std::string> list);

  PreferenceStore& preferences_;
};

}  // namespace vellumo
