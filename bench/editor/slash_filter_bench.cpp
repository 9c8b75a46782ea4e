// The slash menu's filter per keystroke against a bare loop over the same
// 18 labels in the same run. Each iteration types "numbered" one character
// at a time and filters after each; the bare side only checks whether each
// label contains the typed text, ignoring case.
#include <benchmark/benchmark.h>

#include <array>

#include "editor/input/slash_item_text.h"
#include "editor/input/slash_menu_state.h"
#include "l10n/locale.h"

namespace {

using namespace vellumo;

const QString kSlashBenchTyped = QStringLiteral("numbered");

const std::array<SlashItemText, kSlashActionCount>& slashBenchTexts() {
  static const auto texts = [] {
    const auto core = VellumoCoreLocalizations::load(Locale::parse("en"));
    const auto app = AppLocalizations::load(Locale::parse("en"));
    std::array<SlashItemText, kSlashActionCount> out;
    for (const auto& info : slashActions()) out[static_cast<int>(info.action)] = SlashItemText::of(core, app, info.action);
    return out;
  }();
  return texts;
}

void BM_SlashFilterPerKeystroke(benchmark::State& state) {
  const auto& texts = slashBenchTexts();
  const SlashMenuState::TextLookup lookup = [&texts](SlashAction action) { return texts[static_cast<int>(action)]; };
  for (auto _ : state) {
    for (int n = 1; n <= kSlashBenchTyped.size(); ++n) {
      benchmark::DoNotOptimize(SlashMenuState::filter(kSlashBenchTyped.left(n), lookup));
    }
  }
  state.SetItemsProcessed(state.iterations() * kSlashBenchTyped.size());
}
BENCHMARK(BM_SlashFilterPerKeystroke);

void BM_BareLabelLoopPerKeystroke(benchmark::State& state) {
  const auto& texts = slashBenchTexts();
  for (auto _ : state) {
    for (int n = 1; n <= kSlashBenchTyped.size(); ++n) {
      const QString typed = kSlashBenchTyped.left(n);
      int hits = 0;
      for (const auto& text : texts) hits += text.label.contains(typed, Qt::CaseInsensitive) ? 1 : 0;
      benchmark::DoNotOptimize(hits);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSlashBenchTyped.size());
}
BENCHMARK(BM_BareLabelLoopPerKeystroke);

}  // namespace

BENCHMARK_MAIN();
