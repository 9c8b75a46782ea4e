// A type change of a property with 50,000 values the way the property
// dialog makes it: the dialog's state holder loads the property, counts the
// values the new type would keep only as old values, saves the draft (one
// "collections" write that applies the options and converts every value)
// and loads the property again. The baseline is the engine's own retype of
// the same values through the collection service, without the count and
// the loads around it; retype_bench.cpp sets both against a bare SQLite
// rewrite of the same rows. Each figure also gives the CPU time of the
// whole process ("cpu_ms"), the database worker's included.
#include <benchmark/benchmark.h>

#include "collection_world.h"
#include "retype_timing.h"
#include "collections/screen/property_controller.h"
#include "store/collection_screen/property_reads.h"
#include "store/collections/collection_service.h"

namespace vellumo::bench {
namespace {

void BM_RetypeThroughPropertyDialog(benchmark::State& state) {
  CollectionWorld& world = *theWorld;
  world.settleRetyped();
  const CollectionService service(*world.db, *world.repository, *world.unitOfWork);
  StorePropertyReads reads(*world.db);
  std::int64_t lost = 0;
  ProcessCpu cpu;
  for (auto _ : state) {
    cpu.start();
    PropertyController holder(CollectionWorld::kRetyped, reads, service);
    finish(holder.send(LoadProperty{}));
    finish(holder.send(ChangeDraftType{PropertyType::select}));
    lost = holder.state().lostCount;
    finish(holder.send(SaveProperty{}));
    if (holder.state().status != PropertyStatus::saved) state.SkipWithError("the save failed");
    state.PauseTiming();
    cpu.stop();
    finish(service.changeType(CollectionWorld::kRetyped, PropertyType::text, nlohmann::ordered_json::object()));
    state.ResumeTiming();
  }
  cpu.report(state);
  state.counters["lost"] = static_cast<double>(lost);
}

void BM_EngineRetype(benchmark::State& state) {
  CollectionWorld& world = *theWorld;
  world.settleRetyped();
  const CollectionService service(*world.db, *world.repository, *world.unitOfWork);
  ProcessCpu cpu;
  for (auto _ : state) {
    cpu.start();
    finish(service.changeType(CollectionWorld::kRetyped, PropertyType::select, nlohmann::ordered_json::object()));
    state.PauseTiming();
    cpu.stop();
    finish(service.changeType(CollectionWorld::kRetyped, PropertyType::text, nlohmann::ordered_json::object()));
    state.ResumeTiming();
  }
  cpu.report(state);
}

BENCHMARK(BM_RetypeThroughPropertyDialog)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRetype)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumo::bench
