/*
 * Formats Qt times with ICU and lets registered records replace ICU's own names and patterns for a
 * locale. A skeleton is first resolved to a pattern, and the pattern then selects a cached
 * formatter by locale and time zone. The records and all caches are guarded by one mutex: methods
 * ending in Locked expect the caller to hold it, while the others take it themselves and must not
 * be called with it held.
 */
#include "l10n/date_formats.h"

#include <QTimeZone>

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace vellumo {
namespace {

icu::UnicodeString ustr(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

QString qstr(const icu::UnicodeString& text) {
  // The length is passed because ICU's buffer need not end in a null. QString copies the
  // characters, so `text` may go away afterwards.
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

template <std::size_t N>
std::array<icu::UnicodeString, N> ustrings(const std::array<std::string, N>& texts) {
  std::array<icu::UnicodeString, N> out;
  for (std::size_t i = 0; i < N; ++i) out[i] = ustr(texts[i]);
  return out;
}

// ICU indexes weekdays from 1 = Sunday, with an unused slot 0.
std::array<icu::UnicodeString, 8> icuWeekdays(const std::array<std::string, 7>& fromSunday) {
  std::array<icu::UnicodeString, 8> out;
  for (std::size_t i = 0; i < 7; ++i) out[i + 1] = ustr(fromSunday[i]);
  return out;
}

// Turns ICU's status codes into std::runtime_error. It must run before the result of the ICU call
// is used or cached.
void check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

}  // namespace

// The symbols of a custom locale, built once; every formatter gets a copy.
struct DateFormats::Custom {
  CustomDateLocale record;
  std::unique_ptr<icu::DateFormatSymbols> symbols;
};

// Registering in the constructor means no instance can format Esperanto from ICU's own data first.
DateFormats::DateFormats() { registerLocale(esperantoDateLocale()); }

DateFormats::~DateFormats() = default;

DateFormats& DateFormats::shared() {
  // Built on first use; the language guarantees a single initialisation even when several threads
  // arrive together.
  static DateFormats instance;
  return instance;
}

// Builds the full symbol set from the record, then installs it and drops what was cached for the
// locale. Registering a name again replaces its earlier record.
void DateFormats::registerLocale(const CustomDateLocale& record) {
  using Symbols = icu::DateFormatSymbols;
  UErrorCode status = U_ZERO_ERROR;
  auto symbols = std::make_unique<Symbols>(icu::Locale(record.name.c_str()), status);
  check(status, "date symbols");
  // Every field a pattern can print is replaced, so nothing of ICU's own
  // data for the locale shows; widths the record lacks take its nearest one.
  auto erasAbbreviated = ustrings(record.erasAbbreviated);
  auto erasFull = ustrings(record.erasFull);
  symbols->setEras(erasAbbreviated.data(), 2);
  symbols->setEraNames(erasFull.data(), 2);
  symbols->setNarrowEras(erasAbbreviated.data(), 2);
  auto monthsFull = ustrings(record.monthsFull);
  auto monthsAbbreviated = ustrings(record.monthsAbbreviated);
  auto monthsNarrow = ustrings(record.monthsNarrow);
  auto weekdaysFull = icuWeekdays(record.weekdaysFull);
  auto weekdaysAbbreviated = icuWeekdays(record.weekdaysAbbreviated);
  auto weekdaysNarrow = icuWeekdays(record.weekdaysNarrow);
  auto quartersAbbreviated = ustrings(record.quartersAbbreviated);
  auto quartersFull = ustrings(record.quartersFull);
  std::array<icu::UnicodeString, 4> quartersNarrow{ustr("1"), ustr("2"), ustr("3"), ustr("4")};
  // Patterns reach the format names through letters such as "MMMM" and the stand-alone ones
  // through "LLLL". Filling only one context would leave ICU's names showing in the other.
  for (auto context : {Symbols::FORMAT, Symbols::STANDALONE}) {
    symbols->setMonths(monthsFull.data(), 12, context, Symbols::WIDE);
    symbols->setMonths(monthsAbbreviated.data(), 12, context, Symbols::ABBREVIATED);
    symbols->setMonths(monthsNarrow.data(), 12, context, Symbols::NARROW);
    symbols->setWeekdays(weekdaysFull.data(), 8, context, Symbols::WIDE);
    symbols->setWeekdays(weekdaysAbbreviated.data(), 8, context, Symbols::ABBREVIATED);
    symbols->setWeekdays(weekdaysAbbreviated.data(), 8, context, Symbols::SHORT);
    symbols->setWeekdays(weekdaysNarrow.data(), 8, context, Symbols::NARROW);
    symbols->setQuarters(quartersAbbreviated.data(), 4, context, Symbols::ABBREVIATED);
    symbols->setQuarters(quartersFull.data(), 4, context, Symbols::WIDE);
    symbols->setQuarters(quartersNarrow.data(), 4, context, Symbols::NARROW);
  }
  auto amPm = ustrings(record.amPm);
  symbols->setAmPmStrings(amPm.data(), 2);

  // Taken only now, because the work above touches no shared state and a failure there leaves the
  // earlier registration intact.
  std::lock_guard lock(mutex_);
  auto custom = std::make_unique<Custom>();
  custom->record = record;
  custom->symbols = std::move(symbols);
  // Anything cached for the locale before was built from ICU's own data.
  std::string prefix = record.name + '\x1f';
  // The prefix includes the separator, so clearing "eo" does not touch a longer locale name that
  // begins with the same letters. generators_ needs no clearing, since a custom locale uses the
  // root generator.
  for (auto* cache : {&patterns_}) {
    for (auto it = cache->begin(); it != cache->end();) it = it->first.rfind(prefix, 0) == 0 ? cache->erase(it) : ++it;
  }
  // Cached formatters hold their own copy of the old symbols and would go on printing them. erase
  // returns the next position, so the loop advances in either branch.
  for (auto it = formatters_.begin(); it != formatters_.end();)
    it = it->first.rfind(prefix, 0) == 0 ? formatters_.erase(it) : ++it;
  custom_[record.name] = std::move(custom);
}

// Generators are created on first use and kept per locale; an empty name stands for the root
// locale.
icu::DateTimePatternGenerator& DateFormats::generatorLocked(const std::string& icuLocale) {
  auto& slot = generators_[icuLocale];
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icuLocale.empty() ? icu::Locale::getRoot() : icu::Locale(icuLocale.c_str());
    // On failure ICU returns null, so the slot stays empty and a later call tries again.
    slot.reset(icu::DateTimePatternGenerator::createInstance(locale, status));
    check(status, "date pattern generator");
  }
  return *slot;
}

std::string DateFormats::patternLocked(std::string_view skeleton, const std::string& localeName) {
  // The separator keeps the two parts of the key apart, so different pairs cannot run together
  // into the same key.
  std::string key = localeName + '\x1f' + std::string(skeleton);
  if (auto it = patterns_.find(key); it != patterns_.end()) return it->second;
  std::string pattern;
  auto custom = custom_.find(localeName);
  if (custom != custom_.end()) {
    // The skeleton must match the table's spelling exactly: "yMMMMd" and "dMMMMy" are different
    // keys, although ICU's generator treats them alike.
    auto entry = custom->second->record.patterns.find(std::string(skeleton));
    if (entry != custom->second->record.patterns.end()) pattern = entry->second;
  }
  // An empty pattern in the record counts as missing and also goes to the generator.
  if (pattern.empty()) {
    // A custom locale outside its table takes the root pattern, not ICU's own
    // data for that locale.
    std::string source = custom != custom_.end() ? std::string() : localeName;
    UErrorCode status = U_ZERO_ERROR;
    pattern = utf8(generatorLocked(source).getBestPattern(ustr(skeleton), status));
    check(status, "date pattern");
  }
  // Reached only after the status check, so a failed lookup is never cached.
  patterns_.emplace(key, pattern);
  return pattern;
}

QString DateFormats::patternFor(std::string_view skeleton, const std::string& localeName) {
  std::lock_guard lock(mutex_);
  return QString::fromStdString(patternLocked(skeleton, localeName));
}

QString DateFormats::formatSkeleton(const QDateTime& time, std::string_view skeleton, const std::string& localeName) {
  std::string pattern;
  {
    // The lock ends with this block because formatPattern takes the same mutex itself.
    std::lock_guard lock(mutex_);
    pattern = patternLocked(skeleton, localeName);
  }
  return formatPattern(time, pattern, localeName);
}

// The ICU zone behind a Qt zone ID, looked up once: building one costs as
// much as formatting a date, so a long list must not build one per call.
const icu::TimeZone* DateFormats::zoneLocked(const std::string& qtZoneId) {
  if (qtZoneId.empty()) return nullptr;
  // The entry is made before the lookup and stays null for an ID ICU lacks, so that failed lookup
  // is remembered too and not repeated.
  auto [it, inserted] = zones_.try_emplace(qtZoneId);
  if (inserted) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(ustr(qtZoneId)));
    // createTimeZone does not return null for an ID it lacks but a zone that behaves like GMT.
    // Without this comparison such times would be printed in GMT instead of at their own offset.
    if (*zone != icu::TimeZone::getUnknown()) it->second = std::move(zone);
  }
  return it->second.get();
}

QString DateFormats::formatPattern(const QDateTime& time, std::string_view pattern, const std::string& localeName) {
  std::string qtZoneId = time.timeSpec() == Qt::UTC ? std::string("UTC") : time.timeZone().id().toStdString();
  std::lock_guard lock(mutex_);
  // A zone ICU knows serves every time in it; one it lacks becomes the
  // time's fixed offset, so each offset needs a formatter of its own.
  const icu::TimeZone* known = zoneLocked(qtZoneId);
  std::string key = localeName + '\x1f' + std::string(pattern) + '\x1f';
  // The sign tells a zone ID from a bare offset: a known zone gives "=Europe/Paris", an unknown
  // one at five and a half hours "+19800".
  key += known ? '=' : '+';
  key += known ? qtZoneId : std::to_string(time.offsetFromUtc());
  auto& formatter = formatters_[key];
  // Also true when an earlier attempt threw after the empty slot was made, so the formatter is
  // then built again.
  if (!formatter) {
    formatter = formatterLocked(pattern, localeName);
    // The formatter takes ownership of the zone it adopts, so it gets a clone and zones_ keeps its
    // own. Qt gives the offset in seconds and ICU wants milliseconds: 19800 becomes 19800000.
    formatter->adoptTimeZone(known ? known->clone()
                                   : new icu::SimpleTimeZone(time.offsetFromUtc() * 1000, ustr("GMT")));
  }
  icu::UnicodeString out;
  // Done under the lock because `formatter` refers to an entry that registerLocale may erase.
  formatter->format(static_cast<UDate>(time.toMSecsSinceEpoch()), out);
  return qstr(out);
}

// Gives the caller a formatter of its own, outside the cache. It keeps ICU's default time zone, as
// only formatPattern sets another.
std::unique_ptr<icu::SimpleDateFormat> DateFormats::createFormatter(std::string_view pattern,
                                                                   const std::string& localeName) {
  std::lock_guard lock(mutex_);
  return formatterLocked(pattern, localeName);
}

std::unique_ptr<icu::SimpleDateFormat> DateFormats::formatterLocked(std::string_view pattern,
                                                                    const std::string& localeName) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::SimpleDateFormat> formatter;
  auto custom = custom_.find(localeName);
  if (custom != custom_.end()) {
    // ASCII digits whatever ICU's data for the locale says.
    formatter = std::make_unique<icu::SimpleDateFormat>(
        ustr(pattern), icu::Locale((localeName + "@numbers=latn").c_str()), status);
    check(status, "date format");
    // Week fields ("e", "w") count from the record's first day, not ICU's.
    // Adopting a calendar reloads ICU's symbols, so the names come after.
    std::unique_ptr<icu::Calendar> calendar(formatter->getCalendar()->clone());
    Qt::DayOfWeek first = custom->second->record.firstDayOfWeek;
    // ICU's numbers are one higher than Qt's, so Monday goes from 1 to 2 and Saturday from 6 to 7.
    // Sunday needs its own case: 7 would become 8, which is no ICU day.
    calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(first == Qt::Sunday ? UCAL_SUNDAY : first + 1));
    // The formatter owns the calendar from here on, hence the release.
    formatter->adoptCalendar(calendar.release());
    formatter->setDateFormatSymbols(*custom->second->symbols);
  } else {
    formatter = std::make_unique<icu::SimpleDateFormat>(ustr(pattern), icu::Locale(localeName.c_str()), status);
    check(status, "date format");
  }
  return formatter;
}

Qt::DayOfWeek DateFormats::firstDayOfWeek(const std::string& localeName) {
  {
    std::lock_guard lock(mutex_);
    // A registered record decides before ICU is asked, so this agrees with the week fields
    // formatterLocked sets up.
    if (auto custom = custom_.find(localeName); custom != custom_.end()) return custom->second->record.firstDayOfWeek;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::Locale(localeName.c_str()), status));
  check(status, "calendar");
  UCalendarDaysOfWeek first = calendar->getFirstDayOfWeek(status);
  // ICU counts from 1 = Sunday, Qt from 1 = Monday to 7 = Sunday.
  return first == UCAL_SUNDAY ? Qt::Sunday : static_cast<Qt::DayOfWeek>(first - 1);
}

// Called for its effect alone: the first use of the shared instance runs the constructor, which
// registers the record. Later calls change nothing.
void registerEsperantoDateFormats() { DateFormats::shared(); }

}  // namespace vellumo
