/*
 * Builds a backup archive from a saved database copy in two worker steps. The first picks the
 * newest copy, checks it and collects its version, its counts and the list of attachment files.
 * The calling thread then turns that result into an archive job, and the second step writes the
 * job into a fresh work folder. The attachments come from the folder as it is now, not from the
 * time of the copy.
 */
#include "backup/safety_copy_service.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <tuple>

#include "backup/background_task.h"
#include "backup/backup_archive.h"
#include "backup/backup_exception.h"
#include "backup/backup_file_names.h"
#include "platform/clock.h"
#include "platform/cross_thread_call.h"
#include "store/engine/sqlite_connection.h"
#include "store/engine/sqlite_exception.h"
#include "store/swap/storage_counts.h"

namespace vellumo {
namespace {

constexpr const char* kCopyIntegrityCheck = "PRAGMA integrity_check";
constexpr const char* kCopySchemaVersion = "PRAGMA user_version";

// What the check of the copy found, read on a worker.
struct CheckedCopy {
  std::filesystem::path database;
  int schemaVersion = 0;
  BackupCounts counts;
  std::vector<BackupArchiveJob::AttachmentSource> attachments;
};

CheckedCopy checkCopy(const std::filesystem::path& safetyFolder, const std::filesystem::path& attachmentsFolder) {
  const auto newest = SafetyCopyService::newestCopy(safetyFolder);
  if (!newest) throw BackupException(BackupProblem::invalid);
  CheckedCopy checked;
  checked.database = *newest;
  try {
    SqliteConnection connection(*newest, SqliteConnection::Mode::readWrite);
    const SqlRows verdict = connection.select(kCopyIntegrityCheck);
    // SQLite answers a passed check with a single row holding "ok"; rows describing problems fail
    // this comparison.
    if (verdict.size() != 1 || verdict.front().size() != 1 ||
        verdict.front().at(0) != SqlValue(std::string("ok")))
      throw BackupException(BackupProblem::damaged);
    const SqlRows version = connection.select(kCopySchemaVersion);
    // SQLite reports 0 for a database whose version was never set, so such a file is refused below
    // just as an empty answer is.
    checked.schemaVersion = version.empty() ? 0 : static_cast<int>(sqlToInteger(version.front().at(0)));
    if (checked.schemaVersion < 1) throw BackupException(BackupProblem::damaged);
    checked.counts = StorageCounts::load([&connection](const std::string& sql) { return connection.select(sql); });
    connection.close();
  } catch (const SqliteException&) {
    // Not a database, or one the engine cannot read through.
    throw BackupException(BackupProblem::damaged);
  }
  std::error_code error;
  // A missing attachments folder is no failure: the archive then holds the database without
  // attachments. An error while listing an existing one does reach the caller.
  if (std::filesystem::is_directory(attachmentsFolder, error)) {
    for (const auto& entry : std::filesystem::directory_iterator(attachmentsFolder)) {
      if (entry.is_regular_file()) checked.attachments.push_back({entry.path().filename().string(), entry.path()});
    }
    // Directory listings come in no fixed order; sorting makes the order of the job's sources
    // depend on the names alone.
    std::sort(checked.attachments.begin(), checked.attachments.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
  }
  return checked;
}

bool isStamp(const std::string& text) {
  // Compared by range so that only ASCII digits pass, whatever the locale. The fixed length of 14
  // is what lets stamps be compared as text.
  return text.size() == 14 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::string> SafetyCopyService::stampOf(const std::filesystem::path& copy) {
  const std::string stem = copy.stem().string();
  // The last dash is used, so numbers earlier in the name do not matter:
  // vellumo-3-20240102030405.sqlite gives 20240102030405, while vellumo-old.sqlite gives none.
  const auto dash = stem.rfind('-');
  if (dash == std::string::npos) return std::nullopt;
  std::string stamp = stem.substr(dash + 1);
  if (!isStamp(stamp)) return std::nullopt;
  return stamp;
}

std::optional<std::filesystem::path> SafetyCopyService::newestCopy(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  std::optional<std::filesystem::path> newest;
  std::tuple<bool, std::string, std::string> newestKey;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The test on the ending also passes over SQLite's side files, such as a name ending in
    // .sqlite-wal.
    if (!entry.is_regular_file() || !name.starts_with("vellumo-") || !name.ends_with(".sqlite")) continue;
    const auto stamp = stampOf(entry.path());
    // A name without a stamp ranks below every stamped copy.
    std::tuple<bool, std::string, std::string> key{stamp.has_value(), stamp.value_or(""), entry.path().string()};
    // Keys compare by having a stamp, then by stamp, then by path. So
    // vellumo-3-20240501000000.sqlite beats vellumo-9-20240401000000.sqlite, though its name sorts
    // first; the path decides between equal stamps.
    if (!newest || key > newestKey) {
      newest = entry.path();
      newestKey = std::move(key);
    }
  }
  return newest;
}

QCoro::Task<std::filesystem::path> SafetyCopyService::create() {
  // The worker gets copies of both paths and does not touch the service.
  auto checking = runInBackground(
      [safety = with_.safetyFolder, attachments = with_.attachmentsFolder] { return checkCopy(safety, attachments); });
  CheckedCopy checked = co_await std::move(checking);

  // One reading serves both the file name and the manifest's time, so the two describe the same
  // moment. The clock pointer defaults to null and must be set before this call.
  const Clock::TimePoint now = with_.clock->now();
  // This is the user's local day, so near midnight it can differ from the UTC day of createdAt.
  const QDate localDate = QDateTime::fromMSecsSinceEpoch(now.time_since_epoch().count()).date();
  const std::filesystem::path workFolder = BackupFileNames::workFolder(with_.tmpFolder, "safety-");
  BackupArchiveJob job;
  job.databasePath = checked.database;
  job.attachmentSources = std::move(checked.attachments);
  job.archivePath = workFolder / BackupFileNames::backupFileName(localDate, false);
  job.appVersion = with_.appVersion;
  job.schemaVersion = checked.schemaVersion;
  job.createdAt = std::chrono::time_point_cast<std::chrono::microseconds>(now);
  job.counts = checked.counts;

  // The job is captured by copy because its archive path is still needed for the result after the
  // worker ends.
  auto writing = BackgroundTask::run(
      [job, workFolder](const BackgroundWork&) {
        try {
          std::filesystem::create_directories(workFolder);
          BackupArchive::write(job, {});
        } catch (...) {
          // An error while removing the folder is dropped so that the exception that stopped the
          // writing is the one the caller gets.
          std::error_code ignored;
          std::filesystem::remove_all(workFolder, ignored);
          throw;
        }
      },
      "safety_zip");
  co_await std::move(writing);
  co_return job.archivePath;
}

}  // namespace vellumo
