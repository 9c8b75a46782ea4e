// LinkTextCache: a text kept by key for the links an export writes (what
// the export's index holds of a page that links lead to, by the page's
// uid: ExportTargetCache). Every key
// and its text lie side by side in one buffer and the table holds only a
// hash and their place: an entry costs its two texts and a few bytes, and
// a look-up reads a slot and one entry rather than a bucket, a hash node
// and a text of its own, each as likely as the other to be out of the
// cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo {

class LinkTextCache {
 public:
  // The text kept for `key`, or none. A text given is valid until the next
  // add() or clear().
  std::optional<std::string_view> find(std::string_view key) const;
  // Keeps `text` for `key`, which has none yet, and gives the text kept.
  std::string_view add(std::string_view key, std::string_view text);
  void clear();
  std::size_t size() const { return count_; }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::size_t place = 0;  // 1 + the entry's offset in the buffer; 0 for an empty slot
  };
  struct Entry {
    std::string_view key;
    std::string_view text;
  };

  static std::uint32_t hashOf(std::string_view key);
  Entry entryAt(std::size_t offset) const;
  void grow();
  void put(std::uint32_t hash, std::size_t place);

  std::vector<Slot> slots_;  // a power of two of them, at most half of them used
  std::string buffer_;       // each entry: key size, text size, key, text
  std::size_t count_ = 0;
};

}  // namespace vellumo
