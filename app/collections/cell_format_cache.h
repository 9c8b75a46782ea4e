// CellFormatCache: the number and date formatters behind cell texts,
// built once per key and kept for the life of the program.
//
// Building a formatter parses the locale's patterns, so every distinct key
// is built once per process; painting a cell then only formats. The maps
// never shrink: their keys are bounded by the locales, formats, currencies
// and digit counts in use. Thread-safe: a number formatter, once built, is
// never changed (ICU's number formatters may be used from several threads);
// a date formatter formats under the cache's lock, since ICU's date
// formatters may not.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>

namespace vellumo {

class CellFormatCache {
 public:
  using NumberFormatter = icu::number::LocalizedNumberFormatter;

  static CellFormatCache& shared();

  // The locale whose number symbols serve `locale`: the text itself when
  // ICU has number data under exactly that name, else "en".
  const std::string& numberLocale(const std::string& locale);
  // The formatter kept under `key`, made by `make()` on the first use.
  template <typename Make>
  const NumberFormatter& number(const std::string& key, Make&& make) {
    std::lock_guard lock(mutex_);
    auto& slot = numbers_[key];
    if (!slot) slot = std::make_unique<NumberFormatter>(make());
    return *slot;
  }
  // `wallMs` (a time read on a UTC clock) as text with the pattern kept
  // under `key` (a map of its own) for `locale`; the pattern is made by
  // `makePattern()` on the first use of the key.
  template <typename MakePattern>
  std::string date(const std::string& key, double wallMs, const std::string& locale, MakePattern&& makePattern) {
    std::lock_guard lock(mutex_);
    auto& slot = dates_[key];
    if (!slot) slot = utcFormatter(makePattern(), locale);
    return formatLocked(*slot, wallMs);
  }

  // How many formatters have been built, for checking that repeated
  // formatting reuses them.
  std::size_t builtCount();

 private:
  static std::unique_ptr<icu::SimpleDateFormat> utcFormatter(const std::string& pattern, const std::string& locale);
  static std::string formatLocked(const icu::SimpleDateFormat& formatter, double wallMs);

  std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> numberLocales_;
  std::map<std::string, std::unique_ptr<NumberFormatter>, std::less<>> numbers_;
  std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>, std::less<>> dates_;
};

}  // namespace vellumo
