/*
 * Stores pages compactly and finds them by uid. addPage() appends a page's texts to one shared
 * buffer and records them by offset and length, so rows stay valid when the buffer reallocates,
 * then enters the page in a hash index. find() and findAll() probe that index for a position,
 * which page() turns into a record owning its texts.
 */
#include "model/graph/graph_source.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace vellumo {

GraphTime graphTimeFromMs(long long ms) {
  // The widest span a date of the platform's calendar types covers, in
  // either direction; anything beyond it is damaged data.
  constexpr long long kLimitMs = 8'640'000'000'000'000LL;
  if (ms > kLimitMs || ms < -kLimitMs) {
    throw std::range_error("edited_at out of range: " + std::to_string(ms));
  }
  // At the limit the product is 8.64e18, which still fits a signed 64-bit count.
  return GraphTime(std::chrono::microseconds(ms * 1000));
}

void GraphSource::reservePages(std::size_t count) {
  pages_.reserve(count);
  // The uid and title of a typical page.
  texts_.reserve(count * 48);
  // Slot counts must be powers of two for the masks to work; 1000 pages ask for 2048 slots.
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, count * 2));
  while (slots_.size() < wanted) growIndex();
}

GraphSource::Text GraphSource::keep(std::string_view text) {
  // Offsets and sizes are 32-bit, so the check comes before the append.
  if (texts_.size() + text.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("the map's texts exceed 4 GiB");
  }
  const Text kept{static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size()), false};
  texts_.append(text);
  return kept;
}

GraphSource::Text GraphSource::keep(const std::optional<std::string_view>& text) {
  if (!text) return Text{0, 0, true};
  return keep(*text);
}

std::uint32_t GraphSource::hashOf(std::string_view uid) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(uid));
}

// Returns the slot holding `uid`, or the free slot where its probe ends. The index must not be
// empty and needs a free slot, or the loop would not stop.
std::size_t GraphSource::slotOf(std::string_view uid, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot].page >= 0 && (slots_[slot].hash != hash || text(slots_[slot].uid) != uid)) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

void GraphSource::growIndex() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& kept : old) {
    if (kept.page < 0) continue;
    // Stored hashes suffice here: kept uids are distinct, so no text is compared.
    std::size_t slot = kept.hash & mask;
    while (slots_[slot].page >= 0) slot = (slot + 1) & mask;
    slots_[slot] = kept;
  }
}

void GraphSource::addPage(const GraphPageRow& row) {
  // Growing comes first because it moves slots. With 16 slots, the ninth page (18 > 16) doubles
  // them.
  if ((pages_.size() + 1) * 2 > slots_.size()) growIndex();
  const std::uint32_t hash = hashOf(row.uid);
  const std::size_t slot = slotOf(row.uid, hash);
  if (slots_[slot].page >= 0) return;
  if (pages_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("too many pages for the map");
  }
  Row kept;
  kept.uid = keep(row.uid);
  kept.title = keep(row.title);
  kept.icon = keep(row.icon);
  kept.parent = keep(row.parentUid);
  kept.collection = keep(row.collectionUid);
  kept.editedAt = row.editedAt;
  kept.kind = row.kind;
  slots_[slot] = Slot{static_cast<std::int32_t>(pages_.size()), hash, kept.uid};
  pages_.push_back(kept);
}

std::int32_t GraphSource::find(std::string_view uid) const {
  if (slots_.empty()) return -1;
  // A miss ends on a free slot, whose page is already -1.
  return slots_[slotOf(uid, hashOf(uid))].page;
}

void GraphSource::findAll(const std::vector<std::string_view>& uids, std::vector<std::int32_t>& found) const {
  found.assign(uids.size(), -1);
  if (slots_.empty()) return;
  const std::size_t mask = slots_.size() - 1;
  std::vector<std::uint32_t> hashes(uids.size());
  for (std::size_t i = 0; i < uids.size(); ++i) {
    hashes[i] = hashOf(uids[i]);
    // Prefetches are only hints; the last loop decides every result.
    __builtin_prefetch(&slots_[hashes[i] & mask]);
  }
  for (std::size_t i = 0; i < uids.size(); ++i) {
    const Slot& first = slots_[hashes[i] & mask];
    if (first.page >= 0 && first.hash == hashes[i]) __builtin_prefetch(texts_.data() + first.uid.offset);
  }
  for (std::size_t i = 0; i < uids.size(); ++i) found[i] = slots_[slotOf(uids[i], hashes[i])].page;
}

GraphPage GraphSource::page(std::int32_t page) const {
  // `page` must be a valid position, so a -1 from find() has to be handled before.
  const Row& row = pages_[at(page)];
  const auto copy = [this](const Text& t) {
    return t.absent ? std::nullopt : std::optional<std::string>(std::string(text(t)));
  };
  return GraphPage{std::string(text(row.uid)), std::string(text(row.title)), copy(row.icon), row.kind,
                   copy(row.parent), copy(row.collection), row.editedAt};
}

}  // namespace vellumo
