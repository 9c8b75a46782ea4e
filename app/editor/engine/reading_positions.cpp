/*
 * Keeps one block uid per page in the meta store and reads it back. save() writes the new record
 * first, then reads the positions back and removes the keys prunedKeys() picks, so the new record
 * takes part in the count. Both coroutines catch and log standard exceptions, so the caller of a
 * failed load simply gets no position.
 */
#include "editor/engine/reading_positions.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "log/diagnostic_log.h"
#include "store/engine/meta_store.h"
#include "store/engine/store_json.h"

namespace vellumo {
namespace {

std::string keyOf(const std::string& pageUid) { return std::string(MetaStore::kPositionPrefix) + pageUid; }

std::int64_t timeOf(const std::string& value) {
  const auto object = Json::decodeObjectOrEmpty(value);
  const auto t = object.find("t");
  if (t == object.end() || !(t->is_number_integer() || t->is_number_unsigned())) return 0;
  return t->get<std::int64_t>();
}

}  // namespace

QCoro::Task<std::optional<std::string>> ReadingPositions::load(std::string pageUid) {
  try {
    const auto value = co_await meta_.read(keyOf(pageUid));
    const auto object = Json::decodeObjectOrEmpty(value ? std::optional<std::string_view>(*value) : std::nullopt);
    const auto b = object.find("b");
    if (b == object.end()) co_return std::nullopt;
    if (!b->is_string()) throw std::invalid_argument("reading position: \"b\" is not a text");
    co_return b->get<std::string>();
  } catch (const std::exception& error) {
    DiagnosticLog::record(kArea, error);
  }
  co_return std::nullopt;
}

std::vector<std::string> ReadingPositions::prunedKeys(const std::map<std::string, std::string>& positions) {
  if (positions.size() <= kKept) return {};
  std::vector<std::pair<std::int64_t, std::string>> byTime;
  for (const auto& [key, value] : positions) byTime.emplace_back(timeOf(value), key);
  // Newest first, and stable, so records of equal time stay in key order. With 102 records, those
  // at index 100 and 101 are pruned; one that timeOf() reads as 0 sorts behind every positive
  // time.
  std::stable_sort(byTime.begin(), byTime.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> pruned;
  for (std::size_t i = kKept; i < byTime.size(); ++i) pruned.push_back(byTime[i].second);
  return pruned;
}

QCoro::Task<void> ReadingPositions::save(std::string pageUid, std::string blockUid) {
  try {
    nlohmann::ordered_json value = {{"b", blockUid}, {"t", clock_.nowMs()}};
    co_await meta_.write(keyOf(pageUid), value.dump());
    const auto positions = co_await meta_.withPrefix();
    // A removal that throws ends the loop, but the new position is already written and the next
    // save picks the surplus again.
    for (const auto& key : prunedKeys(positions)) co_await meta_.remove(key);
  } catch (const std::exception& error) {
    DiagnosticLog::record(kArea, error);
  }
}

}  // namespace vellumo
