/*
 * Serves a file's link targets from pages kept as flat byte strings and reads the rest from the
 * index in one call, then keeps those while there is room. encode and decode must go through the
 * same fields in the same order, as the bytes carry no field names.
 */
#include "export/export_target_cache.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vellumo {
namespace {

using Entry = ExportPageIndex::Entry;

// The flags of a kept page.
constexpr std::uint8_t kKeptArchived = 1;
constexpr std::uint8_t kKeptCollection = 2;
constexpr std::uint8_t kKeptTemplate = 4;
// Tells decode whether a name and a folder follow the title.
constexpr std::uint8_t kKeptRecord = 8;
constexpr std::uint8_t kKeptSharesName = 16;

// Copies the value's raw bytes, so T must be trivially copyable and the result is for this process
// only.
template <typename T>
void put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The length goes first, so a text may hold any byte: "Home" takes 4 + 4 bytes.
void putText(std::string& out, std::string_view text) {
  put(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

template <typename T>
T take(std::string_view& in) {
  T value{};
  // Copied rather than cast because a value can start at any offset, aligned or not. `in` must
  // still hold that many bytes.
  std::memcpy(&value, in.data(), sizeof value);
  in.remove_prefix(sizeof value);
  return value;
}

void takeText(std::string_view& in, std::string& into) {
  const auto size = take<std::uint32_t>(in);
  into.assign(in.substr(0, size));
  in.remove_prefix(size);
}

// The page in one text: its position and rank, its flags, then its title
// and, when it has a record, its name and folder.
std::string encode(const Entry& entry) {
  std::string out;
  put(out, entry.at);
  put(out, entry.rank);
  // An archived collection with a record gives 1 + 2 + 8 = 11.
  put(out, static_cast<std::uint8_t>((entry.archived ? kKeptArchived : 0) | (entry.collection ? kKeptCollection : 0) |
                                     (entry.collectionTemplate ? kKeptTemplate : 0) | (entry.record ? kKeptRecord : 0) |
                                     (entry.sharesName ? kKeptSharesName : 0)));
  putText(out, entry.title);
  if (entry.record) {
    putText(out, entry.record->name);
    putText(out, entry.record->folder);
  }
  return out;
}

// A kept page into `entry`, every field replaced.
void decode(std::string_view uid, std::string_view in, Entry& entry) {
  entry.uid.assign(uid);
  entry.at = take<ExportPageIndex::Position>(in);
  entry.rank = take<std::int64_t>(in);
  const auto bits = take<std::uint8_t>(in);
  entry.archived = (bits & kKeptArchived) != 0;
  entry.collection = (bits & kKeptCollection) != 0;
  entry.collectionTemplate = (bits & kKeptTemplate) != 0;
  entry.sharesName = (bits & kKeptSharesName) != 0;
  takeText(in, entry.title);
  if ((bits & kKeptRecord) == 0) {
    // `entry` may still hold another file's page, whose record must not show through.
    entry.record.reset();
    return;
  }
  // An existing record is filled again so that its texts' storage is reused.
  if (!entry.record) entry.record.emplace();
  takeText(in, entry.record->name);
  takeText(in, entry.record->folder);
}

}  // namespace

void ExportTargetCache::findAll(const std::vector<std::string_view>& uids, ExportTargets& into) {
  // The room only grows: a file with 5000 targets lifts it from 4096 to 5000 for all later files.
  room_ = std::max(room_, uids.size());
  missing_.clear();
  for (const std::string_view uid : uids) {
    if (const std::optional<std::string_view> kept = kept_.find(uid)) {
      decode(uid, *kept, into.add());
    } else {
      missing_.push_back(uid);
    }
  }
  if (missing_.empty()) {
    into.sort();
    return;
  }
  reader_.findAll(missing_, into);
  for (const std::string_view uid : missing_) {
    if (kept_.size() >= room_) return;
    // The look-up relies on reader_.findAll having sorted `into`. A uid the index does not hold is
    // not kept and is asked for again next time.
    if (const Entry* found = into.find(uid)) kept_.add(uid, encode(*found));
  }
}

}  // namespace vellumo
