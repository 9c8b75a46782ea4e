// What the restore tests share: a live workspace in a scratch support
// folder, real databases made through the app's own schema and filled with
// the sqlite3 tool, and real backup archives of them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "backup/backup_archive.h"
#include "backup/backup_crypto.h"
#include "backup/file_hash.h"
#include "backup_test_tools.h"
#include "log/app_folders.h"
#include "store/swap/database_probe.h"
#include "support/await_task.h"
#include "support/temp_folder.h"

namespace vellumo::testing {

// One page row of the app's schema.
inline std::string insertPage(const std::string& uid, const std::string& title) {
  return "INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) VALUES ('" + uid +
         "', 'page', '" + title + "', 'a0', 1, 1, 1, 'h');";
}

inline ToolRun sqlite(const std::filesystem::path& database, const std::string& sql) {
  return runTool("sqlite3", {pathArg(database), QString::fromStdString(sql)});
}

// A database file of the app's schema at its version, with `sql` run on it.
inline void makeDatabase(const std::filesystem::path& file, const std::string& sql) {
  std::filesystem::create_directories(file.parent_path());
  awaitTask(DatabaseProbe::check(file));
  const ToolRun filled = sqlite(file, sql);
  ASSERT_EQ(filled.exitCode, 0) << filled.out;
}

inline std::string sqliteValue(const std::filesystem::path& database, const std::string& sql) {
  std::string out = sqlite(database, sql).out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Attachment contents by file name (hash and extension), as stored.
using AttachmentFiles = std::map<std::string, std::string>;

inline AttachmentFiles attachmentsOf(const std::vector<std::pair<std::string, std::string>>& contents,
                                     const std::filesystem::path& scratch) {
  AttachmentFiles files;
  for (const auto& [content, extension] : contents) {
    writeBytes(scratch / "hash-input", content);
    files[FileHash::sha256(scratch / "hash-input") + extension] = content;
  }
  std::filesystem::remove(scratch / "hash-input");
  return files;
}

inline AttachmentFiles readAttachments(const std::filesystem::path& folder) {
  AttachmentFiles files;
  for (const std::string& name : filesUnder(folder)) files[name] = readBytes(folder / name);
  return files;
}

// A plain backup archive of `database` with `attachments` (written beside
// it first), as the backup command makes it.
inline std::filesystem::path writeArchive(const std::filesystem::path& database, const AttachmentFiles& attachments,
                                          const std::filesystem::path& archive, BackupCounts counts = {1, 0, 0, 0, 0}) {
  BackupArchiveJob job;
  const std::filesystem::path files = archive.parent_path() / (archive.stem().string() + "-files");
  for (const auto& [name, content] : attachments) {
    writeBytes(files / name, content);
    job.attachmentSources.push_back({name, files / name});
  }
  job.databasePath = database;
  job.archivePath = archive;
  job.appVersion = "0.2.0+2";
  job.appPlatform = "linux";
  job.schemaVersion = 4;
  job.counts = counts;
  job.counts.attachments = static_cast<std::int64_t>(attachments.size());
  BackupArchive::write(job, [](double) {});
  std::filesystem::remove_all(files);
  return archive;
}

// `archive` sealed with `password` into `sealed`, with a key derivation
// small enough for a test.
inline std::filesystem::path sealArchive(const std::filesystem::path& archive, const std::filesystem::path& sealed,
                                         const std::string& password) {
  EncryptedBackupHeader header = EncryptedBackupHeader::create();
  header.kdf.memoryKiB = 8;
  header.kdf.iterations = 1;
  BackupCrypto::encryptFileWith(header, BackupPassword(password), archive, sealed, {}, {});
  return sealed;
}

}  // namespace vellumo::testing
