// RemoveAttachments: removes the attachment rows nothing refers to any more,
// then the stored files no row names.
#pragma once

#include <QCoroTask>

namespace vellumo {

class AttachmentSweep;
class StoreContext;
class UnitOfWork;

class RemoveAttachments {
 public:
  static constexpr const char* kArea = "attachments";

  // Borrows all three, which must outlive this object.
  RemoveAttachments(const StoreContext& context, UnitOfWork& unitOfWork, AttachmentSweep& sweep)
      : context_(context), unitOfWork_(unitOfWork), sweep_(sweep) {}
  RemoveAttachments(const RemoveAttachments&) = delete;
  RemoveAttachments& operator=(const RemoveAttachments&) = delete;

  // Deletes and tombstones the orphan rows in one transaction; a failure of
  // it is logged under "attachments" and the files are swept all the same.
  // Answers the number of files removed. Never fails.
  QCoro::Task<int> call();

 private:
  const StoreContext& context_;
  UnitOfWork& unitOfWork_;
  AttachmentSweep& sweep_;
};

}  // namespace vellumo
