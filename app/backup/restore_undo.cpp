/*
 * Finds the undo copy by its name alone and feeds it back through the ordinary restore, with the
 * making of a new undo copy switched off. The search, the reading of the time and the undo itself
 * all rest on the name that RestoreService::undoCopyName builds, so a change of that format has to
 * be made here too. Folder listings and the final removal run on workers that get copies of paths,
 * never this object.
 */
#include "backup/restore_undo.h"

#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "backup/backup_exception.h"
#include "backup/backup_opener.h"
#include "backup/restore_service.h"
#include "platform/cross_thread_call.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;

// A folder that cannot be opened yields an empty listing, and so no copy rather than an exception.
std::optional<fs::path> newestUndoFile(const fs::path& folder) {
  std::optional<fs::path> newest;
  std::error_code error;
  fs::create_directories(folder, error);
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    if (!entry.path().filename().string().starts_with(RestoreService::kUndoPrefix)) continue;
    // Within one folder the stamps have equal width, so the greatest path is the latest:
    // 20240305070809 beats 20240304235959.
    if (!newest || entry.path() > *newest) newest = entry.path();
  }
  return newest;
}

}  // namespace

RestoreUndo::RestoreUndo(RestoreService& restore, BackupOpener& opener)
    : restore_(restore), opener_(opener), folder_(restore.undoFolderPath()) {}

std::optional<fs::path> RestoreUndo::newestFileIn(const fs::path& folder) { return newestUndoFile(folder); }

std::optional<RestoreUndo::Time> RestoreUndo::timeOfName(const fs::path& file) {
  static const std::regex stamp(R"(^(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})$)");
  const std::string base = file.stem().string();
  const std::string prefix = RestoreService::kUndoPrefix;
  if (!base.starts_with(prefix)) return std::nullopt;
  const std::string rest = base.substr(prefix.size());
  std::smatch parts;
  // The match results point into rest, which must stay alive while they are read.
  if (!std::regex_match(rest, parts, stamp)) return std::nullopt;
  const auto number = [&](int i) { return std::stoi(parts[i].str()); };
  const std::chrono::year_month_day date{std::chrono::year(number(1)), std::chrono::month(unsigned(number(2))),
                                         std::chrono::day(unsigned(number(3)))};
  // Refuses dates that fit the pattern but do not exist, such as 20240230.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date) + std::chrono::hours(number(4)) + std::chrono::minutes(number(5)) +
         std::chrono::seconds(number(6));
}

std::optional<RestoreUndo::Time> RestoreUndo::newestIn(const fs::path& folder) {
  const auto file = newestUndoFile(folder);
  // The newest file is chosen first and parsed afterwards: if its name carries no time the answer
  // is none, even when an older copy has one.
  return file ? timeOfName(*file) : std::nullopt;
}

QCoro::Task<std::optional<RestoreUndo::Time>> RestoreUndo::newestInBackground() const {
  auto finding = runInBackground([folder = folder_] { return newestIn(folder); });
  co_return co_await std::move(finding);
}

QCoro::Task<bool> RestoreUndo::call(CancelToken& cancel, std::function<void(double)> onProgress) {
  std::optional<fs::path> file;
  {
    auto finding = runInBackground([folder = folder_] { return newestUndoFile(folder); });
    file = co_await std::move(finding);
  }
  if (!file) throw BackupException(BackupProblem::invalid);
  PreparedBackup prepared;
  {
    auto opening = opener_.open(*file);
    prepared = co_await std::move(opening);
  }
  // Read where it lies: the work folder a failure deletes never holds it.
  auto restoring = restore_.restore(prepared, cancel, std::move(onProgress), false);
  const RestoreService::Outcome outcome = co_await std::move(restoring);
  if (outcome.replaced) {
    auto removing = runInBackground([undo = *file] {
      std::error_code ignored;
      // The restore has already succeeded, so a failed removal is not reported; the copy then
      // simply stays to be found again.
      fs::remove(undo, ignored);
    });
    co_await std::move(removing);
  }
  co_return outcome.replaced;
}

}  // namespace vellumo
