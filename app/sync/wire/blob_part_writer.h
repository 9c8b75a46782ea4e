// BlobPartWriter: the body of a download written to its ".part" file and
// hashed on a background thread, so the UI thread never waits on the disk.
//
// Chunks queue here while the worker writes the ones before them; past
// kMaxQueued bytes the writer has no room and the download stops reading
// until the worker has caught up, so a blob is never held whole.
//
// UI thread only; the worker's jobs hold the file themselves, never this
// object. Await close() or discard() before the writer goes.
#pragma once

#include <QCoroTask>
#include <QtCore/QByteArray>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/task_group.h"
#include "sync/wire/blob_exchange.h"

namespace vellumo {

class BlobPartWriter final : public BlobSink {
 public:
  static constexpr qint64 kMaxQueued = 4 * 1024 * 1024;

  explicit BlobPartWriter(std::filesystem::path part);
  ~BlobPartWriter() override;

  // Removes a leftover part file and opens a new one (making its folder);
  // BlobFileException when it cannot be written.
  QCoro::Task<void> open();

  // A chunk that comes while `refuse` answers true is not written and
  // stops the download.
  void refuseWhen(std::function<bool()> refuse) { refuse_ = std::move(refuse); }

  bool hasRoom() const override { return queued_ < kMaxQueued; }
  // False once a write has failed or `refuse` answered true.
  bool take(QByteArray chunk) override;
  bool failed() const { return failed_; }
  qint64 queuedBytes() const { return queued_; }

  // Waits for every write, flushes and closes the file: the lower-case hex
  // SHA-256 of every byte taken; none when a write or the flush failed.
  QCoro::Task<std::optional<std::string>> close();
  // Waits for every write, closes and removes the file; never fails.
  QCoro::Task<void> discard();

  struct File;

 private:
  QCoro::Task<void> pump();
  QCoro::Task<void> drained();

  std::shared_ptr<File> file_;
  std::function<bool()> refuse_;
  std::deque<QByteArray> queue_;
  qint64 queued_ = 0;
  bool pumping_ = false;
  bool failed_ = false;
  TaskGroup pumps_;
};

}  // namespace vellumo
