// PageTitleSaver: when the title field of the page screen is saved.
//
// The title saves kSaveDelay after its last change (each change restarts
// the wait), at once when the field loses focus, and when the screen goes
// away; only the last pending text is saved, and only once. While the
// screen is mounted the text goes to its page-view state holder; a save
// after it was unmounted renames the page itself and ignores a failure.
//
// The state's shownTitle is the last text the field showed (the active tab
// shows it when its pane shows this page); pending says a save is due.
// pending() also counts a save that has started and not yet ended.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/state_holder.h"

namespace vellumo {

class PageViewController;
class PendingTimer;
class RenamePage;
class TimerSource;

struct PageTitleSaverState {
  std::string shownTitle;
  bool pending = false;
  friend bool operator==(const PageTitleSaverState&, const PageTitleSaverState&) = default;
};

// The field's text changed (typing, paste, undo).
struct TitleChanged {
  std::string text;
};
// The field lost focus: what is pending is saved now.
struct TitleFocusLost {};
// The screen goes away: what is pending is saved, outside the screen.
struct TitleDisposed {};

class PageTitleSaver : public StateHolder<PageTitleSaverState> {
 public:
  // Long enough to cover a burst of typing, short enough that a title is
  // stored before the user moves on.
  static constexpr std::chrono::milliseconds kSaveDelay{500};

  // Borrows all three, which must outlive this object (`rename` also every
  // save it started after the screen went away).
  PageTitleSaver(TimerSource& timers, PageViewController& holder, RenamePage& rename, std::string pageUid);
  // Saves what is still pending, as TitleDisposed does.
  ~PageTitleSaver();

  void send(TitleChanged event);
  void send(TitleFocusLost) { flush(); }
  void send(TitleDisposed);
  // Whether the field may be ahead of the stored title: a save is due, or
  // one is on its way to the store (a page read before it lands still
  // holds the title from before).
  bool pending() const { return pending_.has_value() || *saving_ > 0; }
  // What the saves after disposal hold until they end (the owner of
  // `rename` when nothing else outlives them).
  void holdWhileSaving(std::shared_ptr<void> owner) { held_ = std::move(owner); }

 private:
  void flush();

  TimerSource& timers_;
  PageViewController& holder_;
  RenamePage& rename_;
  std::string pageUid_;
  std::optional<std::string> pending_;
  std::unique_ptr<PendingTimer> timer_;
  bool mounted_ = true;
  std::shared_ptr<void> held_;
  // The saves started while mounted that have not ended; shared with them,
  // as one may end after this object.
  std::shared_ptr<int> saving_ = std::make_shared<int>(0);
};

}  // namespace vellumo
