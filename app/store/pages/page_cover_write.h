// PageCoverWrite: the two ways a page's cover is written.
//
// A new picture: its attachment row and the page pointing at it ("att:" +
// the row's uid) in one "attachments" unit, so a page never names a row
// that was not written. Any other cover (a colour, or none to remove it):
// the page alone in one "pages" unit. Both load the page first and fail
// with PageOpException "missing" when it is gone, writing nothing. The
// row of a cover picture that is replaced stays behind as an orphan for
// the maintenance sweep.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>

#include "store/pages/page.h"
#include "store/write/attachment_store.h"

namespace vellumo {

class PageRepository;
class StoreContext;
class UnitOfWork;

class PageCoverWrite {
 public:
  static constexpr const char* kAttachmentsLabel = "attachments";

  // Borrows all three, which must outlive this object.
  PageCoverWrite(const PageRepository& pages, const StoreContext& context, UnitOfWork& unitOfWork)
      : pages_(pages), context_(context), unitOfWork_(unitOfWork) {}
  PageCoverWrite(const PageCoverWrite&) = delete;
  PageCoverWrite& operator=(const PageCoverWrite&) = delete;

  // Inserts the row and saves its page with the picture as the cover.
  QCoro::Task<Page> attach(Attachment attachment);
  // The same value as stored comes back unchanged and nothing is written.
  QCoro::Task<Page> setValue(std::string pageUid, std::optional<std::string> cover);

 private:
  const PageRepository& pages_;
  const StoreContext& context_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
