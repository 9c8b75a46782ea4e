#include "store/pages/rename_page.h"

#include "store/pages/page_labels.h"
#include "store/write/page_op_exception.h"
#include "store/pages/page_repository.h"
#include "store/pages/page_title.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<Page> RenamePage::call(std::string title, std::string pageUid) {
  // The repository is borrowed from the container, which keeps it for as
  // long as the database runs jobs; the closure holds it, never this object.
  const PageRepository* pages = &pages_;
  return unitOfWork_.runLabelled(page_labels::kPages, [pages, title = std::move(title),
                                                       pageUid = std::move(pageUid)](SqlSession& session) {
    const std::optional<Page> page = pages->byUid(session, pageUid);
    if (!page) throw PageOpException(PageOpException::kMissing);
    return pages->save(session, page->copyWith({.title = PageTitle::normalize(title)}));
  });
}

}  // namespace vellumo
