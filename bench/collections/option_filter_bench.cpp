// One keystroke in an option editor over a status property of 1,000
// options: typing "réal" letter by letter, each keystroke filtering the
// names folded when the editor opened, regrouping the rows todo, doing,
// done, and checking for an exact name (the create row). The bare figure
// does the same per keystroke by hand over the same folded names: fold the
// typed text, QString::contains over every name, std::stable_sort by group
// and a std::find for the exact name. Opening the editor (folding the
// names) is outside both figures; widgets are not part of either.
#include <benchmark/benchmark.h>

#include <QtCore/QString>

#include <algorithm>
#include <string>
#include <vector>

#include "collections/editors/option_filter.h"
#include "model/search_text/search_text.h"

namespace vellumo::bench {
namespace {

constexpr int kOptions = 1000;
const QStringList kKeystrokes = {QStringLiteral("r"), QStringLiteral("ré"), QStringLiteral("réa"),
                                 QStringLiteral("réal")};

std::vector<PropertyOption> makeOptions() {
  const char* words[] = {"Réalisme", "Roman", "Essai", "Poésie", "Théâtre", "Récit", "Conte", "Nouvelle"};
  const StatusGroup groups[] = {StatusGroup::todo, StatusGroup::doing, StatusGroup::done};
  std::vector<PropertyOption> options;
  for (int i = 0; i < kOptions; ++i) {
    PropertyOption option{QString::number(i).toStdString(),
                          std::string(1, 'p'),
                          QStringLiteral("%1 %2").arg(QString::fromUtf8(words[i % 8])).arg(i).toStdString(),
                          std::nullopt,
                          groups[(i / 7) % 3],
                          QString::number(i).toStdString()};
    options.push_back(option);
  }
  return options;
}

void BM_OptionFilterKeystroke(benchmark::State& state) {
  const OptionFilter filter(makeOptions(), /*status=*/true);
  std::size_t shown = 0;
  for (auto _ : state) {
    for (const QString& typed : kKeystrokes) {
      const auto rows = filter.rows(typed);
      shown += rows.size();
      benchmark::DoNotOptimize(rows.data());
    }
  }
  state.counters["keystrokes"] = benchmark::Counter(static_cast<double>(state.iterations() * kKeystrokes.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(shown);
}

void BM_BareContains(benchmark::State& state) {
  const auto options = makeOptions();
  std::vector<QString> folded;
  std::vector<int> group;
  for (const auto& option : options) {
    folded.push_back(SearchText::normalize(QString::fromStdString(option.name)));
    group.push_back(option.statusGroup->index());
  }
  std::size_t shown = 0;
  for (auto _ : state) {
    for (const QString& typed : kKeystrokes) {
      const QString query = SearchText::normalize(typed.trimmed());
      std::vector<std::size_t> rows;
      for (std::size_t i = 0; i < folded.size(); ++i) {
        if (folded[i].contains(query)) rows.push_back(i);
      }
      std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) { return group[a] < group[b]; });
      if (std::find(folded.begin(), folded.end(), query) == folded.end()) rows.push_back(folded.size());
      shown += rows.size();
      benchmark::DoNotOptimize(rows.data());
    }
  }
  state.counters["keystrokes"] = benchmark::Counter(static_cast<double>(state.iterations() * kKeystrokes.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(shown);
}

BENCHMARK(BM_OptionFilterKeystroke)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareContains)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellumo::bench

BENCHMARK_MAIN();
