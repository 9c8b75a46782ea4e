// Markdown import against the bare plain-text path in the same run: 100 KB
// and 1 MB of mixed Markdown, and one line of 4,500 and of 45,000
// characters with 500 and 5,000 spans. The bare side turns the same lines
// into one unstyled paragraph each. Times per KB are printed at the end; an
// import that stays linear costs the same per KB at both sizes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "editor/input/markdown_importer.h"
#include "markdown_text.h"

namespace {

using namespace vellumo;
using Clocked = std::chrono::steady_clock;

using bench::spannedLine;

std::map<std::string, std::map<bool, double>> perKb;  // work -> engine? -> µs per KB

void run(benchmark::State& state, const std::string& work, const QString& text) {
  const bool engine = state.range(0) != 0;
  double total = 0;
  std::size_t count = 0;
  for (auto _ : state) {
    const auto start = Clocked::now();
    if (engine) {
      benchmark::DoNotOptimize(MarkdownImporter::parse(text));
    } else {
      std::vector<BlockSpec> blocks;
      for (const auto& line : text.split(u'\n')) {
        blocks.push_back(BlockSpec::forType(BlockType::paragraph, 0, BlockText::normalize({TextRun(line.toStdString())})));
      }
      benchmark::DoNotOptimize(blocks);
    }
    const std::chrono::duration<double, std::micro> elapsed = Clocked::now() - start;
    state.SetIterationTime(elapsed.count() / 1e6);
    total += elapsed.count();
    ++count;
  }
  perKb[work][engine] = total / double(count) / (double(text.size()) / 1024.0);
}

void BM_ParseDocument(benchmark::State& state) {
  const int kb = int(state.range(1));
  run(state, "document " + std::to_string(kb) + " KB", bench::markdownDocument(kb * 1024));
}
BENCHMARK(BM_ParseDocument)->ArgsProduct({{1, 0}, {100, 1024}})->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ParseSpannedLine(benchmark::State& state) {
  const int spans = int(state.range(1));
  run(state, "line of " + std::to_string(spans * 9) + " chars, " + std::to_string(spans) + " spans",
      QStringLiteral("# x\n") + spannedLine(spans, spans * 9));
}
BENCHMARK(BM_ParseSpannedLine)->ArgsProduct({{1, 0}, {500, 5000}})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("Per KB of text, mean per run:\n");
  for (const auto& [work, byKind] : perKb) {
    if (byKind.count(true) == 0 || byKind.count(false) == 0) continue;
    std::printf("  %-36s engine %9.2f us/KB  bare %8.2f us/KB  ratio %.1f\n", work.c_str(), byKind.at(true),
                byKind.at(false), byKind.at(true) / byKind.at(false));
  }
  return 0;
}
