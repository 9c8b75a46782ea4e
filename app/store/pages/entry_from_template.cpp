/*
 * Makes entries from templates and templates from entries, both through the page duplicator. Each
 * direction checks its source page first, then describes the copy in a DuplicateRequest. The two
 * requests differ in title, template flag and the handling of relative dates.
 */
#include "store/pages/entry_from_template.h"

#include "platform/clock.h"
#include "store/pages/page_duplicator.h"
#include "store/pages/page_labels.h"
#include "store/write/page_op_exception.h"
#include "store/pages/page_repository.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<Page> EntryFromTemplate::call(std::string templateUid) {
  return unitOfWork_.runLabelled(page_labels::kCollections, [this, templateUid = std::move(templateUid)](
                                                                SqlSession& session) {
    return write(session, templateUid);
  });
}

Page EntryFromTemplate::write(SqlSession& session, const std::string& templateUid) const {
  // Nested, so that write can run inside a unit of work already open on the session, such as the
  // one call starts.
  return UnitOfWork::nested(session, [&](SqlSession& s) {
    const std::optional<Page> source = pages_.byUid(s, templateUid);
    if (!source || !source->isTemplate || source->isTrashed()) throw PageOpException(PageOpException::kMissing);
    // A template without a collectionUid ends in the same failure as one whose collection is gone.
    const std::optional<Page> collection =
        source->collectionUid ? pages_.byUid(s, *source->collectionUid) : std::nullopt;
    if (!collection || collection->isTrashed()) throw PageOpException(PageOpException::kCollectionMissing);
    DuplicateRequest request{
        .pageUid = templateUid,
        .title = [](const std::string& title, bool isSource) { return isSource ? std::string() : title; },
        .templateFlag = false,
        .atEnd = true,
        .fixRelativeDatesAt = pages_.clock().now()};
    return duplicator_.duplicate(s, request);
  });
}

QCoro::Task<Page> EntryFromTemplate::saveAsTemplate(std::string entryUid) {
  return unitOfWork_.runLabelled(page_labels::kCollections, [this, entryUid = std::move(entryUid)](
                                                                SqlSession& session) {
    const std::optional<Page> entry = pages_.byUid(session, entryUid);
    if (!entry || !entry->isEntry() || entry->isTrashed() || entry->isTemplate) {
      throw PageOpException(PageOpException::kMissing);
    }
    // No date is given here, so relative dates stay open until write makes an entry from this
    // template and passes the current time.
    DuplicateRequest request{.pageUid = entryUid,
                             .title = [](const std::string& title, bool) { return title; },
                             .templateFlag = true,
                             .atEnd = true,
                             .fixRelativeDatesAt = std::nullopt};
    return duplicator_.duplicate(session, request);
  });
}

}  // namespace vellumo
