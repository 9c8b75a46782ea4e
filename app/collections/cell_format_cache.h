// CellFormatCache: the number formatters and date patterns behind cell
// texts, built once per key and kept for the life of the program.
//
// Building a formatter parses the locale's patterns, so every distinct key
// is built once per process; painting a cell then only formats. The maps
// never shrink: their keys are bounded by the locales, formats, currencies
// and digit counts in use. Thread-safe: a formatter, once built, is never
// changed, and ICU's number formatters may be used from several threads.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <unicode/numberformatter.h>

namespace vellumo {

class CellFormatCache {
 public:
  using NumberFormatter = icu::number::LocalizedNumberFormatter;

  static CellFormatCache& shared();

  // The locale whose number symbols serve `locale`: the text itself when
  // ICU has number data under exactly that name, else "en".
  const std::string& numberLocale(const std::string& locale);
  // The formatter kept under `key`, made by `make` on the first use.
  const NumberFormatter& number(const std::string& key, const std::function<NumberFormatter()>& make);
  // The date pattern kept under `key` (a map of its own), made by `make`
  // on the first use.
  const std::string& datePattern(const std::string& key, const std::function<std::string()>& make);

  // How many formatters and patterns have been built, for checking that
  // repeated formatting reuses them.
  std::size_t builtCount();

 private:
  std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> numberLocales_;
  std::map<std::string, std::unique_ptr<NumberFormatter>, std::less<>> numbers_;
  std::map<std::string, std::string, std::less<>> dates_;
};

}  // namespace vellumo
