/*
 * Feeds a byte range of a file to whoever reads the device. prepare() opens the file and starts
 * the first read; after that each arriving piece and each readData() call readAhead(), which asks
 * for the next piece if none is under way. requested_ runs ahead of taken_, both counted from the
 * start of the range. reset() raises generation_, so that pieces asked for earlier are dropped
 * when they arrive.
 */
#include "sync/wire/file_range_device.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/cross_thread_call.h"
#include "platform/detached_task.h"

namespace vellumo {

// The open file, read by one worker job at a time; the lock orders the
// jobs of a device that was reset while one still ran.
struct FileRangeDevice::Source {
  explicit Source(const std::filesystem::path& path) : file(QString::fromStdString(path.string())) {}

  // Empty with a read failure.
  QByteArray read(qint64 offset, qint64 length) {
    std::lock_guard lock(mutex);
    if (!file.isOpen() || !file.seek(offset)) return {};
    QByteArray bytes = file.read(length);
    // A short read counts as a failure. Empty is free to mean that, since readAhead() asks for at
    // least one byte.
    return bytes.size() == length ? bytes : QByteArray();
  }

  std::mutex mutex;
  QFile file;
};

namespace {

QCoro::Task<void> fetchRange(std::shared_ptr<FileRangeDevice::Source> source, qint64 offset, qint64 length,
                             std::function<void(QByteArray)> deliver) {
  auto reading = runInBackground([source, offset, length] { return source->read(offset, length); });
  QByteArray bytes = co_await std::move(reading);
  deliver(std::move(bytes));
}

}  // namespace

FileRangeDevice::FileRangeDevice(std::filesystem::path path, qint64 start, qint64 end)
    : source_(std::make_shared<Source>(path)), start_(start), end_(end) {}

FileRangeDevice::~FileRangeDevice() = default;

QCoro::Task<bool> FileRangeDevice::prepare() {
  // An empty range passes: no read is asked for, and atEnd() is true at once.
  if (start_ < 0 || end_ < start_) co_return false;
  auto opening = runInBackground([source = source_, end = end_] {
    std::lock_guard lock(source->mutex);
    return source->file.open(QIODevice::ReadOnly) && source->file.size() >= end;
  });
  const bool opened = co_await std::move(opening);
  if (!opened) co_return false;
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  readAhead();
  co_return true;
}

qint64 FileRangeDevice::bytesAvailable() const { return buffered_ + QIODevice::bytesAvailable(); }

bool FileRangeDevice::atEnd() const { return failed_ || (taken_ >= size() && QIODevice::bytesAvailable() == 0); }

bool FileRangeDevice::reset() {
  if (!isOpen()) return false;
  ++generation_;
  buffer_.clear();
  frontTaken_ = 0;
  buffered_ = 0;
  requested_ = 0;
  taken_ = 0;
  // An old read may still be running, but its arrival is ignored and cannot clear the flag of the
  // new one.
  reading_ = false;
  failed_ = false;
  QIODevice::reset();
  readAhead();
  return true;
}

void FileRangeDevice::readAhead() {
  if (reading_ || failed_ || requested_ >= size() || buffered_ >= kReadAhead) return;
  // A range of 2.5 MiB is read as 1, 1 and 0.5 MiB.
  const qint64 length = std::min(kReadChunk, size() - requested_);
  reading_ = true;
  const int generation = generation_;
  const qint64 offset = requested_;
  requested_ += length;
  // The request may end, and take the device with it, while the read runs.
  QPointer<FileRangeDevice> self(this);
  startDetached(fetchRange(source_, start_ + offset, length,
                           [self, generation](QByteArray bytes) {
                             if (self) self->arrived(generation, std::move(bytes));
                           }),
                "sync");
}

void FileRangeDevice::arrived(int generation, QByteArray bytes) {
  if (generation != generation_) return;
  reading_ = false;
  if (bytes.isEmpty()) {
    // A file that shrank or broke under the upload: the request ends short
    // of its content length and fails.
    failed_ = true;
    emit readChannelFinished();
    return;
  }
  buffered_ += bytes.size();
  buffer_.push_back(std::move(bytes));
  readAhead();
  // Sent last, when the buffer and counters are settled, because a receiver may read from the
  // device right here.
  emit readyRead();
}

qint64 FileRangeDevice::readData(char* data, qint64 maxSize) {
  // Failure is -1, while an empty buffer gives 0: more may follow, and readyRead tells when.
  if (failed_) return -1;
  qint64 copied = 0;
  while (copied < maxSize && !buffer_.empty()) {
    const QByteArray& front = buffer_.front();
    // A call for 1.5 MiB over two pieces of 1 MiB takes the first whole and leaves frontTaken_ at
    // 0.5 MiB in the second.
    const qint64 n = std::min<qint64>(maxSize - copied, front.size() - frontTaken_);
    std::copy_n(front.constData() + frontTaken_, n, data + copied);
    copied += n;
    frontTaken_ += n;
    if (frontTaken_ == front.size()) {
      buffer_.pop_front();
      frontTaken_ = 0;
    }
  }
  buffered_ -= copied;
  taken_ += copied;
  // Taking bytes may have made the room that a paused read-ahead was waiting for.
  readAhead();
  return copied;
}

}  // namespace vellumo
