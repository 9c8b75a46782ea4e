/*
 * Filters and orders the options of an option editor and works out the value a choice leads to.
 * The filter keeps four parallel vectors that share one index, filled only by add(), and rows()
 * returns those indexes instead of copies. The free functions hold no state: selectedOptions()
 * reads the ticked uids from a value, and pickOption() takes such a list and returns the next one.
 */
#include "collections/editors/option_filter.h"

#include <algorithm>

#include "model/search_text/search_text.h"

namespace vellumo {

OptionFilter::OptionFilter(std::vector<PropertyOption> options, bool status) : status_(status) {
  for (auto& option : options) add(std::move(option));
}

void OptionFilter::add(PropertyOption option) {
  // The name and the group are read before the option is moved into options_ on the last line.
  const QString name = QString::fromStdString(option.name);
  folded_.push_back(SearchText::normalize(name));
  foldedTrimmed_.push_back(SearchText::normalize(name.trimmed()));
  groups_.push_back(groupOf(option).index());
  options_.push_back(std::move(option));
}

StatusGroup OptionFilter::groupOf(const PropertyOption& option) { return option.statusGroup.value_or(StatusGroup::todo); }

std::vector<OptionRow> OptionFilter::rows(const QString& searchText) const {
  const QString trimmed = searchText.trimmed();
  const QString query = SearchText::normalize(trimmed);
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < options_.size(); ++i) {
    if (query.isEmpty() || folded_[i].contains(query)) shown.push_back(i);
  }
  if (status_) {
    // A stable sort keeps the options' own order within each group.
    std::stable_sort(shown.begin(), shown.end(),
                     [this](std::size_t a, std::size_t b) { return groups_[a] < groups_[b]; });
  }
  std::vector<OptionRow> rows;
  rows.reserve(shown.size() + 1);
  for (const std::size_t i : shown) rows.push_back(OptionRow{i, {}});
  // Compares with the names of all options, not just the shown ones, and needs the whole name to
  // be equal: with an option whose folded name is "read", the search "rea" lists it and still
  // offers the create row.
  if (!query.isEmpty() && std::find(foldedTrimmed_.begin(), foldedTrimmed_.end(), query) == foldedTrimmed_.end()) {
    rows.push_back(OptionRow{std::nullopt, trimmed.toStdString()});
  }
  return rows;
}

std::vector<std::string> selectedOptions(const std::optional<PropertyValue>& value) {
  if (!value) return {};
  if (const auto* select = value->as<SelectValue>()) return {select->optionUid};
  if (const auto* status = value->as<StatusValue>()) return {status->optionUid};
  if (const auto* multi = value->as<MultiSelectValue>()) return multi->optionUids();
  // Values of other kinds count as having nothing selected.
  return {};
}

OptionPick pickOption(PropertyType type, const std::vector<std::string>& selected, const std::string& optionUid,
                      const std::vector<PropertyOption>& options) {
  OptionPick pick;
  if (type == PropertyType::multiSelect) {
    std::vector<std::string> next = selected;
    const auto found = std::find(next.begin(), next.end(), optionUid);
    if (found != next.end()) {
      next.erase(found);
    } else {
      next.push_back(optionUid);
    }
    // Walking the options puts the ticked uids in option order. With options a, b, c and c, x
    // selected, ticking a makes `next` c, x, a; this loop gives a, c and the one below adds x.
    for (const auto& option : options) {
      if (std::find(next.begin(), next.end(), option.uid) != next.end()) pick.selected.push_back(option.uid);
    }
    // Ticked options the list no longer holds keep their place at the end.
    for (const auto& uid : next) {
      // The check also keeps a uid that is repeated in the selection from being added twice.
      if (std::find(pick.selected.begin(), pick.selected.end(), uid) == pick.selected.end()) pick.selected.push_back(uid);
    }
    pick.report = true;
    if (!pick.selected.empty()) pick.value = PropertyValue(MultiSelectValue(pick.selected));
    return pick;
  }
  pick.close = true;
  pick.selected = {optionUid};
  // Leaves `report` false and `value` empty, so a caller must look at `report` before taking the
  // empty value as a cleared one.
  if (selected.size() == 1 && selected.front() == optionUid) return pick;
  pick.report = true;
  if (type == PropertyType::status) {
    pick.value = PropertyValue(StatusValue{optionUid});
  } else {
    pick.value = PropertyValue(SelectValue{optionUid});
  }
  return pick;
}

}  // namespace vellumo
