/*
 * Picks the largest unit the byte count reaches and puts the number into that unit's localized
 * text.
 */
#include "attachments/ui/file_size_text.h"

#include <QLocale>

#include "l10n/vellumo_core_localizations.h"

namespace vellumo {

QString fileSizeText(const VellumoCoreLocalizations& texts, const std::string& localeName, std::int64_t bytes) {
  constexpr std::int64_t kKilo = 1024;
  constexpr std::int64_t kMega = kKilo * 1024;
  constexpr std::int64_t kGiga = kMega * 1024;
  const QLocale locale(QString::fromStdString(localeName));
  // 1536 bytes over kKilo gives "1.5" in an English locale and "1,5" in a German one.
  const auto decimal = [&](std::int64_t unit) { return locale.toString(double(bytes) / double(unit), 'f', 1); };
  if (bytes < kKilo) return texts.sizeInBytes(bytes);
  if (bytes < kMega) return texts.sizeInKilobytes(decimal(kKilo));
  if (bytes < kGiga) return texts.sizeInMegabytes(decimal(kMega));
  return texts.sizeInGigabytes(decimal(kGiga));
}

}  // namespace vellumo
