// AttachmentNames: the file names the attachment rows refer to, for the
// sweep of the attachments folder.
#pragma once

#include <QCoroTask>

#include <set>
#include <string>
#include <vector>

namespace vellumo {

class AppDatabase;
class SqlSession;

struct AttachmentNames {
  // Every distinct stored file name ("<sha256>" or "<sha256>.<ext>") any
  // attachment row names, read on the database worker. `database` must
  // outlive the read.
  static QCoro::Task<std::set<std::string>> referenced(AppDatabase& database);
  // The names the attachment rows of `pageUids` give their files, on the
  // caller's session.
  static std::set<std::string> ofPages(SqlSession& session, const std::vector<std::string>& pageUids);
};

}  // namespace vellumo
