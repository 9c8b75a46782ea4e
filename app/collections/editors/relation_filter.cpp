/*
 * Keeps the linked pages and the candidates beside vectors of their folded titles, matched by
 * index, so that a search folds nothing but the query. Changing either list refreshes the vectors
 * derived from it, and a change of links also renews the flag that hides linked candidates. rows()
 * answers kinds and indexes, which pageOf() turns back into pages. A row therefore fits the lists
 * it was made from: ask for new rows after a toggle or after setting candidates.
 */
#include "collections/editors/relation_filter.h"

#include <algorithm>

#include "model/search_text/search_text.h"

namespace vellumo {
namespace {

QString foldedTitle(const std::string& title) { return SearchText::normalize(QString::fromStdString(title)); }

}  // namespace

RelationFilter::RelationFilter(std::vector<LinkedPage> linked) : linked_(std::move(linked)) { foldLinked(); }

// Rebuilds all that derives from linked_, the candidates' flags included, so a change of linked_
// has to be followed by this call.
void RelationFilter::foldLinked() {
  linkedFolded_.clear();
  linkedUids_.clear();
  linkedFolded_.reserve(linked_.size());
  for (const auto& page : linked_) {
    linkedFolded_.push_back(foldedTitle(page.title));
    linkedUids_.insert(page.uid);
  }
  markLinked();
}

void RelationFilter::markLinked() {
  candidateLinked_.resize(candidates_.size());
  for (std::size_t i = 0; i < candidates_.size(); ++i) candidateLinked_[i] = char(isLinked(candidates_[i].uid));
}

void RelationFilter::setCandidates(std::vector<LinkedPage> candidates) {
  candidates_ = std::move(candidates);
  candidateFolded_.clear();
  candidateFoldedTrimmed_.clear();
  // The folded titles are made one after the other, so that a search walks
  // them through neighbouring memory.
  candidateFolded_.reserve(candidates_.size());
  for (const auto& page : candidates_) candidateFolded_.push_back(foldedTitle(page.title));
  candidateFoldedTrimmed_.reserve(candidates_.size());
  // Needs the loop above to be finished, because foldedTrimmed() may answer candidateFolded_[i].
  for (std::size_t i = 0; i < candidates_.size(); ++i) candidateFoldedTrimmed_.push_back(foldedTrimmed(i));
  markLinked();
  loaded_ = true;
}

QString RelationFilter::foldedTrimmed(std::size_t i) const {
  const QString title = QString::fromStdString(candidates_[i].title);
  const QString trimmed = title.trimmed();
  // Most titles have no spaces around them: they share the folded title.
  return trimmed.size() == title.size() ? candidateFolded_[i] : SearchText::normalize(trimmed);
}

// The title and uid are read before the page is moved away. foldedTrimmed() comes last, since it
// reads both the stored page and its folded title at the new index.
void RelationFilter::addCandidate(LinkedPage page) {
  candidateFolded_.push_back(foldedTitle(page.title));
  candidateLinked_.push_back(char(isLinked(page.uid)));
  candidates_.push_back(std::move(page));
  candidateFoldedTrimmed_.push_back(foldedTrimmed(candidates_.size() - 1));
}

std::vector<RelationRow> RelationFilter::rows(const QString& searchText) const {
  const QString trimmed = searchText.trimmed();
  const QString query = SearchText::normalize(trimmed);
  const bool all = query.isEmpty();
  std::vector<RelationRow> rows;
  // A search reserves at most 4096 rows up front: 10 candidates reserve 11, 30000 reserve 4096,
  // and the vector grows if more match.
  rows.reserve(all ? linked_.size() + candidates_.size() : std::min<std::size_t>(candidates_.size() + 1, 4096));
  for (std::size_t i = 0; i < linked_.size(); ++i) {
    if (all || linkedFolded_[i].contains(query)) rows.push_back(RelationRow{RelationRow::Kind::linked, std::uint32_t(i)});
  }
  bool named = false;  // a candidate has the folded, trimmed search as its title
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    // Tested before the linked flag, so that a candidate already listed as a linked page still
    // keeps a create row with its name away.
    if (!named && !all && candidateFoldedTrimmed_[i] == query) named = true;
    if (!all && !candidateFolded_[i].contains(query)) continue;
    if (candidateLinked_[i] == 0) rows.push_back(RelationRow{RelationRow::Kind::candidate, std::uint32_t(i)});
  }
  if (!all && loaded_ && !named) rows.push_back(RelationRow{RelationRow::Kind::create, 0});
  return rows;
}

// Not for a create row: its index 0 would be looked up among the candidates, which may be empty.
const LinkedPage& RelationFilter::pageOf(const RelationRow& row) const {
  return row.kind == RelationRow::Kind::linked ? linked_[row.index] : candidates_[row.index];
}

std::optional<PropertyValue> RelationFilter::toggle(const std::string& uid, const std::optional<std::string>& icon,
                                                    const std::string& title) {
  const auto found = std::find_if(linked_.begin(), linked_.end(), [&uid](const LinkedPage& page) { return page.uid == uid; });
  if (found != linked_.end()) {
    linked_.erase(found);
  } else {
    linked_.push_back(LinkedPage{uid, title, icon, false});
  }
  foldLinked();
  if (linked_.empty()) return std::nullopt;
  return PropertyValue(RelationValue{linked_});
}

}  // namespace vellumo
