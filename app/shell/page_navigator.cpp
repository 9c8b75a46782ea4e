/*
 * Turns page opens and tab taps into events for the tabs controller, which holds the tabs; the
 * navigator itself remembers only the last target, its time and the pane width. Opens by uid or by
 * page end in dispatchOpen(), where a quick repeat is recognised. Opening beside first passes the
 * checks of besideBlockReason().
 */
#include "shell/page_navigator.h"

#include "log/diagnostic_log.h"
#include "platform/clock.h"
#include "shell/page_records.h"
#include "shell/tabs_controller.h"

namespace vellumo {

using namespace TabsEvents;

PageNavigator::PageNavigator(TabsController& tabs, PageRecords& pages, const Clock& clock)
    : tabs_(tabs), pages_(pages), clock_(clock) {}

QCoro::Task<void> PageNavigator::open(std::string uid, bool newTab, bool background) {
  // The navigator may be destroyed while the look-up is awaited, so the token is tested before any
  // member is used again. The repeat time is taken at dispatch, after the look-up, not at the
  // call.
  const LifetimeToken alive = scope_.token();
  PageRecords& pages = pages_;
  std::optional<Page> page;
  try {
    auto lookUp = pages.byUid(uid);
    page = co_await std::move(lookUp);
  } catch (...) {
    DiagnosticLog::record("navigator", std::current_exception());
  }
  if (!alive) co_return;
  if (page) {
    openPage(*page, newTab, background);
  } else {
    dispatchOpen(TabRoute::page(std::move(uid)), newTab, background);
  }
}

void PageNavigator::openPage(const Page& page, bool newTab, bool background) {
  dispatchOpen(page.isCollection() ? TabRoute::collection(page.uid) : TabRoute::page(page.uid), newTab, background);
}

void PageNavigator::dispatchOpen(TabRoute route, bool newTab, bool background, bool inPlace) {
  // The short circuit keeps new-tab and in-place opens out of the repeat memory. The key must be
  // made before the next line moves the route away.
  const bool keep = !newTab && !inPlace && isRepeatOpen({route.normalized(), std::nullopt});
  tabs_.send(OpenRoute{std::move(route), newTab, !background, inPlace, keep});
}

// Opens of one target at 0, 300 and 500 ms: the first is stored, the second is a repeat and clears
// the memory, the third is stored as a first open again. A gap of exactly 400 ms still counts;
// another target replaces the stored one.
bool PageNavigator::isRepeatOpen(RepeatKey key) {
  const auto now = clock_.now();
  if (lastKey_ == key && lastTime_ && now - *lastTime_ <= kRepeatWindow) {
    lastKey_.reset();
    lastTime_.reset();
    return true;
  }
  lastKey_ = std::move(key);
  lastTime_ = now;
  return false;
}

// No reason is given when there is no active tab, when a pane already shows the uid, or when the
// focused pane shows a new tab; these come before the width test, so they hold in a narrow window
// too.
std::optional<PageNavigator::BesideBlock> PageNavigator::besideBlockReason(const std::string& uid) const {
  const WorkspaceTab* tab = tabs_.state().activeTab();
  if (!tab) return std::nullopt;
  for (const auto& pane : tab->panes()) {
    if (pane.history.current().uid() == uid) return std::nullopt;
  }
  const TabRoute& shown = tab->currentRoute();
  if (shown.kind() == TabRouteKind::newTab) return std::nullopt;
  if (!shown.isPageOrCollection()) return BesideBlock::notAPage;
  // Counts the pane to be added: one pane needs 2 * 320 + 1 = 641 pixels, two need 3 * 320 + 2 =
  // 962. The initial infinite width never blocks.
  const double panes = double(tab->panes().size());
  // Half a pixel of slack for fractional layouts.
  if ((panes + 1) * kMinPaneWidth + panes * kDividerWidth > paneAreaWidth_ + 0.5) return BesideBlock::noRoom;
  return std::nullopt;
}

bool PageNavigator::openBeside(const Page& page) {
  if (besideBlockReason(page.uid)) return false;
  tabs_.send(OpenInSplit{page.isCollection() ? TabRoute::collection(page.uid) : TabRoute::page(page.uid)});
  return true;
}

void PageNavigator::keepPreviewIfShowing(const std::string& uid) {
  const WorkspaceTab* tab = tabs_.state().activeTab();
  if (tab && tab->preview() && tab->currentRoute().uid() == uid) tabs_.send(KeepTab{tab->id()});
}

void PageNavigator::keepTab(const std::string& tabId) { tabs_.send(KeepTab{tabId}); }

void PageNavigator::focusPane(const std::string& paneId) { tabs_.send(FocusPane{paneId}); }

void PageNavigator::onTabTap(const std::string& tabId) {
  tabs_.send(ActivateTab{tabId});
  // Tested on each tap, since the first one has to be remembered. A page open between two taps
  // replaces the memory, so the second tap then keeps nothing.
  if (isRepeatOpen({std::nullopt, tabId})) tabs_.send(KeepTab{tabId});
}

}  // namespace vellumo
