#include "export/export_page_index.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <stdexcept>

#include "export/export_names.h"
#include "export/export_spaces.h"

namespace vellumo {
namespace {

std::size_t uidHash(std::string_view uid) { return std::hash<std::string_view>{}(uid); }

}  // namespace

ExportPageIndex::Span ExportPageIndex::keep(std::string_view text) {
  if (texts_.size() + text.size() > 0xFFFFFFFFu) throw std::length_error("the export's page texts exceed 4 GiB");
  const Span span{static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size())};
  texts_.append(text);
  return span;
}

void ExportPageIndex::putInTable(Position at) {
  const std::size_t mask = table_.size() - 1;
  const std::string_view key = uid(at);
  for (std::size_t i = uidHash(key) & mask;; i = (i + 1) & mask) {
    if (table_[i] == kNone) {
      table_[i] = at;
      return;
    }
    // A uid given twice keeps its first page.
    if (uid(table_[i]) == key) return;
  }
}

ExportPageIndex::Position ExportPageIndex::find(std::string_view key) const {
  if (table_.empty()) return kNone;
  const std::size_t mask = table_.size() - 1;
  for (std::size_t i = uidHash(key) & mask;; i = (i + 1) & mask) {
    if (table_[i] == kNone || uid(table_[i]) == key) return table_[i];
  }
}

void ExportPageIndexBuilder::add(const ExportPageIndex::Facts& facts) {
  ExportPageIndex::Entry entry;
  entry.uid = index_.keep(facts.uid);
  const std::string_view title = facts.title;
  const std::size_t leading = ExportSpaces::leading(title);
  entry.title = index_.keep(title.substr(leading, title.size() - leading - ExportSpaces::trailing(title)));
  entry.flags = static_cast<std::uint8_t>((facts.archived ? ExportPageIndex::kArchived : 0) | (facts.collection ? ExportPageIndex::kCollection : 0) |
                                          (facts.collectionTemplate ? ExportPageIndex::kCollectionTemplate : 0));
  index_.pages_.push_back(entry);
  Pending pending{static_cast<std::uint32_t>(scratch_.size()), static_cast<std::uint32_t>(facts.parentUid.size()), 0,
                  static_cast<std::uint32_t>(facts.sortKey.size())};
  scratch_.append(facts.parentUid);
  pending.keyAt = static_cast<std::uint32_t>(scratch_.size());
  scratch_.append(facts.sortKey);
  pending_.push_back(pending);
}

ExportPageIndex ExportPageIndexBuilder::finish() {
  ExportPageIndex index = std::move(index_);
  index.pages_.shrink_to_fit();
  index.texts_.shrink_to_fit();
  std::size_t tableSize = 64;
  while (tableSize < 2 * index.pages_.size()) tableSize *= 2;
  index.table_.assign(tableSize, ExportPageIndex::kNone);
  for (ExportPageIndex::Position at = 0; at < index.pages_.size(); ++at) index.putInTable(at);

  const auto text = [this](std::uint32_t at, std::uint32_t size) { return std::string_view(scratch_.data() + at, size); };
  for (ExportPageIndex::Position at = 0; at < index.pages_.size(); ++at) {
    const Pending& pending = pending_[at];
    if (pending.parentSize > 0) index.pages_[at].parent = index.find(text(pending.parentAt, pending.parentSize));
  }
  std::vector<ExportPageIndex::Position> order(index.pages_.size());
  std::iota(order.begin(), order.end(), ExportPageIndex::Position{0});
  std::stable_sort(order.begin(), order.end(), [&](ExportPageIndex::Position a, ExportPageIndex::Position b) {
    const int keys = text(pending_[a].keyAt, pending_[a].keySize).compare(text(pending_[b].keyAt, pending_[b].keySize));
    return keys != 0 ? keys < 0 : index.uid(a) < index.uid(b);
  });
  for (std::uint32_t rank = 0; rank < order.size(); ++rank) index.pages_[order[rank]].rank = rank;
  pending_ = {};
  scratch_ = {};
  return index;
}

void ExportPageIndex::setRecord(Position at, std::string_view name, ExportFolders::Id folder) {
  Entry& entry = pages_[at];
  // Most names are the title itself, whose bytes are kept already.
  entry.name = name == title(at) ? entry.title : keep(name);
  entry.folder = folder;
  entry.flags |= kRecorded;
  counted_ = false;
}

std::uint64_t ExportPageIndex::nameKey(std::string_view name) {
  return static_cast<std::uint64_t>(std::hash<std::string>{}(ExportNames::lowerCase(name)));
}

void ExportPageIndex::countNames() const {
  if (counted_) return;
  nameKeys_.clear();
  for (Position at = 0; at < pages_.size(); ++at) {
    if (hasRecord(at)) nameKeys_.push_back(nameKey(name(at)));
  }
  std::sort(nameKeys_.begin(), nameKeys_.end());
  nameKeys_.shrink_to_fit();
  sharesName_.assign(pages_.size(), false);
  for (Position at = 0; at < pages_.size(); ++at) {
    if (!hasRecord(at)) continue;
    const auto [first, last] = std::equal_range(nameKeys_.begin(), nameKeys_.end(), nameKey(name(at)));
    sharesName_[at] = last - first > 1;
  }
  counted_ = true;
}

int ExportPageIndex::nameCount(std::string_view name) const {
  countNames();
  const auto [first, last] = std::equal_range(nameKeys_.begin(), nameKeys_.end(), nameKey(name));
  return static_cast<int>(last - first);
}

bool ExportPageIndex::sharesName(Position at) const {
  countNames();
  return sharesName_[at];
}

void ExportPageIndex::shrinkToFit() { texts_.shrink_to_fit(); }

std::size_t ExportPageIndex::footprint() const {
  return pages_.capacity() * sizeof(Entry) + texts_.capacity() + table_.capacity() * sizeof(Position) +
         nameKeys_.capacity() * sizeof(std::uint64_t) + sharesName_.capacity() / 8 + folders_.footprint();
}

}  // namespace vellumo
