// The full-pane page lists: the trash and archive panes and the recently
// opened pages. Each shows its list holder's state in a GroupListScreen
// with the pane's toolbar in its header, and runs the rows' buttons and
// menus through the page actions; deleting for good asks first
// (TrashActions).
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "pages/group_age.h"
#include "pages/menu/page_menu.h"
#include "pages/ui/group_list_screen.h"
#include "pages/root_lists.h"
#include "platform/subscription.h"
#include "ui_services/ui/pane_toolbar.h"
#include "store/pages/page_title.h"

namespace vellumo {

class Clock;
class GroupListScreen;
class PageActions;
class TrashActions;

struct RootListTexts {
  GroupListLook trash;    // "Trash", "The Trash is empty.", …
  GroupListLook archive;  // "Archived", "No archived pages.", …
  GroupAgeTexts ages;
  PageTitleTexts titles;
  QString emptyTrash, restore, open, deleteForever, unarchive, moveToTrash;
};

// What both panes need; borrowed, all must outlive the pane.
struct RootListContext {
  PageActions& actions;
  const Clock& clock;
  const RootListTexts& texts;
  std::function<void(const Page&)> openPage;
};

class TrashScreen final : public PaneContent {
 public:
  // Borrows `trash`, which must outlive the pane and every deletion it
  // started.
  TrashScreen(TrashListHolder& holder, TrashActions& trash, RootListContext context, QWidget* parent = nullptr);
  // Shares `trash`, which lives on until the last deletion the pane started
  // has ended (a question may outlast the pane).
  TrashScreen(TrashListHolder& holder, std::shared_ptr<TrashActions> trash, RootListContext context,
              QWidget* parent = nullptr);

  void setToolbar(const PaneToolbar& toolbar) override;
  GroupListScreen* list() const { return list_; }

 private:
  void show(const RootListState<TrashGroup>& state);

  std::shared_ptr<TrashActions> trash_;
  RootListContext context_;
  GroupListScreen* list_;
  QWidget* emptyButton_;
  Subscription subscription_;
};

class ArchiveScreen final : public PaneContent {
 public:
  ArchiveScreen(ArchiveListHolder& holder, RootListContext context, QWidget* parent = nullptr);

  void setToolbar(const PaneToolbar& toolbar) override;
  GroupListScreen* list() const { return list_; }

 private:
  void show(const RootListState<ArchiveGroup>& state);

  RootListContext context_;
  GroupListScreen* list_;
  Subscription subscription_;
};

struct RecentListTexts {
  GroupListLook look;  // "Recent pages", "No pages opened yet.", …
  PageTitleTexts titles;
  // How long ago `time` was at `now` ("5 min ago", "yesterday", …).
  std::function<QString(Page::Time now, Page::Time time)> openedAgo;
  PageMenuTexts menu;
};

// What the recent pages need besides the list context; borrowed, all must
// outlive the pane.
struct RecentListContext {
  PageActions& actions;
  const Clock& clock;
  const RecentListTexts& texts;
  const PageMenuHooks& menuHooks;
  std::function<void(const Page&)> openPage;  // no flags: in the current pane
};

class RecentPagesView final : public PaneContent {
 public:
  RecentPagesView(RecentListHolder& holder, RecentListContext context, QWidget* parent = nullptr);

  void setToolbar(const PaneToolbar& toolbar) override;
  GroupListScreen* list() const { return list_; }

 private:
  void show(const RootListState<RecentPage>& state);

  RecentListContext context_;
  GroupListScreen* list_;
  Subscription subscription_;
};

}  // namespace vellumo
