#include "collections/editors/relation_filter.h"

#include <algorithm>

#include "search/search_text.h"

namespace vellumo {
namespace {

QString foldedTitle(const std::string& title) { return SearchText::normalize(QString::fromStdString(title)); }

}  // namespace

RelationFilter::RelationFilter(std::vector<LinkedPage> linked) : linked_(std::move(linked)) { foldLinked(); }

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
  candidates_.clear();
  candidateFolded_.clear();
  candidateFoldedTrimmed_.clear();
  candidateLinked_.clear();
  candidates_.reserve(candidates.size());
  candidateFolded_.reserve(candidates.size());
  candidateFoldedTrimmed_.reserve(candidates.size());
  for (auto& page : candidates) addCandidate(std::move(page));
  loaded_ = true;
}

void RelationFilter::addCandidate(LinkedPage page) {
  const QString title = QString::fromStdString(page.title);
  candidateFolded_.push_back(SearchText::normalize(title));
  candidateFoldedTrimmed_.push_back(SearchText::normalize(title.trimmed()));
  candidateLinked_.push_back(char(isLinked(page.uid)));
  candidates_.push_back(std::move(page));
}

std::vector<RelationRow> RelationFilter::rows(const QString& searchText) const {
  const QString trimmed = searchText.trimmed();
  const QString query = SearchText::normalize(trimmed);
  const bool all = query.isEmpty();
  std::vector<RelationRow> rows;
  for (std::size_t i = 0; i < linked_.size(); ++i) {
    if (all || linkedFolded_[i].contains(query)) rows.push_back(RelationRow{RelationRow::Kind::linked, i, {}});
  }
  bool named = false;  // a candidate has the folded, trimmed search as its title
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    if (!named && !all && candidateFoldedTrimmed_[i] == query) named = true;
    if (!all && !candidateFolded_[i].contains(query)) continue;
    if (candidateLinked_[i] == 0) rows.push_back(RelationRow{RelationRow::Kind::candidate, i, {}});
  }
  if (!all && loaded_ && !named) rows.push_back(RelationRow{RelationRow::Kind::create, 0, trimmed.toStdString()});
  return rows;
}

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
