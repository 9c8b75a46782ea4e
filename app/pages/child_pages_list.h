// ChildPagesList: a live list of a page's sub-pages for other panes (the
// inspector shows it). The builder hears an empty list at once, then every
// new result: sub-pages that are neither trashed, archived, entries nor
// templates, by sort key, then uid. Dropping the list ends the watch.
#pragma once

#include <QtCore/QString>

#include <functional>
#include <string>
#include <vector>

#include "store/engine/watched_query.h"
#include "store/pages/page.h"

namespace vellumo {

class AppDatabase;

class ChildPagesList {
 public:
  using Builder = std::function<void(const std::vector<Page>&)>;

  // Borrows `database`, which must outlive the list.
  ChildPagesList(AppDatabase& database, std::string pageUid, Builder builder);
  ChildPagesList(const ChildPagesList&) = delete;
  ChildPagesList& operator=(const ChildPagesList&) = delete;

  // "inspector-subpages-" + the page's uid.
  QString viewKey() const;
  const std::vector<Page>& children() const { return children_; }

 private:
  std::string pageUid_;
  Builder builder_;
  std::vector<Page> children_;
  WatchSubscription watch_;
};

}  // namespace vellumo
