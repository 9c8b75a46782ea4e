#include "l10n/file_sizes.h"

#include "l10n/decimal_numbers.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {

QString FileSizes::format(std::int64_t bytes, const VellumoCoreLocalizations& texts, const std::string& localeName) {
  constexpr double kStep = 1024.0;
  if (bytes < 1024) return texts.sizeInBytesText(DecimalNumbers::format(bytes, localeName));
  // Kilo- and megabytes lose their decimal from 10 on; a gigabyte count
  // keeps one, since the step to the next unit is never taken.
  const auto scaled = [&](double value, bool keepDecimal) {
    return DecimalNumbers::format(value, keepDecimal || value < 10.0 ? 1 : 0, localeName);
  };
  const double kilo = double(bytes) / kStep;
  if (kilo < kStep) return texts.sizeInKilobytesText(scaled(kilo, false));
  const double mega = kilo / kStep;
  if (mega < kStep) return texts.sizeInMegabytesText(scaled(mega, false));
  return texts.sizeInGigabytesText(scaled(mega / kStep, true));
}

}  // namespace vellumo
