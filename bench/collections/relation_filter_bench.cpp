// One keystroke in a relation editor over a target collection of 50,000
// entries, 5 of them linked: typing "réun" letter by letter, each keystroke
// filtering the linked pages and then the entries by the titles folded when
// they were loaded, leaving out the linked ones and checking for an exact
// title (the create row). The bare figure does the same per keystroke by
// hand over the same folded titles: fold the typed text, QString::contains
// over every title, a flag per entry for the linked ones and a comparison
// for the exact title. Loading and folding the titles is outside both
// figures; widgets are not part of either.
#include <benchmark/benchmark.h>

#include <QtCore/QString>

#include <string>
#include <vector>

#include "collections/editors/relation_filter.h"
#include "model/search_text/search_text.h"

namespace vellumo::bench {
namespace {

constexpr int kEntries = 50000;
constexpr int kLinked = 5;
const QStringList kRelationKeystrokes = {QStringLiteral("r"), QStringLiteral("ré"), QStringLiteral("réu"),
                                         QStringLiteral("réun")};

std::vector<LinkedPage> makeEntries() {
  const char* words[] = {"Réunion", "Rapport", "Essai", "Client", "Projet", "Revue", "Appel", "Note"};
  std::vector<LinkedPage> entries;
  entries.reserve(kEntries);
  for (int i = 0; i < kEntries; ++i) {
    LinkedPage page;
    page.uid = QStringLiteral("e%1").arg(i).toStdString();
    page.title = QStringLiteral("%1 %2").arg(QString::fromUtf8(words[i % 8])).arg(i).toStdString();
    entries.push_back(std::move(page));
  }
  return entries;
}

std::vector<LinkedPage> linkedOf(const std::vector<LinkedPage>& entries) {
  std::vector<LinkedPage> linked;
  for (int i = 0; i < kLinked; ++i) linked.push_back(entries[std::size_t(i) * 997]);
  return linked;
}

void perKeystroke(benchmark::State& state) {
  state.counters["keystrokes"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kRelationKeystrokes.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RelationFilterKeystroke(benchmark::State& state) {
  const auto entries = makeEntries();
  RelationFilter filter(linkedOf(entries));
  filter.setCandidates(entries);
  std::size_t shown = 0;
  for (auto _ : state) {
    for (const QString& typed : kRelationKeystrokes) {
      const auto rows = filter.rows(typed);
      shown += rows.size();
      benchmark::DoNotOptimize(rows.data());
    }
  }
  perKeystroke(state);
  benchmark::DoNotOptimize(shown);
}

void BM_BareRelationContains(benchmark::State& state) {
  const auto entries = makeEntries();
  const auto linked = linkedOf(entries);
  std::vector<QString> linkedFolded;
  for (const auto& page : linked) linkedFolded.push_back(SearchText::normalize(QString::fromStdString(page.title)));
  std::vector<QString> folded;
  std::vector<char> isLinked(entries.size(), 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    folded.push_back(SearchText::normalize(QString::fromStdString(entries[i].title)));
    if (i % 997 == 0 && i / 997 < std::size_t(kLinked)) isLinked[i] = 1;
  }
  std::size_t shown = 0;
  for (auto _ : state) {
    for (const QString& typed : kRelationKeystrokes) {
      const QString query = SearchText::normalize(typed.trimmed());
      std::vector<std::size_t> rows;
      for (std::size_t i = 0; i < linkedFolded.size(); ++i) {
        if (linkedFolded[i].contains(query)) rows.push_back(i);
      }
      bool named = false;
      for (std::size_t i = 0; i < folded.size(); ++i) {
        if (!named && folded[i] == query) named = true;
        if (folded[i].contains(query) && isLinked[i] == 0) rows.push_back(i);
      }
      if (!named) rows.push_back(folded.size());
      shown += rows.size();
      benchmark::DoNotOptimize(rows.data());
    }
  }
  perKeystroke(state);
  benchmark::DoNotOptimize(shown);
}

BENCHMARK(BM_RelationFilterKeystroke)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRelationContains)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellumo::bench
