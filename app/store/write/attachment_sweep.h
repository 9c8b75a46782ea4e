// AttachmentSweep: removing stored attachment files that no attachment row
// names any more.
#pragma once

#include <QCoroTask>

namespace vellumo {

class AttachmentSweep {
 public:
  virtual ~AttachmentSweep() = default;
  // Deletes the stored files and thumbnails that no attachment row names and
  // no running import holds, and answers how many files went. Logs its own
  // failures under "attachments" and then answers 0; never fails.
  virtual QCoro::Task<int> sweep() = 0;
};

}  // namespace vellumo
