// AttachmentNames: the file names the attachment rows refer to, for the
// sweep of the attachments folder.
#pragma once

#include <QCoroTask>

#include <set>
#include <string>

namespace vellumo {

class AppDatabase;

struct AttachmentNames {
  // Every distinct stored file name ("<sha256>" or "<sha256>.<ext>") any
  // attachment row names, read on the database worker. `database` must
  // outlive the read.
  static QCoro::Task<std::set<std::string>> referenced(AppDatabase& database);
};

}  // namespace vellumo
