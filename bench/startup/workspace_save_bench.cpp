// One edited block saved the way the open editors save it, before and after
// the workspace: through a container lookup that builds a new saver and
// unit of work over the registered store parts for every save, and through
// the workspace's own saver reached from the editor's held workspace. Both
// write the same block of a 50-block page in a database of 20,000 blocks,
// in the same run; the means and their ratio are printed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "attachments/attachment_locations.h"
#include "model/blocks/inline_content.h"
#include "log/app_folders.h"
#include "platform/clock.h"
#include "platform/secure_storage.h"
#include "platform/service_locator.h"
#include "platform/timer_source.h"
#include "startup/held_service.h"
#include "startup/workspace.h"
#include "store/engine/app_database.h"
#include "store/pages/create_page.h"
#include "store/write/save_blocks.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"
#include "store/write/unit_of_work.h"

#include "../../tests/support/memory_keychain.h"
#include "../store/bench_support.h"

namespace {

using namespace vellumo;
using bench::Elapsed;
using bench::finish;
using bench::numbered;

constexpr int kFillPages = 400;
constexpr int kBlocksPerPage = 50;

Block paragraph(const std::string& pageUid, long n, const std::string& text) {
  Block block;
  block.uid = numbered("b", n);
  block.pageUid = pageUid;
  block.sortKey = numbered("a", n);
  block.type = "paragraph";
  block.text = BlockText::fromJson(nlohmann::ordered_json::array({{{"t", text}}}));
  return block;
}

struct World {
  std::filesystem::path folder = bench::runFolder("vellumo-bench-workspace-save");
  std::shared_ptr<Workspace> workspace;
  // The recipes the editors' saves went through before the workspace.
  ServiceLocator container;
  std::string pageUid;
  long edits = 0;

  World() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto folders = std::make_shared<AppFolders>(folder);
    Workspace::Platform platform{
        folders, unowned<const Clock>(&SystemClock::instance()),
        std::make_shared<SecureStorage>(std::make_unique<testing::MemoryKeychain>(), folder, QtTimerSource::instance()),
        std::make_shared<AttachmentLocations>(*folders)};
    workspace = std::make_shared<Workspace>(AppDatabase::openInBackground(folder / AppDatabase::kFileName), platform);
    CreatePage create(workspace->pages(), workspace->unitOfWork());
    long n = 0;
    for (int p = 0; p < kFillPages; ++p) {
      const Page page = finish(create.call(std::nullopt, "Page " + std::to_string(p)));
      BlockChanges fill{page.uid, {}, {}};
      for (int b = 0; b < kBlocksPerPage; ++b) fill.upserted.push_back(paragraph(page.uid, n++, "text of the block"));
      finish(workspace->saveBlocks().call(std::move(fill)));
      pageUid = page.uid;
    }

    Workspace& parts = *workspace;
    container.registerSingleton<StoreContext>(parts.share(parts.storeContext()));
    container.registerSingleton<HlcSource>(parts.share(parts.stamps()));
    container.registerSingleton<AppDatabase>(parts.share(parts.database()));
    container.registerFactory<UnitOfWork>([](ServiceLocator& l) {
      auto database = l.get<AppDatabase>();
      return holding(std::make_unique<UnitOfWork>(*database), database);
    });
    container.registerFactory<SaveBlocks>([](ServiceLocator& l) {
      auto context = l.get<StoreContext>();
      auto unitOfWork = l.get<UnitOfWork>();
      auto stamps = l.get<HlcSource>();
      return holding(std::make_unique<SaveBlocks>(*context, *unitOfWork, *stamps), context, unitOfWork, stamps);
    });
  }
  ~World() {
    container.clear();
    finish(workspace->database().closeQuietly());
    workspace.reset();
    std::filesystem::remove_all(folder);
  }

  // The last page's first block, with a new text each time.
  BlockChanges nextEdit() {
    const long first = static_cast<long>(kFillPages - 1) * kBlocksPerPage;
    return BlockChanges{pageUid, {paragraph(pageUid, first, "edit " + std::to_string(++edits))}, {}};
  }
};

std::unique_ptr<World> theWorld;
bench::Mean throughLookup;
bench::Mean throughWorkspace;

void BM_SaveThroughContainerLookup(benchmark::State& state) {
  World& w = *theWorld;
  for (auto _ : state) {
    BlockChanges changes = w.nextEdit();
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<SaveBlocks> save = w.container.get<SaveBlocks>();
    finish(save->call(std::move(changes)));
    throughLookup.record(state, std::chrono::steady_clock::now() - start);
  }
}

void BM_SaveThroughWorkspace(benchmark::State& state) {
  World& w = *theWorld;
  const std::weak_ptr<Workspace> held = w.workspace;
  for (auto _ : state) {
    BlockChanges changes = w.nextEdit();
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<Workspace> workspace = held.lock();
    std::shared_ptr<SaveBlocks> save = workspace->share(workspace->saveBlocks());
    finish(save->call(std::move(changes)));
    throughWorkspace.record(state, std::chrono::steady_clock::now() - start);
  }
}

// Alternated, so that both see the same database as it grows.
BENCHMARK(BM_SaveThroughContainerLookup)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_SaveThroughWorkspace)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_SaveThroughContainerLookup)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_SaveThroughWorkspace)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, theWorld, [](const World&) {
    std::printf("one edited block, %d blocks in the database:\n", kFillPages * kBlocksPerPage);
    std::printf("  through a container lookup %8.1f us\n", throughLookup.value() * 1000);
    std::printf("  through the workspace      %8.1f us  ratio %.3f\n", throughWorkspace.value() * 1000,
                throughWorkspace.value() / throughLookup.value());
  });
}
