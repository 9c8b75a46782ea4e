/*
 * Reads the page and saves it with the changes inside one unit of work, so they are applied to the
 * row as stored at that moment, not to a copy the caller read earlier.
 */
#include "store/pages/page_updater.h"

#include "store/pages/page_labels.h"
#include "store/pages/page_repository.h"
#include "store/write/page_op_exception.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<Page> PageUpdater::call(std::string pageUid, Page::Changes changes) {
  return unitOfWork_.runLabelled(
      page_labels::kPages, [this, pageUid = std::move(pageUid), changes = std::move(changes)](SqlSession& session) {
        const std::optional<Page> page = pages_.byUid(session, pageUid);
        if (!page) throw PageOpException(PageOpException::kMissing);
        return pages_.save(session, page->copyWith(changes));
      });
}

}  // namespace vellumo
