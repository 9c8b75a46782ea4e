/*
 * Writes a page's cover in a unit of work, either as a reference to a newly inserted attachment
 * row or as a given value. Both paths load the page in the session that saves it, so the change is
 * applied to the stored page and not to a copy the caller holds.
 */
#include "store/pages/page_cover_write.h"

#include "store/pages/page_labels.h"
#include "store/pages/page_repository.h"
#include "store/write/page_op_exception.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<Page> PageCoverWrite::attach(Attachment attachment) {
  return unitOfWork_.runLabelled(kAttachmentsLabel, [this, attachment = std::move(attachment)](SqlSession& session) {
    const std::optional<Page> page = pages_.byUid(session, attachment.pageUid);
    if (!page) throw PageOpException(PageOpException::kMissing);
    // The row is inserted before the page that names it is saved; an attachment uid of 7f gives
    // the cover att:7f.
    AttachmentStore(context_).insert(session, attachment);
    return pages_.save(session, page->copyWith({.cover = std::optional<std::string>("att:" + attachment.uid)}));
  });
}

QCoro::Task<Page> PageCoverWrite::setValue(std::string pageUid, std::optional<std::string> cover) {
  return unitOfWork_.runLabelled(page_labels::kPages,
                                 [this, pageUid = std::move(pageUid), cover = std::move(cover)](SqlSession& session) {
                                   const std::optional<Page> page = pages_.byUid(session, pageUid);
                                   if (!page) throw PageOpException(PageOpException::kMissing);
                                   // Comparing the optionals covers none as well: removing a cover
                                   // that is already absent ends here.
                                   if (page->cover == cover) return *page;
                                   return pages_.save(session, page->copyWith({.cover = cover}));
                                 });
}

}  // namespace vellumo
