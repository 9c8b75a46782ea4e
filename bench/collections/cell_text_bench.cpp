// Formatting 100,000 cells with CellText::format: plain, currency and
// percent numbers and dates with and without a time, in German, with the
// formatters already cached. The bare figure formats the same numbers and
// dates with ICU formatters built beforehand and held in hand, converting
// each text to UTF-8 as ours does; ours also looks the formatters up by key
// and reads the property's config, and writes the numbers and dates whose
// text it can write directly (checked against the same ICU formatters when
// they are made) without calling ICU.
#include <benchmark/benchmark.h>

#include <unicode/currunit.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>

#include "collection_world.h"
#include "collections/cell_text.h"
#include "model/properties/date_text.h"

namespace vellumo::bench {
namespace {

constexpr int kCells = 100000;
const std::string kLocale = "de";

struct Cells {
  std::vector<PropertyDef> properties;  // plain, currency, percent, date, date with time
  std::vector<PropertyValue> values;    // cell i shows values[i] of properties[i % 5]
  CollectionSchema schema;

  Cells() {
    const auto def = [&](const char* type, nlohmann::ordered_json config) {
      PropertyDef p;
      p.uid = std::to_string(properties.size());
      p.type = type;
      p.config = std::move(config);
      properties.push_back(p);
    };
    def("number", nlohmann::ordered_json::object());
    def("number", {{"format", "currency"}, {"currency", "EUR"}});
    def("number", {{"format", "percent"}, {"decimals", 1}});
    def("date", nlohmann::ordered_json::object());
    def("date", {{"hasTime", true}});
    const auto day0 = *DateText::parse("2024-01-01", false);
    for (int i = 0; i < kCells; ++i) {
      const double n = 1234.5678 * (i % 977) - 50000;
      switch (i % 5) {
        case 3: values.push_back(DateValue::absolute(day0 + std::chrono::days(i % 700))); break;
        case 4: values.push_back(DateValue::absolute(day0 + std::chrono::minutes(i * 37), std::nullopt, true)); break;
        default: values.push_back(NumberValue{n});
      }
    }
  }
};

const Cells& cells() {
  static const Cells instance;
  return instance;
}

void BM_CellText(benchmark::State& state) {
  const Cells& c = cells();
  const CellTextLabels labels{"Heute", "Ja", "Nein", "Ohne Titel"};
  const CellText::Time time{};
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (int i = 0; i < kCells; ++i) {
      const auto text = CellText::format(c.properties[i % 5], c.values[i], c.schema, time, time, kLocale, labels);
      bytes += text->size();
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_BareIcu(benchmark::State& state) {
  namespace number = icu::number;
  const Cells& c = cells();
  const icu::Locale locale(kLocale.c_str());
  UErrorCode status = U_ZERO_ERROR;
  const auto plain = number::NumberFormatter::withLocale(locale).precision(number::Precision::maxFraction(6));
  const auto currency = number::NumberFormatter::withLocale(locale).unit(icu::CurrencyUnit(u"EUR", status));
  const auto percent = number::NumberFormatter::withLocale(locale)
                           .unit(icu::MeasureUnit::getPercent())
                           .precision(number::Precision::fixedFraction(1));
  icu::SimpleDateFormat day(u"d. MMM y", locale, status);
  day.adoptTimeZone(icu::TimeZone::createTimeZone(u"UTC"));
  icu::SimpleDateFormat withTime(u"d. MMM y HH:mm", locale, status);
  const number::LocalizedNumberFormatter* numbers[] = {&plain, &currency, &percent};
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (int i = 0; i < kCells; ++i) {
      std::string out;
      icu::UnicodeString text;
      if (const auto* n = c.values[i].as<NumberValue>()) {
        UErrorCode s = U_ZERO_ERROR;
        text = numbers[i % 5]->formatDouble(n->n, s).toString(s);
      } else {
        const auto* date = c.values[i].as<DateValue>();
        const double ms =
            static_cast<double>(std::chrono::floor<std::chrono::milliseconds>(*date->start()).time_since_epoch().count());
        (date->hasTime() ? withTime : day).format(ms, text);
      }
      text.toUTF8String(out);
      bytes += out.size();
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_CellText)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareIcu)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumo::bench
