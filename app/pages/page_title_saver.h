// PageTitleSaver: when the title field of the page screen is saved.
//
// The title saves kSaveDelay after its last change (each change restarts
// the wait), at once when the field loses focus, and when the screen goes
// away; only the last pending text is saved, and only once. While the
// screen is mounted the text goes to its page-view state holder; a save
// after it was unmounted renames the page itself and ignores a failure.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vellumo {

class PageViewController;
class PendingTimer;
class RenamePage;
class TimerSource;

class PageTitleSaver {
 public:
  // Long enough to cover a burst of typing, short enough that a title is
  // stored before the user moves on.
  static constexpr std::chrono::milliseconds kSaveDelay{500};

  // Borrows all three, which must outlive this object. `onShownTitle` is
  // called with each text that differs from the last one seen (the active
  // tab shows it when its pane shows this page).
  PageTitleSaver(TimerSource& timers, PageViewController& holder, RenamePage& rename, std::string pageUid,
                 std::function<void(const std::string&)> onShownTitle = {});
  // Saves what is still pending, as dispose() does.
  ~PageTitleSaver();
  PageTitleSaver(const PageTitleSaver&) = delete;
  PageTitleSaver& operator=(const PageTitleSaver&) = delete;

  void changed(std::string text);
  void focusLost() { flush(); }
  // The screen goes away: what is pending is saved, outside the screen.
  void dispose();
  bool pending() const { return pending_.has_value(); }

 private:
  void flush();

  TimerSource& timers_;
  PageViewController& holder_;
  RenamePage& rename_;
  std::string pageUid_;
  std::function<void(const std::string&)> onShownTitle_;
  std::optional<std::string> lastSeen_;
  std::optional<std::string> pending_;
  std::unique_ptr<PendingTimer> timer_;
  bool mounted_ = true;
};

}  // namespace vellumo
