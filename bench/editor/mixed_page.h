// The mixed page of the editor benchmarks: paragraphs with marks and links,
// headings, lists, to-dos, quotes, code with newlines, callouts, toggles,
// dividers and mentions, its plain text for the bare baselines, and the
// programs' shared main.
#pragma once

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <chrono>
#include <cstdio>
#include <functional>

#include <string>
#include <vector>

#include "model/blocks/block.h"
#include "model/blocks/inline_content.h"
#include "store/sort_key/sort_key.h"

#include "../store/bench_support.h"

namespace vellumo::bench {

using namespace vellumo;

// Whether the document's layout has reached its last block.
inline bool laidOutToTheEnd(const QTextDocument& document) { return document.lastBlock().layout()->lineCount() > 0; }

// Runs the event loop until `done`; the slowest turn goes to `slowest` when
// one is given.
inline void runUntil(const std::function<bool()>& done, Elapsed* slowest = nullptr) {
  while (!done()) {
    const auto turn = std::chrono::steady_clock::now();
    QCoreApplication::processEvents();
    if (slowest != nullptr) *slowest = std::max(*slowest, Elapsed(std::chrono::steady_clock::now() - turn));
  }
}

inline std::vector<Block> mixedPage(int n) {
  const auto keys = SortKey::spread(n);
  std::vector<Block> blocks;
  blocks.reserve(n);
  for (int i = 0; i < n; ++i) {
    Block b;
    b.uid = bench::numbered("block", i);
    b.pageUid = "page";
    b.sortKey = keys[i];
    const char* types[] = {"paragraph", "paragraph", "heading2", "bulleted", "todo", "quote", "code", "callout",
                           "numbered", "divider"};
    b.type = types[i % 10];
    b.depth = b.type == std::string("bulleted") ? 1 : 0;
    const std::string words = "Block " + std::to_string(i) + " holds a sentence of ordinary words to lay out";
    if (b.type != std::string("divider")) {
      b.text = BlockText({TextRun(words + " "), TextRun("bold", {TextMark::bold}),
                          TextRun(" link", {}, std::nullopt, "https://example.com/" + std::to_string(i)),
                          MentionRun{"0123456789abcdef0123456789abcdef"},
                          TextRun(b.type == std::string("code") ? "\nline two" : " end")});
    }
    if (b.type == std::string("callout")) b.props = b.blockType().defaultProps();
    blocks.push_back(std::move(b));
  }
  return blocks;
}

inline QString plainTextOf(const std::vector<Block>& blocks) {
  QString text;
  for (const auto& b : blocks) {
    text += QString::fromStdString(InlineContent::toPlainText(b.text));
    text += '\n';
  }
  return text;
}

// The main of an editor benchmark: a widget application (offscreen unless a
// platform is set), the benchmarks, then the engine-against-bare means.
// `start` makes the program's world and hands its totals; `end` drops it
// while the application still exists.
inline int runWithTotals(int argc, char** argv, const char* title, const std::function<EngineBareTotals*()>& start,
                         const std::function<void()>& end) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  EngineBareTotals* totals = start();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("%s\n", title);
  totals->print();
  end();
  return 0;
}

}  // namespace vellumo::bench
