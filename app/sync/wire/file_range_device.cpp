#include "sync/wire/file_range_device.h"

#include <algorithm>

namespace vellumo {

FileRangeDevice::FileRangeDevice(const QString& path, qint64 start, qint64 end)
    : file_(path), start_(start), end_(end) {
  if (start < 0 || end < start) return;
  if (!file_.open(QIODevice::ReadOnly) || file_.size() < end || !file_.seek(start)) return;
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool FileRangeDevice::seek(qint64 pos) {
  if (pos < 0 || pos > size() || !file_.seek(start_ + pos)) return false;
  return QIODevice::seek(pos);
}

qint64 FileRangeDevice::readData(char* data, qint64 maxSize) {
  const qint64 left = end_ - file_.pos();
  if (left <= 0) return 0;
  return file_.read(data, std::min(maxSize, left));
}

}  // namespace vellumo
