/*
 * Measures free space on the support folder's volume through Qt.
 */
#include "platform/system_channel.h"

#include <QStorageInfo>
#include <QString>

namespace vellumo {

std::optional<std::int64_t> LinuxSystemChannel::freeSpace() {
  const QStorageInfo volume(QString::fromStdString(folders_->supportFolder().string()));
  if (!volume.isValid()) return std::nullopt;
  const qint64 free = volume.bytesAvailable();
  // Both -1 and 0 become none; 1 is the smallest answer.
  if (free < 1) return std::nullopt;
  return static_cast<std::int64_t>(free);
}

}  // namespace vellumo
