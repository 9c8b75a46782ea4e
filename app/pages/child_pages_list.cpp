/*
 * Hands the builder an empty list, then each watched result after storing it in children_.
 */
#include "pages/child_pages_list.h"

#include "store/pages/page_list_queries.h"

namespace vellumo {

ChildPagesList::ChildPagesList(AppDatabase& database, std::string pageUid, Builder builder)
    : pageUid_(std::move(pageUid)), builder_(std::move(builder)) {
  if (builder_) builder_(children_);
  // The callback captures this, so the object must stay in place. watch_ is the last member and is
  // destroyed first, before the members the callback uses.
  watch_ = SidebarQueries::watchChildren(database, pageUid_, [this](std::vector<Page> pages) {
    children_ = std::move(pages);
    if (builder_) builder_(children_);
  });
}

QString ChildPagesList::viewKey() const { return "inspector-subpages-" + QString::fromStdString(pageUid_); }

}  // namespace vellumo
