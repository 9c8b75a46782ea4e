/*
 * Builds the label of a conflict copy from the device name and the edit time, either at once or
 * through a function that can be called later.
 */
#include "sync/apply/conflict_label.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <utility>

#include "l10n/date_formats.h"

namespace vellumo {

std::string ConflictLabel::of(const VellumoCoreLocalizations& texts, const std::string& deviceName,
                              std::int64_t localEditMs) {
  // The zone is looked up on each call: 0 ms reads as 01:00 on 1 January 1970 in a zone then one
  // hour ahead of UTC.
  const QDateTime time = QDateTime::fromMSecsSinceEpoch(localEditMs, QTimeZone::systemTimeZone());
  DateFormats& formats = DateFormats::shared();
  const std::string locale = texts.localeName();
  const QString when = formats.formatSkeleton(time, "yMd", locale) + " " + formats.formatSkeleton(time, "Hm", locale);
  return texts.versionFromDevice(QString::fromStdString(deviceName), when).toStdString();
}

std::function<std::string(std::int64_t)> ConflictLabel::function(VellumoCoreLocalizations texts,
                                                                  std::string deviceName) {
  return [texts = std::move(texts), deviceName = std::move(deviceName)](std::int64_t localEditMs) {
    return of(texts, deviceName, localEditMs);
  };
}

}  // namespace vellumo
