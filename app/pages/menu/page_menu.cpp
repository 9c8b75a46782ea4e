/*
 * Assembles a page's menu from top to bottom as a flat list of entries and dividers, chosen by
 * where the menu was opened and what the page is: collection, entry, template, trashed or
 * archived. The closures hold their own copies of the page and hooks, so they still work after the
 * request is gone. The actions object is held by plain pointer and must outlive the menu's
 * entries. Checked and enabled states are worked out once, at build time, so a later change shows
 * only in a newly built menu.
 */
#include "pages/menu/page_menu.h"

#include <algorithm>

#include "pages/page_actions.h"
#include "platform/detached_task.h"

namespace vellumo {
namespace {

using kits::FwIcons;
using kits::TyMenuDivider;
using kits::TyMenuEntry;
using kits::TyMenuItem;
using kits::TyShortcut;

constexpr const char* kArea = "pages";

// Runs a page action from a menu entry: the action handles its own failures
// and outlives the closed menu.
template <typename T>
QCoro::Task<void> finish(QCoro::Task<T> task) {
  // The result is dropped here, which lets tasks of different result types start through one void
  // coroutine.
  co_await std::move(task);
}
template <typename T>
void runAction(QCoro::Task<T> task) {
  startDetached(finish(std::move(task)), kArea);
}

TyMenuItem item(const QString& label, FwIcons icon, std::function<void()> run) {
  return TyMenuItem{.label = label, .onSelected = std::move(run), .icon = icon};
}

}  // namespace

std::vector<TyMenuEntry> PageMenu::buildItems(PageActions& actions, const PageMenuHooks& hooks,
                                              const PageMenuTexts& texts, const PageMenuRequest& request) {
  const Page& page = request.page;
  const QPointer<QObject> view = request.view;
  const bool header = request.origin == PageMenuOrigin::header;
  // A page that belongs to a collection is an entry: it gets no Move to, and unless it is a
  // template it can be saved as one.
  const bool entry = page.collectionUid.has_value();
  PageActions* a = &actions;
  std::vector<TyMenuEntry> out;
  // Only the header's menu carries shortcuts; elsewhere the entry is returned as it came.
  const auto withShortcut = [header](TyMenuItem menuItem, TyShortcut shortcut) {
    if (header) menuItem.shortcut = shortcut;
    return menuItem;
  };

  if (!header) {
    // Captured by value below, this reference becomes a copy of the navigator, so the closures do
    // not depend on `hooks`.
    const auto& nav = hooks.navigation;
    out.push_back(item(texts.open, FwIcons::pageLink, [nav, page] {
      if (nav && nav->open) nav->open(page);
    }));
    out.push_back(item(texts.openInNewTab, FwIcons::openExternal, [nav, page] {
      if (nav && nav->openInNewTab) nav->openInNewTab(page);
    }));
    // Starts without a handler and gets one only when the hook is set and nothing blocks it.
    // Without a navigator it is disabled with no reason given; with noRoom it is disabled and
    // gives texts.noRoomBeside.
    TyMenuItem beside = item(texts.openToTheSide, FwIcons::sideBySide, nullptr);
    const std::optional<OpenBesideBlock> block =
        nav && nav->besideBlock ? nav->besideBlock(page) : std::optional<OpenBesideBlock>();
    if (nav && nav->openBeside && !block) {
      beside.onSelected = [open = nav->openBeside, page] { open(page); };
    } else {
      beside.enabled = false;
      if (block) beside.disabledReason = *block == OpenBesideBlock::noRoom ? texts.noRoomBeside : texts.onlyBesidePage;
    }
    out.push_back(std::move(beside));
    out.push_back(TyMenuDivider{});
  }

  if (!page.isCollection()) {
    // Here the extra entries share a group with New subpage, so they need no divider of their own.
    out.insert(out.end(), request.extraEntries.begin(), request.extraEntries.end());
    out.push_back(withShortcut(item(texts.newSubpage, FwIcons::subpage,
                                    [a, view, page] { runAction(a->newSubpage(view, page)); }),
                               TyShortcut::primary(Qt::Key_N, false, true)));
    out.push_back(TyMenuDivider{});
  } else {
    if (!header && !page.isTrashed()) {
      out.push_back(item(texts.newEntry, FwIcons::plus, [newEntry = hooks.newEntry, page] {
        if (newEntry) newEntry(page);
      }));
      out.push_back(TyMenuDivider{});
    }
    // The check keeps an empty set of extras from adding a divider with no group above it.
    if (!request.extraEntries.empty()) {
      out.insert(out.end(), request.extraEntries.begin(), request.extraEntries.end());
      out.push_back(TyMenuDivider{});
    }
  }

  out.push_back(withShortcut(item(page.favoriteKey ? texts.unpin : texts.pin, FwIcons::pin,
                                  [a, view, page] { runAction(a->togglePin(view, page)); }),
                             TyShortcut::primary(Qt::Key_P, true)));
  if (!entry) {
    out.push_back(item(texts.moveTo, FwIcons::move, [moveTo = hooks.moveTo, page] {
      if (moveTo) moveTo(page);
    }));
  }
  out.push_back(item(texts.duplicate, FwIcons::copy, [a, view, page] { runAction(a->duplicate(view, page)); }));
  out.push_back(withShortcut(item(texts.copyLink, FwIcons::link, [a, view, page] { a->copyLink(view, page); }),
                             TyShortcut::primary(Qt::Key_C, true)));
  if (entry && !page.isTemplate) {
    out.push_back(item(texts.saveAsTemplate, FwIcons::template_,
                       [a, view, page] { runAction(a->saveAsTemplate(view, page)); }));
  }

  if (header) {
    TyMenuItem info = item(texts.info, FwIcons::info, nullptr);
    if (hooks.info) info.onSelected = [show = hooks.info, page] { show(page); };
    out.push_back(std::move(info));
    if (!page.isTrashed()) {
      out.push_back(item(texts.openInMap, FwIcons::graph, [nav = hooks.navigation, page] {
        if (nav && nav->openInMap) nav->openInMap(page);
      }));
    }
    if (!page.isCollection()) {
      TyMenuItem width = item(texts.fullWidth, FwIcons::horizontalResize,
                              [a, view, page] { runAction(a->toggleFullWidth(view, page)); });
      width.checked = page.fullWidth;
      out.push_back(std::move(width));
      TyMenuItem contents = item(texts.tableOfContents, FwIcons::list, [toggle = hooks.toggleContents, page] {
        if (toggle) toggle(page.uid);
      });
      // An unset hook counts as contents not shown.
      contents.checked = hooks.showsContents && hooks.showsContents(page.uid);
      out.push_back(std::move(contents));
    }
  }

  out.push_back(TyMenuDivider{});
  if (page.isArchived()) {
    out.push_back(item(texts.unarchive, FwIcons::archiveExtract, [a, view, page] { runAction(a->unarchive(view, page)); }));
  } else {
    out.push_back(item(texts.archive, FwIcons::archive, [a, view, page] { runAction(a->archive(view, page)); }));
  }
  out.push_back(item(texts.moveToTrash, FwIcons::trashCan, [a, view, page] { runAction(a->moveToTrash(view, page)); }));

  // Moving needs an order to move in, so only tree and pinned rows offer it, and the page must
  // stand among the siblings with at least one other. For siblings a, b, c and page a, Up is
  // disabled and Down moves by +1.
  const bool ordered = request.origin == PageMenuOrigin::tree || request.origin == PageMenuOrigin::pinned;
  const auto at = std::find(request.siblings.begin(), request.siblings.end(), page.uid);
  if (ordered && at != request.siblings.end() && request.siblings.size() > 1) {
    const bool pinned = request.origin == PageMenuOrigin::pinned;
    // Copies the sibling list, since the request may be gone by the time the entry is chosen.
    const auto move = [a, view, page, pinned, siblings = request.siblings](int offset) {
      if (pinned) {
        runAction(a->movePinned(view, page, siblings, offset));
      } else {
        runAction(a->moveAmongSiblings(view, page, siblings, offset));
      }
    };
    TyMenuItem up = item(texts.moveUp, FwIcons::arrowUp, [move] { move(-1); });
    up.enabled = at != request.siblings.begin();
    TyMenuItem down = item(texts.moveDown, FwIcons::arrowDown, [move] { move(+1); });
    down.enabled = at + 1 != request.siblings.end();
    out.push_back(TyMenuDivider{});
    out.push_back(std::move(up));
    out.push_back(std::move(down));
  }
  return out;
}

}  // namespace vellumo
