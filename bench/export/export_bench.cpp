// Export rendering against a bare pass over the same records in the same
// run:
// - pages to Markdown (engine: BlockMarkdown::render of every page with
//   wikilinks for its mentions; bare: every block's plain text written as
//   one line of the page's text, which is the least any export writes, so
//   the ratio is the cost of the Markdown rules themselves);
// - a collection to CSV (engine: MarkdownCsvExporter::csvOf with a value of
//   each kind per entry; bare: nlohmann/json parsing the same stored values
//   and writing each one's first scalar (or the runs' texts) as a quoted
//   cell, without the option names, the number and date forms or the
//   entry filter and order).
//
// VELLUMO_BENCH_EXPORT_PAGES (2,000 pages of 20 blocks) and
// VELLUMO_BENCH_EXPORT_ENTRIES (10,000) set the sizes. Blocks per second and
// the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "model/blocks/inline_content.h"
#include "export/block_markdown.h"
#include "export/markdown_csv_exporter.h"

namespace vellumo {
namespace {

using Clocked = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

int sizeFromEnv(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int value = text == nullptr ? 0 : std::atoi(text);
  return value > 0 ? value : fallback;
}

// Twenty blocks of every kind a page holds: headings, paragraphs with marks,
// links and mentions, nested bullets and numbers, to-dos, a quote, a
// callout, code and a divider.
std::vector<Block> page(int index) {
  const std::string n = std::to_string(index);
  const BlockText marked({TextRun("Block " + n + " holds "), TextRun("bold words", {TextMark::bold}),
                          TextRun(", a_snake_name and 1. things "), TextRun("code `x`", {TextMark::code}),
                          TextRun(" with "), TextRun("a link", {}, {}, "https://example.com/page(" + n + ")"),
                          TextRun(" and "), MentionRun{"page" + n}, TextRun(" ==highlight== to escape.")});
  const auto make = [&](const char* type, int depth, BlockText text, nlohmann::ordered_json props = {}) {
    Block b;
    b.type = type;
    b.depth = depth;
    b.text = std::move(text);
    b.props = props.is_null() ? nlohmann::ordered_json::object() : std::move(props);
    return b;
  };
  const BlockText plain = InlineContent::fromText("Ordinary words of page " + n + " that need no escape at all");
  return {make("heading1", 0, plain),
          make("paragraph", 0, marked),
          make("paragraph", 0, plain),
          make("bulleted", 0, marked),
          make("bulleted", 1, plain),
          make("numbered", 2, marked),
          make("numbered", 2, plain),
          make("todo", 0, plain, {{"checked", true}}),
          make("todo", 0, marked),
          make("heading2", 0, plain),
          make("quote", 0, marked),
          make("callout", 0, plain, {{"icon", "emoji:💡"}}),
          make("code", 0, InlineContent::fromText("int main() {\n  return ```0;\n}"), {{"language", "cpp"}}),
          make("divider", 0, {}),
          make("paragraph", 0, marked),
          make("toggle", 0, plain),
          make("paragraph", 1, marked),
          make("numbered", 0, plain),
          make("numbered", 0, marked),
          make("paragraph", 0, plain)};
}

std::map<std::string, std::map<bool, double>> meanMicros;  // work -> engine? -> mean µs per run
std::map<std::string, long> blockCounts;

void BM_RenderPages(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  const int pages = sizeFromEnv("VELLUMO_BENCH_EXPORT_PAGES", 2000);
  std::vector<std::vector<Block>> workspace;
  workspace.reserve(pages);
  long blocks = 0;
  for (int i = 0; i < pages; ++i) {
    workspace.push_back(page(i));
    blocks += static_cast<long>(workspace.back().size());
  }
  const MarkdownRenderContext context{[](std::string& out, const std::string& uid) { out += "[[" + uid + "]]"; },
                                      [](const std::string&) { return std::optional<ExportedAttachment>(); }};
  double total = 0;
  long runs = 0;
  for (auto _ : state) {
    const auto start = Clocked::now();
    std::size_t bytes = 0;
    for (const std::vector<Block>& blocksOfPage : workspace) {
      std::string text;
      if (engine) {
        text = BlockMarkdown::render(blocksOfPage, context);
      } else {
        for (const Block& block : blocksOfPage) {
          text += InlineContent::toPlainText(block.text);
          text += '\n';
        }
      }
      bytes += text.size();
      benchmark::DoNotOptimize(text);
    }
    benchmark::DoNotOptimize(bytes);
    const Micros elapsed = Clocked::now() - start;
    state.SetIterationTime(elapsed.count() / 1e6);
    total += elapsed.count();
    ++runs;
  }
  const std::string work = std::to_string(pages) + " pages, " + std::to_string(blocks) + " blocks";
  meanMicros[work][engine] = total / double(runs);
  blockCounts[work] = blocks;
}
BENCHMARK(BM_RenderPages)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

ExportData collection(int entries) {
  ExportData data;
  Page tasks;
  tasks.uid = "tasks";
  tasks.kind = PageKind::collection;
  tasks.title = "Tasks";
  data.pages.push_back(tasks);
  const std::vector<std::pair<const char*, const char*>> columns = {
      {"text", "Notes"}, {"number", "Estimate"}, {"select", "Stage"}, {"multi_select", "Tags"},
      {"date", "Due"},   {"checkbox", "Done"},   {"url", "Link"},     {"created_time", "Created"}};
  for (const auto& [type, name] : columns) {
    PropertyDef property;
    property.uid = std::string("c-") + type;
    property.collectionUid = "tasks";
    property.name = name;
    property.type = type;
    data.propertiesByCollection["tasks"].push_back(property);
  }
  for (const char* option : {"a", "b", "c"}) {
    data.optionsByProperty["c-select"].push_back({option, "c-select", std::string("Stage ") + option, {}, {}, "a", {}, {}, ""});
    data.optionsByProperty["c-multi_select"].push_back({option, "c-multi_select", std::string("Tag, ") + option, {}, {}, "a", {}, {}, ""});
  }
  for (int i = 0; i < entries; ++i) {
    Page entry;
    entry.uid = "e" + std::to_string(i);
    entry.collectionUid = "tasks";
    entry.title = "Entry \"" + std::to_string(i) + "\", with a comma";
    entry.sortKey = std::to_string(1000000 + i);
    data.pages.push_back(entry);
    const auto value = [&](const char* type, std::string json) {
      data.valuesByPage[entry.uid].push_back({entry.uid, std::string("c-") + type, std::move(json), std::nullopt, {}, ""});
    };
    value("text", R"([{"t":"Some notes, "},{"t":"bold","m":["bold"]},{"t":" and more\nlines"}])");
    value("number", "{\"n\":" + std::to_string(i) + ".25}");
    value("select", R"({"o":"b"})");
    value("multi_select", R"({"o":["c","a"]})");
    value("date", R"({"s":"2025-02-07T01:30:00.000Z","t":true})");
    value("checkbox", R"({"c":true})");
    value("url", R"({"u":"https://example.com/a,b"})");
  }
  return data;
}

// The bare side's cell: the texts of a list of runs, or the first value of
// an object as JSON text.
std::string bareCell(const nlohmann::json& value) {
  std::string cell;
  if (value.is_array()) {
    for (const auto& run : value) cell += run.value("t", "");
  } else if (!value.empty()) {
    const auto& first = value.begin().value();
    cell = first.is_string() ? first.get<std::string>() : first.dump();
  }
  return cell;
}

void appendQuoted(std::string& csv, const std::string& cell) {
  csv += '"';
  for (const char c : cell) {
    if (c == '"') csv += '"';
    csv += c;
  }
  csv += '"';
}

void BM_CollectionCsv(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  const int entries = sizeFromEnv("VELLUMO_BENCH_EXPORT_ENTRIES", 10000);
  const ExportData data = collection(entries);
  const ExportTexts texts{"Untitled", "Name", "_Archived", "_Templates"};
  double total = 0;
  long runs = 0;
  for (auto _ : state) {
    const auto start = Clocked::now();
    std::string csv;
    if (engine) {
      csv = MarkdownCsvExporter::csvOf(data, texts, "tasks");
    } else {
      for (const Page& entry : data.pages) {
        if (!entry.collectionUid) continue;
        appendQuoted(csv, entry.title);
        for (const PropertyValueRecord& value : data.valuesByPage.at(entry.uid)) {
          csv += ',';
          appendQuoted(csv, bareCell(nlohmann::json::parse(value.value)));
        }
        csv += "\r\n";
      }
    }
    benchmark::DoNotOptimize(csv);
    const Micros elapsed = Clocked::now() - start;
    state.SetIterationTime(elapsed.count() / 1e6);
    total += elapsed.count();
    ++runs;
  }
  meanMicros["CSV of " + std::to_string(entries) + " entries, 8 columns"][engine] = total / double(runs);
}
BENCHMARK(BM_CollectionCsv)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumo

int main(int argc, char** argv) {
  using namespace vellumo;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("Mean per run:\n");
  for (const auto& [work, byKind] : meanMicros) {
    if (byKind.count(true) == 0 || byKind.count(false) == 0) continue;
    std::printf("  %-40s engine %10.1f ms  bare %9.1f ms  ratio %.1f", work.c_str(), byKind.at(true) / 1000,
                byKind.at(false) / 1000, byKind.at(true) / byKind.at(false));
    if (blockCounts.count(work)) std::printf("  %.0f blocks/s", double(blockCounts.at(work)) / (byKind.at(true) / 1e6));
    std::printf("\n");
  }
  return 0;
}
