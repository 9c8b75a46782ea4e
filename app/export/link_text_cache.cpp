/*
 * Keeps texts in an open-addressing table with linear probing, whose slots point into one buffer
 * that additions only append to. A look-up walks from the hash's own slot until a key matches or
 * an empty slot ends the search. Entries are never removed singly, so no hole can cut a probe
 * chain short; clear() drops them all together.
 */
#include "export/link_text_cache.h"

#include <cstring>
#include <functional>

namespace vellumo {
namespace {

constexpr std::size_t kFirstSlots = 1024;

void appendSize(std::string& buffer, std::size_t size) {
  const auto value = static_cast<std::uint64_t>(size);
  buffer.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::size_t sizeAt(const std::string& buffer, std::size_t offset) {
  std::uint64_t value = 0;
  std::memcpy(&value, buffer.data() + offset, sizeof value);
  return static_cast<std::size_t>(value);
}

}  // namespace

std::uint32_t LinkTextCache::hashOf(std::string_view key) {
  const std::size_t hash = std::hash<std::string_view>{}(key);
  // Folds the upper half into the lower, so that all bits of a 64-bit hash bear on the 32 that a
  // slot stores.
  return static_cast<std::uint32_t>(hash ^ (static_cast<std::uint64_t>(hash) >> 32));
}

LinkTextCache::Entry LinkTextCache::entryAt(std::size_t offset) const {
  const std::size_t keySize = sizeAt(buffer_, offset);
  const std::size_t textSize = sizeAt(buffer_, offset + sizeof(std::uint64_t));
  const char* key = buffer_.data() + offset + 2 * sizeof(std::uint64_t);
  return {{key, keySize}, {key + keySize, textSize}};
}

std::optional<std::string_view> LinkTextCache::find(std::string_view key) const {
  // With no slots, as before the first add() or after clear(), the mask would wrap round and the
  // probe would read outside the table.
  if (slots_.empty()) return std::nullopt;
  const std::uint32_t hash = hashOf(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.place == 0) return std::nullopt;
    if (slot.hash != hash) continue;
    const Entry entry = entryAt(slot.place - 1);
    if (entry.key == key) return entry.text;
  }
}

std::string_view LinkTextCache::add(std::string_view key, std::string_view text) {
  // At 1024 slots the 513th entry doubles the table. The loops in find() and put() end only at an
  // empty slot, so one must remain.
  if (2 * (count_ + 1) > slots_.size()) grow();
  const std::size_t offset = buffer_.size();
  appendSize(buffer_, key.size());
  appendSize(buffer_, text.size());
  buffer_.append(key);
  buffer_.append(text);
  put(hashOf(key), offset + 1);
  ++count_;
  return entryAt(offset).text;
}

void LinkTextCache::clear() {
  slots_.clear();
  buffer_.clear();
  count_ = 0;
}

void LinkTextCache::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? kFirstSlots : 2 * old.size(), Slot{});
  for (const Slot& slot : old) {
    // The stored hash is enough to file an entry anew; the buffer stays untouched and places
    // remain valid.
    if (slot.place != 0) put(slot.hash, slot.place);
  }
}

void LinkTextCache::put(std::uint32_t hash, std::size_t place) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].place != 0) i = (i + 1) & mask;
  slots_[i] = {hash, place};
}

}  // namespace vellumo
