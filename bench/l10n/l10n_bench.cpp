// The cost of the localized texts on the paths the app takes most: loading
// every catalogue for the chosen locale at start-up, dates in long lists
// through the shared formatters, and plural texts for many counts.
#include <benchmark/benchmark.h>

#include <array>

#include <QDateTime>
#include <QTimeZone>

#include "l10n/app_localizations.h"
#include "l10n/date_formats.h"
#include "l10n/fenwyk_localizations.h"
#include "l10n/orbisk_sync_localizations.h"
#include "l10n/tessary_localizations.h"
#include "l10n/vellumo_core_localizations.h"

namespace {

using vellumo::Locale;

constexpr int kItems = 10000;

const std::array<Locale, 6> kStartupLocales{{{"en", ""}, {"de", ""}, {"ja", ""}, {"ru", ""}, {"pt", "BR"}, {"eo", ""}}};
const std::array<const char*, 3> kDateLocales{"de", "ja", "eo"};
const std::array<const char*, 2> kSkeletons{"yMMMMd", "yMd"};
const std::array<Locale, 4> kPluralLocales{{{"ru", ""}, {"pl", ""}, {"fr", ""}, {"ja", ""}}};

// What start-up does once the locale is known: one load per catalogue.
void BM_LoadAllCatalogues(benchmark::State& state) {
  const Locale& locale = kStartupLocales[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) {
    benchmark::DoNotOptimize(vellumo::AppLocalizations::load(locale));
    benchmark::DoNotOptimize(vellumo::VellumoCoreLocalizations::load(locale));
    benchmark::DoNotOptimize(vellumo::OrbiskSyncLocalizations::load(locale));
    benchmark::DoNotOptimize(vellumo::TessaryLocalizations::load(locale));
    benchmark::DoNotOptimize(vellumo::FenwykLocalizations::load(locale));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(locale.toString());
}
BENCHMARK(BM_LoadAllCatalogues)->DenseRange(0, static_cast<int>(kStartupLocales.size()) - 1);

// 10k different days (a long list of notes), in UTC or in the machine's
// own zone as the app shows them, each through the shared formatters.
void BM_FormatSkeleton(benchmark::State& state) {
  const std::string locale = kDateLocales[static_cast<std::size_t>(state.range(0))];
  const char* skeleton = kSkeletons[static_cast<std::size_t>(state.range(1))];
  const bool local = state.range(2) != 0;
  std::vector<QDateTime> times;
  times.reserve(kItems);
  const QDateTime start(QDate(2020, 1, 1), QTime(9, 30), Qt::UTC);
  for (int i = 0; i < kItems; ++i) {
    QDateTime time = start.addSecs(static_cast<qint64>(i) * 86400 + i * 37);
    times.push_back(local ? time.toLocalTime() : time);
  }
  vellumo::DateFormats& formats = vellumo::DateFormats::shared();
  for (auto _ : state) {
    for (const QDateTime& time : times) benchmark::DoNotOptimize(formats.formatSkeleton(time, skeleton, locale));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  state.SetLabel(locale + " " + skeleton + (local ? " local" : " UTC"));
}
BENCHMARK(BM_FormatSkeleton)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A plural text of the sync catalogue for the counts 0..9999.
void BM_PluralText(benchmark::State& state) {
  const Locale& locale = kPluralLocales[static_cast<std::size_t>(state.range(0))];
  const auto texts = vellumo::OrbiskSyncLocalizations::load(locale);
  for (auto _ : state) {
    for (int count = 0; count < kItems; ++count) benchmark::DoNotOptimize(texts.changesToSend(count));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  state.SetLabel(locale.toString());
}
BENCHMARK(BM_PluralText)->DenseRange(0, static_cast<int>(kPluralLocales.size()) - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
