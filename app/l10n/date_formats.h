// DateFormats: dates and times as text in a catalogue's locale.
//
// Every date the app shows goes through here with the locale name of its
// catalogue ("de", "pt_BR", "eo"). A skeleton ("yMMMd") becomes the locale's
// pattern: from ICU for the 14 locales ICU serves, from the locale's own
// table for a registered custom locale (Esperanto, whose ICU data is never
// used). An explicit pattern ("EEEEE") is used as it stands with the
// locale's names. For a custom locale, a skeleton outside its table takes
// ICU's locale-neutral (root) pattern, still with the custom names.
//
// Formatters are built once per locale, pattern and time zone and kept.
// Thread-safe.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <QDateTime>
#include <QString>

#include "l10n/custom_date_locale.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class DateFormatSymbols;
class DateTimePatternGenerator;
class SimpleDateFormat;
class TimeZone;
U_NAMESPACE_END

namespace vellumo {

class DateFormats {
 public:
  // With Esperanto already registered.
  DateFormats();
  ~DateFormats();
  DateFormats(const DateFormats&) = delete;
  DateFormats& operator=(const DateFormats&) = delete;

  // The process-wide instance.
  static DateFormats& shared();

  // Makes `locale.name` use the record's names and pattern table from now on.
  void registerLocale(const CustomDateLocale& locale);

  // `time` in its own time zone, as the skeleton's pattern for the locale.
  QString formatSkeleton(const QDateTime& time, std::string_view skeleton, const std::string& localeName);
  // `time` in its own time zone with an explicit pattern.
  QString formatPattern(const QDateTime& time, std::string_view pattern, const std::string& localeName);
  // The pattern a skeleton stands for in the locale.
  QString patternFor(std::string_view skeleton, const std::string& localeName);
  // A new formatter of the pattern with the locale's names (a custom
  // locale's own), in ICU's default time zone, for a caller that keeps it
  // and formats many times itself.
  std::unique_ptr<icu::SimpleDateFormat> createFormatter(std::string_view pattern, const std::string& localeName);
  // The day a calendar week starts on in the locale.
  Qt::DayOfWeek firstDayOfWeek(const std::string& localeName);

 private:
  struct Custom;
  std::string patternLocked(std::string_view skeleton, const std::string& localeName);
  icu::DateTimePatternGenerator& generatorLocked(const std::string& icuLocale);
  const icu::TimeZone* zoneLocked(const std::string& qtZoneId);
  std::unique_ptr<icu::SimpleDateFormat> formatterLocked(std::string_view pattern, const std::string& localeName);

  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Custom>> custom_;
  std::map<std::string, std::unique_ptr<icu::DateTimePatternGenerator>> generators_;
  std::map<std::string, std::string> patterns_;
  std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formatters_;
  // ICU's zone for each Qt zone ID seen; null when ICU does not know the ID.
  std::map<std::string, std::unique_ptr<icu::TimeZone>> zones_;
};

// Registers the Esperanto date names and patterns with the shared
// DateFormats. The shared instance has them from its start, so a call is
// only needed to build it before the first screen; calling again is harmless.
void registerEsperantoDateFormats();

}  // namespace vellumo
