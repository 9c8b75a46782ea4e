/*
 * Loads the page, checks it and saves a copy with the new width, all inside one unit of work, so
 * the checks hold for the row that is saved.
 */
#include "store/pages/set_full_width.h"

#include "store/pages/page_labels.h"
#include "store/write/page_op_exception.h"
#include "store/pages/page_repository.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<Page> SetFullWidth::call(bool fullWidth, std::string pageUid) {
  return unitOfWork_.runLabelled(page_labels::kPages, [this, fullWidth, pageUid = std::move(pageUid)](SqlSession& session) {
    const std::optional<Page> page = pages_.byUid(session, pageUid);
    if (!page) throw PageOpException(PageOpException::kMissing);
    // Tested before the comparison, so a collection is refused even for its stored value.
    if (page->isCollection()) throw PageOpException(PageOpException::kCollection);
    if (page->fullWidth == fullWidth) return *page;
    return pages_.save(session, page->copyWith({.fullWidth = fullWidth}));
  });
}

}  // namespace vellumo
