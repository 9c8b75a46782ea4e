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

namespace {

using namespace vellumo;
using Clocked = std::chrono::steady_clock;

// Headings, paragraphs with spans and links, nested lists, to-dos, quotes
// and code fences, repeated up to `bytes`.
QString document(int bytes) {
  const QString section = QStringLiteral(
      "## Section heading with `code`\n\n"
      "A paragraph with **bold words**, *italic words*, ~~struck~~ and a [link](https://example.com/page) "
      "to read, then ordinary words that go on for a while before the line ends.\n\n"
      "- first item with `inline code`\n"
      "  - nested item with __bold__\n"
      "    - deeper item with _emphasis_ and ==highlight==\n"
      "- [x] finished task\n"
      "- [ ] open task with <u>underline</u>\n"
      "1. numbered one\n"
      "2. numbered two\n"
      "> a quoted line with an escaped \\* star\n\n"
      "```cpp\nint main() {\n  return 0;\n}\n```\n\n");
  QString text;
  while (text.size() < bytes) text += section;
  return text;
}

// One line of `spans` spans of the four kinds, padded with words to `length`.
QString spannedLine(int spans, int length) {
  const char* kinds[] = {"**ab**", "*ab*", "`ab`", "~~ab~~"};
  QString line;
  for (int i = 0; i < spans; ++i) line += QString::fromLatin1(kinds[i % 4]) + QStringLiteral(" w ");
  while (line.size() < length) line += QStringLiteral("word ");
  line.truncate(length);
  return line;
}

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
  run(state, "document " + std::to_string(kb) + " KB", document(kb * 1024));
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
