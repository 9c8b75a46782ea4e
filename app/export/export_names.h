// ExportNames: the file names of one export folder, unique without regard
// to case (full Unicode lower-casing, so "STRASSE" and "straße" differ but
// "Ärger" and "ärger" clash), numbered " (2)", " (3)", … in the order the
// names are asked for.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vellumo {

// The names taken in one folder, each kept as its lower-case name followed
// by its lower-case extension.
class ExportNameSet {
 public:
  bool contains(const std::string& key) const { return keys_.count(key) != 0; }
  // Takes a key (a lower-case name and extension) that is in use already.
  void add(std::string key) { keys_.insert(std::move(key)); }
  std::size_t size() const { return keys_.size(); }

 private:
  friend struct ExportNames;
  std::unordered_set<std::string> keys_;
  // For each wanted key, the number to try first when it is asked for
  // again: a thousand equal titles cost a thousand look-ups, not half a
  // million.
  std::unordered_map<std::string, int> nextNumber_;
};

struct ExportNames {
  // `name` itself, or name + " (k)" with the smallest k from 2 on that the
  // set does not hold yet (with `extension`, both in lower case); the
  // result (without the extension) is added to the set.
  static std::string unique(ExportNameSet& set, const std::string& name, std::string_view extension = {});
  // The file name of a page with this title: the title trimmed (the
  // untitled text when blank) without the characters that wikilinks
  // reserve, made safe.
  static std::string pageFileName(std::string_view title, const std::string& untitled);
  // Full Unicode lower-casing, independent of the user's language.
  static std::string lowerCase(std::string_view text);
};

}  // namespace vellumo
