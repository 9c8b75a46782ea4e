/*
 * Keeps a short search history by reading the whole stored list, rebuilding it in memory and
 * writing it back as JSON. remember starts from load, and both remember and clear write through
 * store. Exceptions from the preference read or write are logged here and become an empty list or
 * an ignored write.
 */
#include "search/recent_searches.h"

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include "log/diagnostic_log.h"
#include "json/checked_json.h"
#include "platform/preference_store.h"
#include "model/search_text/search_text.h"

namespace vellumo {

namespace {

std::vector<std::string> parseList(const std::string& text) {
  const nlohmann::json value = CheckedJson::readUnordered(text, "search");
  if (value.is_discarded() || !value.is_array()) return {};
  std::vector<std::string> list;
  for (const auto& entry : value) {
    if (!entry.is_string()) {
      DiagnosticLog::warn("search", "recent_searches_unreadable");
      return {};
    }
    list.push_back(entry.get<std::string>());
  }
  return list;
}

}  // namespace

QCoro::Task<std::vector<std::string>> RecentSearches::load() {
  std::optional<std::string> stored;
  try {
    stored = co_await preferences_.read(kKey);
  } catch (const std::exception& error) {
    DiagnosticLog::record("search", error);
    co_return std::vector<std::string>{};
  }
  if (!stored) co_return std::vector<std::string>{};
  co_return parseList(*stored);
}

QCoro::Task<std::vector<std::string>> RecentSearches::remember(std::string text) {
  const QString trimmed = QString::fromStdString(text).trimmed();
  std::vector<std::string> current = co_await load();
  if (trimmed.isEmpty()) co_return current;
  // Folding serves the comparison only; the list keeps the spelling typed last.
  const QString folded = SearchText::normalize(trimmed);
  std::vector<std::string> next{trimmed.toStdString()};
  for (std::string& entry : current) {
    // With ten stored texts and none equal to the new one, nine stay and the oldest falls out;
    // repeating a stored text merely moves it to the front.
    if (next.size() >= kLimit) break;
    if (SearchText::normalize(QString::fromStdString(entry)) != folded) next.push_back(std::move(entry));
  }
  // store takes its list by value, so it gets a copy; next is returned even when the write failed.
  std::vector<std::string> copy = next;
  co_await store(std::move(copy));
  co_return next;
}

QCoro::Task<void> RecentSearches::clear() {
  std::vector<std::string> none;
  co_await store(std::move(none));
}

QCoro::Task<void> RecentSearches::store(std::vector<std::string> list) {
  const std::string text = nlohmann::json(list).dump();
  try {
    co_await preferences_.write(kKey, text);
  } catch (const std::exception& error) {
    DiagnosticLog::record("search", error);
  }
}

}  // namespace vellumo
