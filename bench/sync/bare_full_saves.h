// BareFullSaves: the bare baseline of an editor's save on the same disk at
// the same time: every 20 ms, on a thread and a connection of its own, one
// transaction of the rows a save of one block writes (the block, its page's
// edit time, its outbox entry) committed by bare SQLite with synchronous
// FULL into a WAL database of its own. Its commits show what the disk's
// flush alone costs while the measured work loads the machine.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vellumo::bench {

class BareFullSaves {
 public:
  explicit BareFullSaves(const std::filesystem::path& file) {
    std::filesystem::remove(file);
    if (sqlite3_open(file.string().c_str(), &db_) != SQLITE_OK) throw std::runtime_error("bare saves: open");
    exec("PRAGMA journal_mode = WAL");
    exec("PRAGMA synchronous = FULL");
    exec("CREATE TABLE blocks (uid TEXT PRIMARY KEY, page_uid TEXT, text TEXT, plain TEXT, updated_at INTEGER)");
    exec("CREATE TABLE pages (uid TEXT PRIMARY KEY, edited_at INTEGER)");
    exec("CREATE TABLE sync_outbox (entity TEXT, uid TEXT, enqueued_at INTEGER, PRIMARY KEY (entity, uid))");
    exec("INSERT INTO pages VALUES ('p', 0)");
    thread_ = std::thread([this] { loop(); });
  }
  ~BareFullSaves() {
    stop();
    sqlite3_close(db_);
  }
  BareFullSaves(const BareFullSaves&) = delete;
  BareFullSaves& operator=(const BareFullSaves&) = delete;

  // Ends the saves; their commits' times, BEGIN to the end of COMMIT.
  std::vector<double> stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    return commitsMs_;
  }

 private:
  void exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw std::runtime_error("bare saves: " + sql + ": " + sqlite3_errmsg(db_));
    }
  }
  void loop() {
    long n = 0;
    while (running_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const std::string text = "typed while syncing " + std::to_string(++n);
      const auto start = std::chrono::steady_clock::now();
      exec("BEGIN IMMEDIATE");
      exec("INSERT OR REPLACE INTO blocks VALUES ('b', 'p', '[{\"t\":\"" + text + "\"}]', '" + text + "', " +
           std::to_string(n) + ")");
      exec("UPDATE pages SET edited_at = " + std::to_string(n) + " WHERE uid = 'p'");
      exec("INSERT OR REPLACE INTO sync_outbox VALUES ('block', 'b', " + std::to_string(n) + ")");
      exec("COMMIT");
      commitsMs_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }

  sqlite3* db_ = nullptr;
  std::atomic<bool> running_{true};
  std::vector<double> commitsMs_;
  std::thread thread_;
};

}  // namespace vellumo::bench
