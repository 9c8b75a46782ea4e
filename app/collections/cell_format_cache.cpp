#include "collections/cell_format_cache.h"

#include <unicode/numfmt.h>
#include <unicode/timezone.h>

#include "l10n/date_formats.h"

namespace vellumo {

CellFormatCache& CellFormatCache::shared() {
  static CellFormatCache instance;
  return instance;
}

const std::string& CellFormatCache::numberLocale(const std::string& locale) {
  std::lock_guard lock(mutex_);
  if (const auto found = numberLocales_.find(locale); found != numberLocales_.end()) return found->second;
  std::string chosen = "en";
  int32_t count = 0;
  const icu::Locale* available = icu::NumberFormat::getAvailableLocales(count);
  for (int32_t i = 0; i < count; ++i) {
    if (locale == available[i].getName()) {
      chosen = locale;
      break;
    }
  }
  return numberLocales_.emplace(locale, std::move(chosen)).first->second;
}

std::unique_ptr<icu::SimpleDateFormat> CellFormatCache::utcFormatter(const std::string& pattern,
                                                                     const std::string& locale) {
  std::unique_ptr<icu::SimpleDateFormat> formatter = DateFormats::shared().createFormatter(pattern, locale);
  formatter->adoptTimeZone(icu::TimeZone::getGMT()->clone());
  return formatter;
}

std::string CellFormatCache::formatLocked(const icu::SimpleDateFormat& formatter, double wallMs) {
  icu::UnicodeString text;
  formatter.format(wallMs, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::size_t CellFormatCache::builtCount() {
  std::lock_guard lock(mutex_);
  return numbers_.size() + dates_.size();
}

}  // namespace vellumo
