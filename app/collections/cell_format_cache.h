// CellFormatCache: the number and date formatters behind cell texts,
// built once per key and kept for the life of the program.
//
// Building a formatter parses the locale's patterns, so every distinct key
// is built once per process; painting a cell then only formats. The maps
// never shrink: their keys are bounded by the locales, formats, currencies
// and digit counts in use. Each formatter comes with the direct writing of
// its common numbers and dates (FastNumberFormat, FastDateFormat), checked
// against it when made, so most cells need no call into ICU. Thread-safe: a
// number formatter, once built, is never changed (ICU's number formatters
// may be used from several threads); a date formatter formats under the
// cache's lock, since ICU's date formatters may not.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <optional>

#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>

#include "collections/fast_date_format.h"
#include "collections/fast_number_format.h"

namespace vellumo {

class CellFormatCache {
 public:
  using NumberFormatter = icu::number::LocalizedNumberFormatter;

  // One number formatter with the direct writing of its plain numbers, when
  // that writes what the formatter writes.
  struct NumberSlot {
    NumberFormatter formatter;
    std::optional<FastNumberFormat> fast;

    std::string format(double n) const;
  };

  static CellFormatCache& shared();

  // The locale whose number symbols serve `locale`: the text itself when
  // ICU has number data under exactly that name, else "en".
  const std::string& numberLocale(const std::string& locale);
  // The formatter kept under `key`, made by `make()` on the first use.
  template <typename Make>
  const NumberSlot& number(const std::string& key, Make&& make) {
    // The last key this thread asked for, kept without taking the lock:
    // slots live as long as the program and never change once made.
    thread_local std::string lastKey;
    thread_local const NumberSlot* last = nullptr;
    if (last && lastKey == key) return *last;
    std::lock_guard lock(mutex_);
    auto& slot = numbers_[key];
    if (!slot) slot = made(make());
    lastKey = key;
    last = slot.get();
    return *slot;
  }
  // `wallMs` (a time read on a UTC clock) as text with the pattern kept
  // under `key` (a map of its own) for `locale`; the pattern is made by
  // `makePattern()` on the first use of the key.
  template <typename MakePattern>
  std::string date(const std::string& key, double wallMs, const std::string& locale, MakePattern&& makePattern) {
    thread_local std::string lastKey;
    thread_local const DateSlot* last = nullptr;
    if (!last || lastKey != key) {
      std::lock_guard lock(mutex_);
      auto& slot = dates_[key];
      if (!slot) slot = madeDate(makePattern(), locale);
      lastKey = key;
      last = slot.get();
    }
    if (last->fast) {
      if (auto text = last->fast->format(wallMs)) return std::move(*text);
    }
    std::lock_guard lock(mutex_);
    return formatLocked(*last->formatter, wallMs);
  }

  // How many formatters have been built, for checking that repeated
  // formatting reuses them.
  std::size_t builtCount();

 private:
  struct DateSlot {
    std::unique_ptr<icu::SimpleDateFormat> formatter;  // used under the lock
    std::optional<FastDateFormat> fast;
  };

  static std::unique_ptr<NumberSlot> made(NumberFormatter formatter);
  static std::unique_ptr<DateSlot> madeDate(const std::string& pattern, const std::string& locale);
  static std::string formatLocked(const icu::SimpleDateFormat& formatter, double wallMs);

  std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> numberLocales_;
  std::map<std::string, std::unique_ptr<NumberSlot>, std::less<>> numbers_;
  std::map<std::string, std::unique_ptr<DateSlot>, std::less<>> dates_;
};

}  // namespace vellumo
