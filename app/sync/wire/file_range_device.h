// FileRangeDevice: the bytes [start, end) of a file as a sequential device,
// the body of an upload read as it is sent.
#pragma once

#include <QtCore/QFile>
#include <QtCore/QIODevice>

namespace vellumo {

class FileRangeDevice final : public QIODevice {
 public:
  // Opens at once; isOpen() is false when the file or range is unusable.
  FileRangeDevice(const QString& path, qint64 start, qint64 end);
  bool isSequential() const override { return false; }
  qint64 size() const override { return end_ - start_; }
  bool seek(qint64 pos) override;
  bool atEnd() const override { return pos() >= size(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QFile file_;
  qint64 start_;
  qint64 end_;
};

}  // namespace vellumo
