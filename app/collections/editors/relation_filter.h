// RelationFilter: the rows a relation editor shows for its search text: the
// linked pages first, in link order, then the target collection's other
// entries, then a row that creates an entry named as typed. Titles are
// folded once, when a page joins the editor: a target collection may hold
// tens of thousands of entries, filtered on every keystroke.
//
//   RelationFilter filter(linkedPages);
//   filter.setCandidates(entries);   // once they are loaded
//   filter.rows("mee")               // linked, then unlinked, then create
#pragma once

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/properties/linked_page.h"
#include "model/properties/property_value.h"

namespace vellumo {

// One row; the create row stands for the trimmed search text. Kept small:
// a search may list tens of thousands of rows.
struct RelationRow {
  enum class Kind : std::uint8_t { linked, candidate, create };
  Kind kind = Kind::create;
  std::uint32_t index = 0;  // into linked() or candidates()
  friend bool operator==(const RelationRow&, const RelationRow&) = default;
};

class RelationFilter {
 public:
  explicit RelationFilter(std::vector<LinkedPage> linked);

  // The target collection's entries, in their order; until they are set
  // only linked pages are listed and no create row is offered.
  void setCandidates(std::vector<LinkedPage> candidates);
  // Appends an entry made in the editor.
  void addCandidate(LinkedPage page);
  bool loaded() const { return loaded_; }
  const std::vector<LinkedPage>& linked() const { return linked_; }
  const std::vector<LinkedPage>& candidates() const { return candidates_; }
  bool isLinked(const std::string& uid) const { return linkedUids_.count(uid) != 0; }

  // The linked pages whose folded title holds the folded, trimmed search
  // (all for an empty one), the unlinked candidates that do, and a create
  // row when the search is not blank, the candidates are loaded and none of
  // them has that folded, trimmed title.
  std::vector<RelationRow> rows(const QString& searchText) const;
  // The page of a linked or candidate row.
  const LinkedPage& pageOf(const RelationRow& row) const;

  // Unlinks the page when it is linked, else appends it (not archived).
  // Answers the value to report: the linked pages, none once none is left.
  std::optional<PropertyValue> toggle(const std::string& uid, const std::optional<std::string>& icon,
                                      const std::string& title);

 private:
  void foldLinked();
  void markLinked();
  QString foldedTrimmed(std::size_t candidate) const;

  std::vector<LinkedPage> linked_;
  std::vector<QString> linkedFolded_;
  std::unordered_set<std::string> linkedUids_;
  std::vector<LinkedPage> candidates_;
  std::vector<QString> candidateFolded_;
  std::vector<QString> candidateFoldedTrimmed_;
  std::vector<char> candidateLinked_;  // kept with the linked pages, read on every keystroke
  bool loaded_ = false;
};

}  // namespace vellumo
