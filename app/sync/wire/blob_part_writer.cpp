/*
 * Accepted chunks gather in a queue, and one coroutine moves the whole queue into a background job
 * that hashes and writes it, then looks for more. open() must finish before the first chunk comes;
 * close() and discard() wait for the pump first, so the file is not closed under a running write.
 * The jobs share ownership of the file, which therefore outlives the writer if a job still runs.
 */
#include "sync/wire/blob_part_writer.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

#include <system_error>
#include <utility>
#include <vector>

#include "platform/cross_thread_call.h"
#include "sync/wire/blob_errors.h"

namespace vellumo {

// Touched only by the worker's jobs, one at a time: the pump awaits each
// before it starts the next.
struct BlobPartWriter::File {
  explicit File(std::filesystem::path where) : path(std::move(where)), file(QString::fromStdString(path.string())) {}

  // Must stay declared before `file`, whose initialiser reads it.
  std::filesystem::path path;
  QFile file;
  QCryptographicHash hash{QCryptographicHash::Sha256};
};

BlobPartWriter::BlobPartWriter(std::filesystem::path part) : file_(std::make_shared<File>(std::move(part))) {}

BlobPartWriter::~BlobPartWriter() = default;

QCoro::Task<void> BlobPartWriter::open() {
  auto opening = runInBackground([file = file_] {
    std::error_code ignored;
    std::filesystem::create_directories(file->path.parent_path(), ignored);
    std::filesystem::remove(file->path, ignored);
    // Unbuffered: the chunks arrive in pieces of up to a mebibyte already.
    return file->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  });
  const bool opened = co_await std::move(opening);
  if (!opened) throw BlobFileException("the download cannot be written");
}

bool BlobPartWriter::take(QByteArray chunk) {
  if (failed_ || (refuse_ && refuse_())) return false;
  queued_ += chunk.size();
  queue_.push_back(std::move(chunk));
  // A single pump keeps the chunks in order; one that comes while it awaits a job is picked up by
  // its next turn.
  if (!pumping_) {
    pumping_ = true;
    pumps_.start(pump(), "sync");
  }
  return true;
}

QCoro::Task<void> BlobPartWriter::pump() {
  while (!queue_.empty() && !failed_) {
    // Everything queued so far goes in one job.
    std::vector<QByteArray> batch(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    // Emptied before the await, because take() may add new chunks while the job runs.
    queue_.clear();
    qint64 size = 0;
    for (const auto& chunk : batch) size += chunk.size();
    auto writing = runInBackground([file = file_, batch = std::move(batch)] {
      for (const auto& chunk : batch) {
        file->hash.addData(chunk);
        if (file->file.write(chunk) != chunk.size()) return false;
      }
      return true;
    });
    const bool written = co_await std::move(writing);
    // Bytes being written still count as queued: 3 MiB in the job and 1 MiB waiting leave no room.
    queued_ -= size;
    if (!written) failed_ = true;
    // This may call take() at once; pumping_ is still true then, so the chunk joins the queue and
    // the loop condition sees it.
    if (roomAgain) roomAgain();
  }
  queued_ = 0;
  queue_.clear();
  pumping_ = false;
}

QCoro::Task<void> BlobPartWriter::drained() {
  auto settling = pumps_.settled();
  co_await std::move(settling);
}

QCoro::Task<std::optional<std::string>> BlobPartWriter::close() {
  auto draining = drained();
  co_await std::move(draining);
  auto closing = runInBackground([file = file_] {
    const bool flushed = file->file.isOpen() && file->file.flush();
    file->file.close();
    // A digest has 64 hex digits, so an empty string can stand for failure.
    return flushed ? file->hash.result().toHex().toStdString() : std::string();
  });
  std::string sha256 = co_await std::move(closing);
  if (failed_ || sha256.empty()) co_return std::nullopt;
  co_return std::optional<std::string>(std::move(sha256));
}

QCoro::Task<void> BlobPartWriter::discard() {
  auto draining = drained();
  co_await std::move(draining);
  auto removing = runInBackground([file = file_] {
    file->file.close();
    std::error_code ignored;
    std::filesystem::remove(file->path, ignored);
  });
  co_await std::move(removing);
}

}  // namespace vellumo
