/*
 * Opens a database file behind one worker thread and offers two awaitable jobs on it. Both
 * factories end in the private constructor, which gives the worker a closure that makes the
 * connection, not an open connection.
 */
#include "store/engine/app_database.h"

#include <system_error>

#include "log/app_folders.h"
#include "log/coded_error.h"
#include "store/engine/schema_migrator.h"

namespace vellumo {

std::unique_ptr<AppDatabase> AppDatabase::connect(AppFolders& folders) {
  const std::filesystem::path support = folders.supportFolder();
  std::error_code error;
  // An existing folder is no error here, so later starts pass through.
  std::filesystem::create_directories(support, error);
  if (error) throw FileSystemError("cannot create " + support.string(), error.value());
  return openInBackground(support / kFileName);
}

std::unique_ptr<AppDatabase> AppDatabase::openInBackground(std::filesystem::path file) {
  // Settled before the first connection of the process is prepared.
  SqliteConnection::setTemporaryDirectoryOnce();
  // std::make_unique cannot reach the private constructor.
  return std::unique_ptr<AppDatabase>(new AppDatabase(std::move(file)));
}

AppDatabase::AppDatabase(std::filesystem::path file) : file_(std::move(file)) {
  // Captures a copy of the path, not `this`. If the migration throws, the unique_ptr drops the
  // connection, so no half-prepared one is handed over.
  worker_ = DatabaseWorker::start([file = file_] {
    auto connection = std::make_unique<SqliteConnection>(file, SqliteConnection::Mode::readWriteCreate);
    SchemaMigrator::open(*connection);
    return connection;
  });
}

AppDatabase::~AppDatabase() = default;

QCoro::Task<void> AppDatabase::awaitShortLog() {
  DatabaseWorker* worker = worker_.get();
  // The job's body is empty: its being run is the whole signal.
  CrossThreadCall<void> call([worker](std::function<void()> job) { worker->whenLogShort(std::move(job)); },
                             [](HomeWork&) {});
  co_await call;
}

QCoro::Task<void> AppDatabase::closeQuietly() {
  DatabaseWorker* worker = worker_.get();
  // Closing runs as a job because the worker's thread owns the connection.
  CrossThreadCall<void> call([worker](std::function<void()> job) { worker->submit(std::move(job)); },
                             [worker](HomeWork&) { worker->close(); });
  co_await call;
}

}  // namespace vellumo
