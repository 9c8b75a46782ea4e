#include "store/write/attachment_names.h"

#include "store/engine/app_database.h"

namespace vellumo {
namespace {

constexpr const char* kReferencedNames =
    "SELECT DISTINCT CASE WHEN ext = '' THEN sha256 ELSE sha256 || '.' || ext END AS name FROM attachments";

}  // namespace

QCoro::Task<std::set<std::string>> AttachmentNames::referenced(AppDatabase& database) {
  return database.run([](SqlSession& session) {
    std::set<std::string> names;
    for (const SqlRow& row : session.select(kReferencedNames)) names.insert(row.text("name"));
    return names;
  });
}

}  // namespace vellumo
