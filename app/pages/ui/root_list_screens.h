// The trash and archive panes: each shows its list holder's state in a
// GroupListScreen and runs the rows' buttons and menus through the page
// actions; deleting for good asks first (TrashActions).
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "pages/group_age.h"
#include "pages/ui/group_list_screen.h"
#include "pages/root_lists.h"
#include "platform/subscription.h"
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

class TrashScreen final : public QWidget {
 public:
  TrashScreen(TrashListHolder& holder, TrashActions& trash, RootListContext context, QWidget* parent = nullptr);

 private:
  void show(const RootListState<TrashGroup>& state);

  TrashActions& trash_;
  RootListContext context_;
  GroupListScreen* list_;
  QWidget* emptyButton_;
  Subscription subscription_;
};

class ArchiveScreen final : public QWidget {
 public:
  ArchiveScreen(ArchiveListHolder& holder, RootListContext context, QWidget* parent = nullptr);

 private:
  void show(const RootListState<ArchiveGroup>& state);

  RootListContext context_;
  GroupListScreen* list_;
  Subscription subscription_;
};

}  // namespace vellumo
