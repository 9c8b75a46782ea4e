// SetPageCover: a framed cover picture becomes the page's cover: the file
// is copied in as an attachment of the page ("cover.png", "image/png", no
// block), then the row and the page's new cover are written together.
#pragma once

#include <QCoroTask>

#include <filesystem>
#include <string>

#include "store/pages/page.h"

namespace vellumo {

class AttachmentRepository;
class PageCoverWrite;

class SetPageCover {
 public:
  static constexpr const char* kName = "cover.png";
  static constexpr const char* kMime = "image/png";

  // Borrows both, which must outlive this object.
  SetPageCover(AttachmentRepository& repository, PageCoverWrite& write) : repository_(repository), write_(write) {}
  SetPageCover(const SetPageCover&) = delete;
  SetPageCover& operator=(const SetPageCover&) = delete;

  // Answers the saved page. Fails with AttachmentImportFailure "too_large",
  // "copy" or "unreadable" (not a picture that decodes, the stored copy
  // then left to the sweep) before anything is written (a failed copy is logged under
  // "attachments"), or with PageOpException "missing" when the page is gone.
  QCoro::Task<Page> call(std::string pageUid, std::filesystem::path image);

 private:
  AttachmentRepository& repository_;
  PageCoverWrite& write_;
};

}  // namespace vellumo
