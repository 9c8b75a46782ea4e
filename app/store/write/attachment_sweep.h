// AttachmentSweep: removing stored attachment files that no attachment row
// names any more.
#pragma once

#include <QCoroTask>

#include <set>
#include <string>

namespace vellumo {

class AttachmentSweep {
 public:
  virtual ~AttachmentSweep() = default;
  // Deletes the stored files and thumbnails that no attachment row names and
  // no running import holds, and answers how many files went. Logs its own
  // failures under "attachments" and then answers 0; never fails.
  virtual QCoro::Task<int> sweep() = 0;
  // Deletes those of the stored files `names` ("<sha256>" or
  // "<sha256>.<ext>") that no attachment row names and no running import
  // holds, with their thumbnails; every other file is left alone. Answers
  // how many files went; never fails. One that keeps no files deletes
  // nothing.
  virtual QCoro::Task<int> sweepNames(std::set<std::string> names) {
    (void)names;
    co_return 0;
  }
};

}  // namespace vellumo
