// A real workspace for the backup tests: a support folder with its database
// (pages, a collection with an entry, blocks, a link, two image attachments
// whose files lie in the attachments folder) and the temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backup/file_hash.h"
#include "backup_test_tools.h"
#include "log/diagnostic_log.h"
#include "store/engine/app_database.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/recording_log_sink.h"
#include "support/temp_folder.h"

namespace vellumo::testing {

class BackupWorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DiagnosticLog::attachSink(log);
    std::filesystem::create_directories(attachments());
    std::filesystem::create_directories(tmp());
    db = AppDatabase::openInBackground(database());
    // The file exists from the first job on, as the program's does.
    sql("SELECT 1");
  }
  void TearDown() override {
    if (db) awaitTask(db->closeQuietly());
    DiagnosticLog::attachSink(nullptr);
  }

  std::filesystem::path support() const { return temp.path() / "support"; }
  std::filesystem::path database() const { return support() / AppDatabase::kFileName; }
  std::filesystem::path attachments() const { return support() / "attachments"; }
  std::filesystem::path tmp() const { return support() / "tmp"; }

  void sql(const std::string& statement, SqlArgs args = {}) {
    awaitTask(db->run([statement, args](SqlSession& s) { s.execute(statement, args); }));
  }
  void addPage(const std::string& uid, const std::string& title, const std::string& kind = "page",
               std::optional<std::string> collection = std::nullopt) {
    sql("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc, parent_uid, "
        "collection_uid) VALUES (?, ?, ?, 'a0', 1, 1, 1, 'h', ?, ?)",
        {uid, kind, title, sqlValue(collection), sqlValue(collection)});
  }
  void addBlock(const std::string& uid, const std::string& page, const std::string& plain) {
    sql("INSERT INTO blocks (uid, page_uid, sort_key, type, plain, created_at, updated_at, hlc) "
        "VALUES (?, ?, 'a0', 'paragraph', ?, 1, 1, 'h')",
        {uid, page, plain});
  }
  // An image attachment of `page` whose file holds `bytes`; gives its hash.
  std::string addImage(const std::string& uid, const std::string& page, const std::string& bytes) {
    const std::filesystem::path staged = temp.path() / ("staged-" + uid);
    writeBytes(staged, bytes);
    const std::string sha = FileHash::sha256(staged);
    std::filesystem::rename(staged, attachments() / (sha + ".png"));
    sql("INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, created_at, hlc) "
        "VALUES (?, ?, ?, 'png', 'picture.png', 'image/png', ?, 1, 'h')",
        {uid, page, sha, std::int64_t(bytes.size())});
    return sha;
  }
  // Two pages (the first links to the second), a collection with one entry,
  // three blocks and two pictures.
  void writeWorkspace() {
    addPage("p1", "Trip notes");
    addPage("p2", "Packing list");
    addPage("c1", "Books", "collection");
    addPage("e1", "Dune", "page", std::string("c1"));
    addBlock("b1", "p1", "See the packing list");
    addBlock("b2", "p1", "Second paragraph");
    addBlock("b3", "p2", "Socks");
    sql("INSERT INTO links (source_page_uid, source_block_uid, target_page_uid, kind) VALUES ('p1', 'b1', 'p2', "
        "'mention')");
    images.push_back(addImage("a1", "p1", std::string(3000, 'x') + "first"));
    images.push_back(addImage("a2", "p2", std::string(5000, 'y') + "second"));
  }

  TempFolder temp;
  ManualClock clock;
  std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
  std::unique_ptr<AppDatabase> db;
  std::vector<std::string> images;
};

}  // namespace vellumo::testing
