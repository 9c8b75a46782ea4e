/*
 * Builds stored file names from attachment rows in SQL, either for the whole table or for given
 * pages.
 */
#include "store/write/attachment_names.h"

#include "store/engine/app_database.h"
#include "store/engine/chunked.h"

namespace vellumo {
namespace {

// An empty ext yields the bare hash without a trailing dot; ext "png" yields the hash followed by
// ".png".
#define VELLUMO_NAME_COLUMN "SELECT DISTINCT CASE WHEN ext = '' THEN sha256 ELSE sha256 || '.' || ext END AS name "
constexpr const char* kReferencedNames = VELLUMO_NAME_COLUMN "FROM attachments";
constexpr const char* kNamesOfPages = VELLUMO_NAME_COLUMN "FROM attachments WHERE page_uid IN (";
#undef VELLUMO_NAME_COLUMN

}  // namespace

QCoro::Task<std::set<std::string>> AttachmentNames::referenced(AppDatabase& database) {
  return database.run([](SqlSession& session) {
    std::set<std::string> names;
    for (const SqlRow& row : session.select(kReferencedNames)) names.insert(row.text("name"));
    return names;
  });
}

std::set<std::string> AttachmentNames::ofPages(SqlSession& session, const std::vector<std::string>& pageUids) {
  // DISTINCT only removes repeats within one slice's query; the set also merges names shared by
  // pages in different slices.
  std::set<std::string> names;
  for (const auto slice : chunked(pageUids)) {
    const SqlArgs args(slice.begin(), slice.end());
    for (const SqlRow& row : session.select(kNamesOfPages + placeholders(slice.size()) + ")", args)) {
      names.insert(row.text("name"));
    }
  }
  return names;
}

}  // namespace vellumo
