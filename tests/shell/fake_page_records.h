// FakePageRecords: page records in memory, with watches a test can see and
// feed, for the tests of the tabs controller and the navigator.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "shell/page_records.h"

namespace vellumo::testing {

// The records must outlive the watches they hand out, because each watch keeps a reference and
// unregisters itself when destroyed.
class FakePageRecords final : public PageRecords {
 public:
  // Tests may fill this directly; that tells no watch, unlike change().
  std::map<std::string, Page> pages;
  bool failLookups = false;

  static Page page(std::string uid, std::string title = "", PageKind kind = PageKind::page) {
    Page page;
    page.uid = std::move(uid);
    page.title = std::move(title);
    page.kind = kind;
    return page;
  }

  // The co_return makes this a coroutine, so the exception is kept in the task and reaches the
  // caller when it awaits, not at the call.
  QCoro::Task<std::optional<Page>> byUid(std::string uid) override {
    if (failLookups) throw std::runtime_error("lookup failed");
    const auto it = pages.find(uid);
    co_return it == pages.end() ? std::nullopt : std::optional(it->second);
  }

  // Reports the current record before it returns, with nullopt for an unknown uid, so callers must
  // be ready for the callback during the call. One pair of callbacks is kept per uid; watching the
  // same uid again replaces it.
  std::unique_ptr<PageRecordWatch> watch(const std::string& uid, std::function<void(std::optional<Page>)> onRecord,
                                         std::function<void(std::exception_ptr)> onError) override {
    auto watch = std::make_unique<Watch>(*this, uid);
    listeners_[uid] = {std::move(onRecord), std::move(onError)};
    const auto it = pages.find(uid);
    listeners_[uid].first(it == pages.end() ? std::nullopt : std::optional(it->second));
    return watch;
  }

  // The uids watched now.
  std::set<std::string> watched() const {
    std::set<std::string> uids;
    for (const auto& [uid, listener] : listeners_) uids.insert(uid);
    return uids;
  }
  // Stores the page and tells its watch.
  void change(const Page& page) {
    // The page is stored even when nobody watches it, so later lookups and watches see it.
    pages[page.uid] = page;
    if (const auto it = listeners_.find(page.uid); it != listeners_.end()) it->second.first(page);
  }
  // Only the error callback runs: the page and the watch both stay, so change() still reaches the
  // listener afterwards. A uid without a watch is ignored.
  void fail(const std::string& uid) {
    if (const auto it = listeners_.find(uid); it != listeners_.end()) {
      it->second.second(std::make_exception_ptr(std::runtime_error("watch failed")));
    }
  }

 private:
  struct Watch final : PageRecordWatch {
    Watch(FakePageRecords& records, std::string watched) : owner(records), uid(std::move(watched)) {}
    ~Watch() override { owner.listeners_.erase(uid); }
    FakePageRecords& owner;
    std::string uid;
  };
  std::map<std::string, std::pair<std::function<void(std::optional<Page>)>, std::function<void(std::exception_ptr)>>>
      listeners_;
};

}  // namespace vellumo::testing
