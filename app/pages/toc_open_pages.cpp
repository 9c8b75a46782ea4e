/*
 * Keeps an ordered list of page uids in step with a JSON preference. load replaces the state with
 * the stored list, and toggle edits a copy of the state, publishes it and then writes it; an
 * exception from the store or the decoding ends as a logged warning.
 */
#include "pages/toc_open_pages.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "log/diagnostic_log.h"
#include "json/checked_json.h"
#include "platform/preference_store.h"

namespace vellumo {
namespace {

constexpr const char* kTocPagesArea = "sidebar";

// The stored uids without repeats, in their order; none for text that is
// not JSON or nests too deeply (which leaves a warning). A value that is not
// a list of texts throws.
std::optional<std::vector<std::string>> decodeTocPages(const std::string& text) {
  const nlohmann::ordered_json value = CheckedJson::read(text, kTocPagesArea);
  if (value.is_discarded()) return std::nullopt;
  if (!value.is_array()) throw std::invalid_argument("the open contents panels are not a list");
  std::vector<std::string> uids;
  for (const auto& element : value) {
    if (!element.is_string()) throw std::invalid_argument("an open contents panel is not a page uid");
    std::string uid = element.get<std::string>();
    // The linear search keeps first positions, so a stored list of a, b, a is read as a, b.
    if (std::find(uids.begin(), uids.end(), uid) == uids.end()) uids.push_back(std::move(uid));
  }
  return uids;
}

}  // namespace

TocOpenPages& TocOpenPages::shared() {
  static TocOpenPages pages;
  return pages;
}

bool TocOpenPages::contains(const std::string& pageUid) const {
  return std::find(state().begin(), state().end(), pageUid) != state().end();
}

QCoro::Task<void> TocOpenPages::load(std::shared_ptr<PreferenceStore> prefs) {
  if (loadStarted_) co_return;
  // Set before the first suspension, so overlapping calls cannot start a second read. It stays set
  // after a failure, so the read is not tried again.
  loadStarted_ = true;
  try {
    const std::optional<std::string> text = co_await scope().await([&] { return prefs->read(kKey); });
    if (!text) co_return;
    std::optional<std::vector<std::string>> stored = decodeTocPages(*text);
    if (stored) setState(std::move(*stored));
  } catch (const std::exception& error) {
    DiagnosticLog::warn(kTocPagesArea, "toc_pages_unreadable", &error);
  }
}

QCoro::Task<void> TocOpenPages::toggle(std::shared_ptr<PreferenceStore> prefs, std::string pageUid) {
  std::vector<std::string> next = state();
  const auto found = std::find(next.begin(), next.end(), pageUid);
  if (found != next.end()) {
    next.erase(found);
  } else {
    next.push_back(std::move(pageUid));
  }
  // Published before the write is awaited, so a failed write does not take the change back. next
  // is not moved because the write below still serialises it.
  setState(next);
  try {
    co_await scope().await([&] { return prefs->write(kKey, nlohmann::json(next).dump()); });
  } catch (const std::exception& error) {
    DiagnosticLog::warn(kTocPagesArea, "toc_pages_not_saved", &error);
  }
}

}  // namespace vellumo
