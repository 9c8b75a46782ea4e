// FileRangeDevice: the bytes [start, end) of a file as the body of an
// upload, read as it is sent.
//
// The file is read on a background thread, a mebibyte at a time and at
// most kReadAhead bytes ahead of what the request has taken, so the UI
// thread never waits on the disk and a blob is never held whole. The
// device is sequential with a known size (the request must carry it as
// its content length); reset() starts it again from the first byte, for a
// request that is sent again.
//
// UI thread only. The worker's reads hold the file themselves, never the
// device, which may go while one runs.
#pragma once

#include <QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QIODevice>

#include <deque>
#include <filesystem>
#include <memory>

namespace vellumo {

class FileRangeDevice final : public QIODevice {
 public:
  static constexpr qint64 kReadChunk = 1024 * 1024;
  static constexpr qint64 kReadAhead = 4 * kReadChunk;

  // Nothing is read before prepare().
  FileRangeDevice(std::filesystem::path path, qint64 start, qint64 end);
  ~FileRangeDevice() override;

  // Opens the file on the worker: false when it cannot be read or is
  // shorter than the range (the device stays closed then).
  QCoro::Task<bool> prepare();

  bool isSequential() const override { return true; }
  qint64 size() const override { return end_ - start_; }
  qint64 bytesAvailable() const override;
  bool atEnd() const override;
  bool reset() override;
  // The bytes read from the file and not yet taken by the request.
  qint64 bufferedBytes() const { return buffered_; }

  struct Source;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  void readAhead();
  void arrived(int generation, QByteArray bytes);

  std::shared_ptr<Source> source_;
  qint64 start_;
  qint64 end_;
  // Offsets within the range.
  qint64 requested_ = 0;
  qint64 taken_ = 0;
  std::deque<QByteArray> buffer_;
  // How much of the first buffered piece the request has taken.
  qint64 frontTaken_ = 0;
  qint64 buffered_ = 0;
  bool reading_ = false;
  bool failed_ = false;
  // A reset makes reads still under way stale.
  int generation_ = 0;
};

}  // namespace vellumo
