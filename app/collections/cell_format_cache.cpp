/*
 * Builds the formatters and serves texts from them, with one mutex guarding the three maps. A
 * lookup tries the calling thread's memo first, then the map, then a build, and the last two steps
 * hold the lock. The memos keep pointers to map values or to the slots they own, which stay put
 * while entries are added, so no entry may be erased or replaced.
 */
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
  thread_local std::string lastLocale;
  thread_local const std::string* last = nullptr;
  if (last && lastLocale == locale) return *last;
  std::lock_guard lock(mutex_);
  if (const auto found = numberLocales_.find(locale); found != numberLocales_.end()) {
    lastLocale = locale;
    last = &found->second;
    return found->second;
  }
  std::string chosen = "en";
  int32_t count = 0;
  const icu::Locale* available = icu::NumberFormat::getAvailableLocales(count);
  for (int32_t i = 0; i < count; ++i) {
    if (locale == available[i].getName()) {
      chosen = locale;
      break;
    }
  }
  // A first-time locale leaves the thread's memo as it was; the next call finds the map entry and
  // sets it.
  return numberLocales_.emplace(locale, std::move(chosen)).first->second;
}

std::string CellFormatCache::NumberSlot::format(double n) const {
  if (fast) {
    // When the direct writer gives no text for a number, ICU writes it below.
    if (auto text = fast->format(n)) return std::move(*text);
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::number::FormattedNumber formatted = formatter.formatDouble(n, status);
  std::string out;
  if (U_SUCCESS(status)) formatted.toString(status).toUTF8String(out);
  return out;
}

std::unique_ptr<CellFormatCache::NumberSlot> CellFormatCache::made(NumberFormatter formatter) {
  auto slot = std::make_unique<NumberSlot>(NumberSlot{std::move(formatter), std::nullopt});
  // The formatter has already been moved into the slot, so the samples must be read through the
  // slot. number() holds mutex_ here, and make() runs under it too, so neither may call anything
  // that locks the cache again.
  slot->fast = FastNumberFormat::derive([&](double n) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber formatted = slot->formatter.formatDouble(n, status);
    std::string out;
    if (U_SUCCESS(status)) formatted.toString(status).toUTF8String(out);
    return out;
  });
  return slot;
}

std::unique_ptr<CellFormatCache::DateSlot> CellFormatCache::madeDate(const std::string& pattern,
                                                                     const std::string& locale) {
  auto slot = std::make_unique<DateSlot>();
  slot->formatter = DateFormats::shared().createFormatter(pattern, locale);
  // adoptTimeZone takes ownership, so it gets a clone of ICU's shared GMT object. The zone is set
  // before derive, which then sees the formatter as it will be used.
  slot->formatter->adoptTimeZone(icu::TimeZone::getGMT()->clone());
  slot->fast = FastDateFormat::derive(*slot->formatter);
  return slot;
}

// Takes no lock itself; date() holds mutex_ across the call.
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
