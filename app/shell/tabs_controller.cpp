/*
 * Turns each tabs event into a new arrangement. send() visits the event with a Handler, which
 * reads the current state, changes a copy and hands it to emitAndSave; that publishes it, matches
 * the page watches to the shown panes and queues the save. Watch deliveries return through send()
 * and are published without a save. Applying a loaded snapshot replaces the tabs, the active id
 * and the closed list as a whole, so LoadTabs belongs before other events.
 */
#include "shell/tabs_controller.h"

#include <algorithm>

#include "log/diagnostic_log.h"
#include "platform/detached_task.h"
#include "shell/page_records.h"
#include "shell/tabs_prefs.h"
#include "store/engine/new_id.h"

namespace vellumo {
namespace {

using namespace TabsEvents;

constexpr const char* kArea = "tabs";

// Swaps the tab in at its own position, found by id. A tab whose id is not in the list is ignored,
// not appended.
void putTab(TabsState& state, const WorkspaceTab& tab) {
  if (const auto index = state.tabIndex(tab.id())) state.tabs[*index] = tab;
}

// When a pane already showing the place is focused, the opened route goes
// into its current entry only when it carries more than the place itself
// (a block to reveal, a view, a depth).
std::optional<TabRoute> replacementFor(const TabRoute& opened, const TabRoute& current) {
  // A plain opened place gives none even when the current entry carries a view or a block, so
  // focusing it leaves what the pane shows as it is.
  if (opened.isNormalized() || current == opened) return std::nullopt;
  return opened;
}

}  // namespace

// Made for one send(). The variant's alternatives each need a call operator here, or std::visit
// does not compile. s() is the live state, so handlers finish with pointers and references into it
// before they emit.
struct TabsController::Handler {
  TabsController& c;
  const TabsState& s() const { return c.state(); }

  // Shared steps.

  void activateTab(const std::string& id) {
    if (s().activeTabId == id || !s().tabIndex(id)) return;
    TabsState next = s();
    next.activeTabId = id;
    c.emitAndSave(std::move(next));
  }

  void replaceTab(const WorkspaceTab& tab) {
    TabsState next = s();
    putTab(next, tab);
    c.emitAndSave(std::move(next));
  }

  // The defaults give a normal tab at the end of the strip, brought to the front, which is what
  // reopening a closed tab uses.
  struct InsertOptions {
    bool afterActive = false;
    bool preview = false;
    bool activate = true;
  };

  // The state with a new tab for the route or the split; the caller emits it.
  TabsState insertTab(TabsState next, const TabRoute* route, const SplitLayout* split, InsertOptions options) {
    const std::string id = newId();
    // The caller gives either a split or a route: a split wins and ignores `preview`, and without
    // one the route is dereferenced, so it must not be null.
    WorkspaceTab tab = split ? WorkspaceTab::fromSplit(id, *split, true) : WorkspaceTab::single(id, *route, options.preview);
    std::size_t position = next.tabs.size();
    const auto activeIndex = next.activeTabId ? next.tabIndex(*next.activeTabId) : std::nullopt;
    if (options.afterActive && activeIndex) position = *activeIndex + 1;
    // With tabs A, B and A active, a background X lands at 1 and A becomes the anchor. A
    // background Y then finds X at 1 and lands at 2: A, X, Y, B.
    if (options.afterActive && !options.activate) {
      // Successive background opens from one tab line up in the order made.
      if (c.backgroundAnchor_ && c.backgroundAnchor_ == next.activeTabId && c.lastBackgroundTab_) {
        // The last background tab may have been closed since; then the place right after the
        // active tab stands.
        if (const auto last = next.tabIndex(*c.lastBackgroundTab_)) position = *last + 1;
      }
      c.backgroundAnchor_ = next.activeTabId;
      c.lastBackgroundTab_ = id;
    }
    next.tabs.insert(next.tabs.begin() + std::ptrdiff_t(position), std::move(tab));
    if (options.activate) next.activeTabId = id;
    return next;
  }

  void insertRoute(const TabRoute& route, InsertOptions options) { c.emitAndSave(insertTab(s(), &route, nullptr, options)); }

  // Closes the tabs in one state change and records them in strip order, the newest at the back.
  // `activate` is not checked here: it must name a tab that stays, unless no tab stays.
  void closeTabs(const std::set<std::string>& ids, std::optional<std::string> activate = std::nullopt) {
    const auto closing = [&](const WorkspaceTab& tab) { return ids.count(tab.id()) > 0; };
    if (std::none_of(s().tabs.begin(), s().tabs.end(), closing)) return;
    TabsState next = s();
    next.tabs.clear();
    // The active tab's position, or past the end when there is none.
    const std::size_t activeIndex =
        s().activeTabId ? s().tabIndex(*s().activeTabId).value_or(s().tabs.size()) : s().tabs.size();
    const bool hasActive = activeIndex < s().tabs.size();
    std::size_t closingBeforeActive = 0;
    for (std::size_t i = 0; i < s().tabs.size(); ++i) {
      const WorkspaceTab& tab = s().tabs[i];
      if (!closing(tab)) {
        next.tabs.push_back(tab);
        continue;
      }
      if (i < activeIndex) ++closingBeforeActive;
      // An empty tab is not recorded, so closing it does not push a real place out of the capped
      // list.
      const bool emptySingle = tab.panes().size() == 1 && tab.currentRoute().kind() == TabRouteKind::newTab;
      if (!emptySingle) next.closed.push_back({tab.currentRoute().normalized(), tab.splitLayout()});
    }
    if (next.closed.size() > TabsState::kMaxClosed) {
      next.closed.erase(next.closed.begin(), next.closed.end() - std::ptrdiff_t(TabsState::kMaxClosed));
    }
    // Tested before `activate`: closing all tabs but an unknown id closes everything, and then the
    // fresh tab has to be the active one.
    if (next.tabs.empty()) {
      next.tabs.push_back(WorkspaceTab::single(newId(), TabRoute::newTab()));
      next.activeTabId = next.tabs.front().id();
    } else if (activate) {
      next.activeTabId = activate;
    } else if (!hasActive || ids.count(*s().activeTabId)) {
      // The right neighbour takes over. With A, B, C, D and C active, closing A and C gives 2 - 1
      // = 1 in B, D, which is D. Closing an active last tab is clamped to the new last one.
      const std::ptrdiff_t at = hasActive ? std::ptrdiff_t(activeIndex - closingBeforeActive) : 0;
      next.activeTabId = next.tabs[std::size_t(std::clamp<std::ptrdiff_t>(at, 0, std::ptrdiff_t(next.tabs.size()) - 1))].id();
    }
    c.emitAndSave(std::move(next));
  }

  // Focuses `paneIndex` of `tab` (none: keeps its active pane), replacing
  // that pane's current entry when given, clearing the preview with keep.
  void focus(const WorkspaceTab& tab, std::optional<std::size_t> paneIndex, bool keep,
             const std::optional<TabRoute>& replacement) {
    const std::size_t index = paneIndex.value_or(tab.activePaneIndex());
    const TabPane& pane = tab.panes()[index];
    WorkspaceTab::Changes changes;
    changes.activePaneId = pane.id;
    if (replacement) changes.history = pane.history.replaceCurrent(*replacement);
    if (keep) changes.preview = false;
    const WorkspaceTab copy = tab.copyWith(std::move(changes));
    // An equal copy leaves only the activation to do. Otherwise the pane change and the activation
    // go out as one state, so listeners hear a single step.
    if (copy == tab) return activateTab(tab.id());
    TabsState next = s();
    putTab(next, copy);
    next.activeTabId = tab.id();
    c.emitAndSave(std::move(next));
  }

  void focusShowing(const WorkspaceTab& tab, std::size_t paneIndex, const TabRoute& opened, bool keep) {
    focus(tab, paneIndex, keep, replacementFor(opened, tab.panes()[paneIndex].history.current()));
  }

  void pushOnActivePane(const WorkspaceTab& tab, const TabRoute& route, std::optional<bool> preview) {
    WorkspaceTab::Changes changes;
    changes.history = tab.activeHistory().push(route);
    changes.preview = preview;
    replaceTab(tab.copyWith(std::move(changes)));
  }

  // Steps over entries whose place another pane of the tab shows. With B in the other pane and A,
  // B, C here at C, going back lands on A. The step must return an equal history at its end, since
  // that is what stops the loop.
  template <typename Step>
  void stepHistory(Step step) {
    const WorkspaceTab* tab = s().activeTab();
    if (!tab) return;
    std::vector<TabRoute> otherPlaces;
    for (std::size_t i = 0; i < tab->panes().size(); ++i) {
      if (i != tab->activePaneIndex()) otherPlaces.push_back(tab->panes()[i].history.current().normalized());
    }
    const auto shownElsewhere = [&](const TabHistory& history) {
      return std::find(otherPlaces.begin(), otherPlaces.end(), history.current().normalized()) != otherPlaces.end();
    };
    const TabHistory start = tab->activeHistory();
    TabHistory result = step(start);
    while (result != start && shownElsewhere(result)) {
      const TabHistory further = step(result);
      // The end was reached with only places shown elsewhere on the way, so the pane stays where
      // it started.
      if (further == result) {
        result = start;
        break;
      }
      result = further;
    }
    if (result == start) return;
    WorkspaceTab::Changes changes;
    changes.history = std::move(result);
    replaceTab(tab->copyWith(std::move(changes)));
  }

  // Event handlers.

  void operator()(const LoadTabs&) {
    // The load may finish after the controller is gone: the coroutine takes
    // its inputs as values and checks the controller is still alive.
    const auto load = [](LifetimeToken alive, TabsController* controller, TabsPrefs* prefs) -> QCoro::Task<void> {
      const TabsSnapshot snapshot = co_await prefs->load();
      if (!alive) co_return;
      controller->applyLoaded(snapshot);
    };
    // Captures would live in the lambda object, which ends with this handler; parameters are kept
    // in the coroutine's own frame.
    startDetached(load(c.scope_.token(), &c, &c.prefs_), kArea);
  }

  // The first rule that matches returns, so their order decides: a list or map already in front of
  // some tab, an explicit new tab, in place, a new list or map, a split tab, a place already
  // shown, and last the preview tab.
  void operator()(const OpenRoute& e) {
    const TabRoute& r = e.route;
    const TabRoute normalized = r.normalized();
    // This runs before the `newTab` test, so even a background open goes to the tab that already
    // shows the list. The full routes are compared, so one that differs in any detail is not a
    // match.
    if (r.isList()) {
      for (const auto& tab : s().tabs) {
        if (tab.currentRoute() == r) return focus(tab, std::nullopt, e.keep, std::nullopt);
      }
    }
    if (r.kind() == TabRouteKind::map) {
      for (const auto& tab : s().tabs) {
        if (tab.currentRoute().normalized() == normalized) {
          // Unlike replacementFor, a plain map also replaces a more detailed one, since any
          // difference is enough.
          return focus(tab, std::nullopt, e.keep, tab.currentRoute() == r ? std::nullopt : std::optional(r));
        }
      }
    }
    const WorkspaceTab* active = s().activeTab();
    if (e.newTab || !active) {
      // Without an active tab the new one is activated even for a background open, so that some
      // tab is in front.
      return insertRoute(r, {.afterActive = active != nullptr, .preview = false, .activate = e.activate || !active});
    }
    if (e.inPlace) return pushOnActivePane(*active, r, e.keep ? std::optional(false) : std::nullopt);
    const bool activeShowsNewTab = active->currentRoute().kind() == TabRouteKind::newTab;
    // Lists and maps fill an active empty tab or get a normal tab of their own; they do not look
    // for the preview tab.
    if (r.isList() || r.kind() == TabRouteKind::map) {
      if (activeShowsNewTab) return pushOnActivePane(*active, r, std::nullopt);
      return insertRoute(r, {.afterActive = true, .preview = false, .activate = true});
    }
    // A split looks only at its own panes: a place shown there is focused, and anything else is
    // pushed on the focused pane even if another tab shows it.
    if (r.isPageOrCollection() && active->panes().size() >= 2) {
      if (const auto pane = active->paneShowing(normalized)) return focusShowing(*active, *pane, r, false);
      return pushOnActivePane(*active, r, std::nullopt);
    }
    // The active tab is asked first, so a place open in two tabs does not pull the user away from
    // the one in front.
    if (const auto pane = active->paneShowing(normalized)) return focusShowing(*active, *pane, r, e.keep);
    for (const auto& tab : s().tabs) {
      if (tab.id() == active->id()) continue;
      if (const auto pane = tab.paneShowing(normalized)) return focusShowing(tab, *pane, r, e.keep);
    }
    // An empty or preview tab in front is reused before a preview tab elsewhere. The route is
    // pushed on its history, so going back returns to what was previewed before.
    const WorkspaceTab* reuse = active->preview() || activeShowsNewTab ? active : s().previewTab();
    if (!reuse) return insertRoute(r, {.afterActive = true, .preview = !e.keep, .activate = true});
    TabsState next = s();
    WorkspaceTab::Changes changes;
    changes.history = reuse->activeHistory().push(r);
    changes.preview = !e.keep;
    const WorkspaceTab reused = reuse->copyWith(std::move(changes));
    // Keeps a single preview. With P the preview and an empty N active, opening a page in N makes
    // N the preview and P a normal tab.
    for (auto& tab : next.tabs) {
      if (tab.id() == reused.id()) {
        tab = reused;
      } else if (tab.preview()) {
        tab = tab.copyWith({.preview = false});
      }
    }
    next.activeTabId = reused.id();
    c.emitAndSave(std::move(next));
  }

  void operator()(const OpenInSplit& e) {
    const TabRoute& r = e.route;
    const WorkspaceTab* active = s().activeTab();
    if (!active || !r.isPageOrCollection()) {
      return insertRoute(r, {.afterActive = active != nullptr, .preview = false, .activate = true});
    }
    // Matched by uid, so one page or collection gets one pane. The entry there is left unchanged
    // even when the opened route carries more detail.
    for (std::size_t i = 0; i < active->panes().size(); ++i) {
      if (active->panes()[i].history.current().uid() == r.uid()) return focus(*active, i, false, std::nullopt);
    }
    const TabRoute& shown = active->currentRoute();
    if (shown.kind() == TabRouteKind::newTab) return pushOnActivePane(*active, r, false);
    if (!shown.isPageOrCollection()) return insertRoute(r, {.afterActive = true, .preview = false, .activate = true});
    std::vector<TabPane> panes = active->panes();
    const std::size_t at = active->activePaneIndex();
    // The current entry is a page or collection by now, so after pruning the history holds nothing
    // else.
    if (panes.size() == 1) panes[0].history = panes[0].history.pruneForSplit();
    TabPane added{newId(), TabHistory::start(r)};
    // The id is copied first because `added` is moved into the list.
    const std::string addedId = added.id;
    panes.insert(panes.begin() + std::ptrdiff_t(at) + 1, std::move(added));
    // The weights are reset explicitly: the old ones are one short of the new pane count, and none
    // means equal widths.
    replaceTab(active->copyWith({.panes = std::move(panes),
                                 .activePaneId = addedId,
                                 .weights = std::optional<std::vector<double>>(),
                                 .preview = false}));
  }

  void operator()(const NewTab&) { insertRoute(TabRoute::newTab(), {.afterActive = false, .preview = false, .activate = true}); }

  void operator()(const CloseTab& e) {
    const auto id = e.tabId ? e.tabId : s().activeTabId;
    if (id) closeTabs({*id});
  }

  void operator()(const CloseOtherTabs& e) {
    std::set<std::string> ids;
    for (const auto& tab : s().tabs) {
      if (tab.id() != e.tabId) ids.insert(tab.id());
    }
    closeTabs(ids, e.tabId);
  }

  void operator()(const CloseTabsToRight& e) {
    const auto index = s().tabIndex(e.tabId);
    if (!index) return;
    std::set<std::string> ids;
    for (std::size_t i = *index + 1; i < s().tabs.size(); ++i) ids.insert(s().tabs[i].id());
    // If the active tab stays, it keeps the front; the named tab is activated only when the active
    // one is among those closing.
    const bool activeCloses = s().activeTabId && ids.count(*s().activeTabId);
    closeTabs(ids, activeCloses ? std::optional(e.tabId) : std::nullopt);
  }

  void operator()(const ReopenClosedTab&) {
    if (s().closed.empty()) return;
    // Copied before the entry is popped. The entry leaves the closed list in the same state in
    // which its tab appears, under a new id.
    const ClosedTab reopened = s().closed.back();
    TabsState without = s();
    without.closed.pop_back();
    c.emitAndSave(reopened.split ? insertTab(std::move(without), nullptr, &*reopened.split, {})
                                 : insertTab(std::move(without), &reopened.route, nullptr, {}));
  }

  void operator()(const ActivateTab& e) { activateTab(e.tabId); }

  void operator()(const ActivateTabAt& e) {
    if (s().tabs.empty()) return;
    const int position = e.last ? int(s().tabs.size()) - 1 : e.index;
    if (position < 0 || position >= int(s().tabs.size())) return;
    activateTab(s().tabs[std::size_t(position)].id());
  }

  void operator()(const CycleTab& e) {
    const int count = int(s().tabs.size());
    if (count < 2) return;
    const auto active = s().activeTabId ? s().tabIndex(*s().activeTabId) : std::nullopt;
    const int start = active ? int(*active) : 0;
    // The second modulo handles a negative remainder: with 3 tabs, start 0 and delta -1, -1 + 3
    // gives 2, the last tab.
    const int target = ((start + e.delta) % count + count) % count;
    activateTab(s().tabs[std::size_t(target)].id());
  }

  void operator()(const MoveTab& e) {
    const int count = int(s().tabs.size());
    if (e.from == e.to || e.from < 0 || e.from >= count) return;
    TabsState next = s();
    WorkspaceTab moved = next.tabs[std::size_t(e.from)];
    next.tabs.erase(next.tabs.begin() + e.from);
    // `to` is the final position: moving A from 0 to 2 in A, B, C, D gives B, C, A, D. The upper
    // bound, count - 1, is the size after the erase, so it still allows inserting at the end.
    next.tabs.insert(next.tabs.begin() + std::clamp(e.to, 0, count - 1), std::move(moved));
    c.emitAndSave(std::move(next));
  }

  void operator()(const KeepTab& e) {
    const WorkspaceTab* tab = s().tabWithId(e.tabId);
    if (tab && tab->preview()) replaceTab(tab->copyWith({.preview = false}));
  }

  void operator()(const FocusPane& e) {
    const WorkspaceTab* tab = s().activeTab();
    if (!tab || tab->activePaneId() == e.paneId || !tab->paneIndex(e.paneId)) return;
    replaceTab(tab->copyWith({.activePaneId = e.paneId}));
  }

  // ClosePane, SetPaneWeights and MovePane go through this test, so closing panes cannot leave a
  // tab with none.
  const WorkspaceTab* splitActiveTab() const {
    const WorkspaceTab* tab = s().activeTab();
    return tab && tab->panes().size() >= 2 ? tab : nullptr;
  }

  void operator()(const ClosePane& e) {
    const WorkspaceTab* tab = splitActiveTab();
    const auto index = tab ? tab->paneIndex(e.paneId) : std::nullopt;
    if (!index) return;
    std::vector<TabPane> panes = tab->panes();
    panes.erase(panes.begin() + std::ptrdiff_t(*index));
    std::optional<std::vector<double>> weights;
    // The closed pane's weight goes with it: 1, 2, 1 without the middle becomes 1, 1. A single
    // remaining pane has no weights.
    if (panes.size() > 1 && tab->weights()) {
      weights = tab->weights();
      weights->erase(weights->begin() + std::ptrdiff_t(*index));
    }
    std::string activeId = tab->activePaneId();
    // Focus passes to the pane that moved into the gap, or to the new last one when the rightmost
    // closed. This is read before `panes` is moved away.
    if (tab->activePane().id == e.paneId) activeId = panes[std::min(*index, panes.size() - 1)].id;
    replaceTab(tab->copyWith({.panes = std::move(panes), .activePaneId = activeId, .weights = std::move(weights)}));
  }

  void operator()(const SetPaneWeights& e) {
    const WorkspaceTab* tab = splitActiveTab();
    if (!tab || e.weights.size() != tab->panes().size()) return;
    replaceTab(tab->copyWith({.weights = std::optional(e.weights)}));
  }

  void operator()(const MovePane& e) {
    const WorkspaceTab* tab = splitActiveTab();
    if (!tab) return;
    const int count = int(tab->panes().size());
    if (e.from == e.to || e.from < 0 || e.from >= count) return;
    const int target = std::clamp(e.to, 0, count - 1);
    // Taken by value and applied to panes and weights alike, so each weight follows its pane.
    const auto move = [&](auto list) {
      auto item = list[std::size_t(e.from)];
      list.erase(list.begin() + e.from);
      list.insert(list.begin() + target, std::move(item));
      return list;
    };
    WorkspaceTab::Changes changes;
    changes.panes = move(tab->panes());
    // The same pane stays focused, wherever it moves.
    changes.activePaneId = tab->activePane().id;
    if (tab->weights() && int(tab->weights()->size()) == count) changes.weights = std::optional(move(*tab->weights()));
    replaceTab(tab->copyWith(std::move(changes)));
  }

  void operator()(const HistoryBack&) {
    stepHistory([](const TabHistory& history) { return history.back(); });
  }
  void operator()(const HistoryForward&) {
    stepHistory([](const TabHistory& history) { return history.forward(); });
  }

  // Publishes directly, because a record changes neither the saved arrangement nor which pages are
  // shown. It also keeps a delivery made inside syncPageWatches from starting that function again.
  void operator()(const PageRecordChanged& e) {
    TabsState next = s();
    next.pages[e.uid] = e.record;
    c.publish(std::move(next));
  }
};

TabsController::TabsController(TabsPrefs& prefs, PageRecords& pages, QObject* parent)
    : QObject(parent), prefs_(prefs), pages_(pages) {}

// Defined here because destroying the watches needs the complete PageRecordWatch type.
TabsController::~TabsController() = default;

bool TabsController::saving() const { return prefs_.saving(); }

void TabsController::send(const TabsEvent& event) { std::visit(Handler{*this}, event); }

void TabsController::publish(TabsState next) {
  setState(std::move(next));
}

// An equal state stops here, which keeps events without effect silent. The later steps read
// state(), since `next` has been moved away, so they also see a change a listener made meanwhile.
void TabsController::emitAndSave(TabsState next) {
  if (next == state()) return;
  publish(std::move(next));
  syncPageWatches();
  prefs_.save(TabsSnapshot::of(state()));
}

// Gathers the uids of the current entries only, not of whole histories. The set gives one watch
// per uid even if several panes show it, and a uid that stays shown keeps its running watch.
void TabsController::syncPageWatches() {
  std::set<std::string> shown;
  for (const auto& tab : state().tabs) {
    for (const auto& pane : tab.panes()) {
      if (auto uid = pane.history.current().watchedUid()) shown.insert(std::move(*uid));
    }
  }
  for (auto it = watches_.begin(); it != watches_.end();) {
    it = shown.count(it->first) ? std::next(it) : watches_.erase(it);
  }
  for (const auto& uid : shown) {
    if (watches_.count(uid)) continue;
    // Reserve the slot first: a watch may deliver before it is returned.
    auto& slot = watches_[uid];
    slot = pages_.watch(
        uid,
        scope_.bind([this, uid](std::optional<Page> record) {
          // `uid` is captured by copy, because the set it comes from ends with this call while
          // deliveries go on.
          send(TabsEvents::PageRecordChanged{uid, std::move(record)});
        }),
        [](std::exception_ptr error) { DiagnosticLog::record(kArea, error); });
  }
}

void TabsController::applyLoaded(const TabsSnapshot& snapshot) {
  RestoredTabs restored = RestoredTabs::from(snapshot);
  TabsState next = state();
  // Set together with the restored tabs, so no listener sees `loaded` with the old ones.
  // emitAndSave then starts the watches and writes the restored arrangement back.
  next.loaded = true;
  next.tabs = std::move(restored.tabs);
  next.activeTabId = std::move(restored.activeTabId);
  next.closed = std::move(restored.closed);
  emitAndSave(std::move(next));
}

}  // namespace vellumo
