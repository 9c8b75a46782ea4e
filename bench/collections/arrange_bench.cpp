// Arranging 50,000 entries in memory by three text sorts and a select
// group (arrangeEntries: sort keys worked out once per entry, then the
// sort, then the groups), with and without the group, against std::sort of
// the same entries into the same order on keys made before the timing
// starts. The bare figure covers the sort alone: ours also reads and folds
// the texts, moves the entries into their order and copies them into the
// groups.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <tuple>

#include "collection_world.h"
#include "model/collections/entry_groups.h"
#include "model/blocks/inline_content.h"
#include "model/search_text/search_text.h"

#include <QString>

namespace vellumo::bench {
namespace {

struct Arrangement {
  std::vector<PropertyDef> properties;
  std::vector<PropertyOption> options;
  std::vector<ViewEntry> entries;
  CollectionViewConfig config;

  Arrangement() {
    const auto def = [&](const std::string& uid, const char* type) {
      PropertyDef p;
      p.uid = uid;
      p.collectionUid = "c";
      p.type = type;
      p.sortKey = uid;
      properties.push_back(p);
    };
    for (const char* uid : {"t0", "t1", "t2"}) def(uid, "text");
    def("s", "select");
    for (int o = 0; o < 8; ++o) options.push_back({"o" + std::to_string(o), "s", "Option", {}, {}, "a" + std::to_string(o)});
    // Texts with capitals and accents, so folding has work to do; few
    // distinct first keys, so the later rules decide often.
    const char* words[] = {"Äpfel", "apfel", "Birne", "birne", "Çerez", "dátil", "Eiche", "Zebra"};
    const int count = sizeFromEnv("VELLUMO_BENCH_ENTRIES", 50000, 10);
    for (int e = 0; e < count; ++e) {
      ViewEntry entry;
      entry.uid = numbered("e", e);
      entry.title = entry.uid;
      entry.sortKey = numbered("a", e % 1000);
      entry.values.emplace("t0", TextValue{InlineContent::fromText(words[e % 8])});
      entry.values.emplace("t1", TextValue{InlineContent::fromText(std::string(words[(e / 8) % 8]) + " " +
                                                                   std::to_string(e % 13))});
      entry.values.emplace("t2", TextValue{InlineContent::fromText(numbered("Wort ", (e * 7919) % 50000))});
      if (e % 10) entry.values.emplace("s", SelectValue{"o" + std::to_string(e % 8)});
      entries.push_back(std::move(entry));
    }
    std::reverse(entries.begin(), entries.end());
    config.sorts = {{"t0", false}, {"t1", true}, {"t2", false}};
    config.group = BoardGroupConfig{"s", {}, {}, false};
  }
};

const Arrangement& arrangement() {
  static const Arrangement instance;
  return instance;
}

void BM_ArrangeEntries(benchmark::State& state) {
  const Arrangement& a = arrangement();
  const SchemaLookup lookup(a.properties, a.options);
  CollectionViewConfig config = a.config;
  if (!state.range(0)) config.group.reset();
  std::size_t groups = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<ViewEntry> copy = a.entries;
    state.ResumeTiming();
    ArrangedEntries arranged = arrangeEntries(std::move(copy), config, lookup);
    groups = arranged.groups ? arranged.groups->size() : 0;
    benchmark::DoNotOptimize(arranged);
    // Freeing the result is not part of arranging.
    state.PauseTiming();
    { const ArrangedEntries gone = std::move(arranged); }
    state.ResumeTiming();
  }
  state.counters["groups"] = static_cast<double>(groups);
}

// The same order as ours (each text rule by its folded, then lower-cased,
// then raw text; then sort key, then uid) on keys made before the timing.
void BM_BareSortOnKeys(benchmark::State& state) {
  const Arrangement& a = arrangement();
  struct Text {
    QString folded, lowered, raw;
  };
  struct Key {
    Text rules[3];
    QString sortKey, uid;
  };
  std::vector<Key> keys;
  for (const ViewEntry& entry : a.entries) {
    Key key;
    const char* uids[] = {"t0", "t1", "t2"};
    for (int r = 0; r < 3; ++r) {
      const QString raw = QString::fromStdString(InlineContent::toPlainText(entry.values.at(uids[r]).as<TextValue>()->runs));
      key.rules[r] = {SearchText::foldChars(raw), raw.toLower(), raw};
    }
    key.sortKey = QString::fromStdString(entry.sortKey);
    key.uid = QString::fromStdString(entry.uid);
    keys.push_back(std::move(key));
  }
  const auto compareText = [](const Text& x, const Text& y) {
    if (const int c = x.folded.compare(y.folded)) return c;
    if (const int c = x.lowered.compare(y.lowered)) return c;
    return x.raw.compare(y.raw);
  };
  const bool descending[] = {false, true, false};
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Key> copy = keys;
    state.ResumeTiming();
    std::sort(copy.begin(), copy.end(), [&](const Key& x, const Key& y) {
      for (int r = 0; r < 3; ++r) {
        if (const int c = compareText(x.rules[r], y.rules[r])) return descending[r] ? c > 0 : c < 0;
      }
      if (const int c = x.sortKey.compare(y.sortKey)) return c < 0;
      return x.uid < y.uid;
    });
    benchmark::DoNotOptimize(copy);
    // Nor is freeing the sorted keys part of the sort.
    state.PauseTiming();
    { const std::vector<Key> gone = std::move(copy); }
    state.ResumeTiming();
  }
}

BENCHMARK(BM_ArrangeEntries)->ArgName("group")->Arg(1)->Arg(0)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSortOnKeys)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumo::bench
