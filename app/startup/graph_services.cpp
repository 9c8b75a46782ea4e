/*
 * Tells the service locator how to build the graph's layout, sources and controller. The layout is
 * registered as a lazy singleton, the others as factories that look up what they need when they
 * run. The built objects work on dereferenced services, so keeping() stores the shared owners of
 * those services in the deleter of the pointer handed out.
 */
#include "startup/graph_services.h"

#include <memory>
#include <optional>
#include <tuple>
#include <string>
#include <variant>

#include "diagnostics/telemetry.h"
#include "graph/graph_controller.h"
#include "graph/graph_layout_service.h"
#include "graph/graph_source_service.h"
#include "graph/store_graph_sources.h"
#include "platform/clock.h"
#include "platform/service_locator.h"
#include "store/engine/app_database.h"

namespace vellumo {
namespace {

// The instance handed out keeps what it borrows until it goes.
template <typename T, typename... Kept>
std::shared_ptr<T> keeping(std::unique_ptr<T> object, std::shared_ptr<Kept>... kept) {
  return std::shared_ptr<T>(object.release(), [keep = std::make_tuple(std::move(kept)...)](T* done) mutable {
    // The object goes first, because its destructor may still use the services it borrows.
    delete done;
    // A weak pointer keeps the deleter alive after the object is gone; emptying the tuple releases
    // the services now instead of with the last weak pointer.
    keep = {};
  });
}

}  // namespace

void registerGraphLayout(ServiceLocator& services) {
  services.registerLazySingleton<GraphLayoutService>([](ServiceLocator&) { return std::make_shared<GraphLayoutService>(); });
}

void registerGraphSources(ServiceLocator& services) {
  services.registerFactory<GraphSourceService>([](ServiceLocator& l) {
    auto database = l.get<AppDatabase>();
    auto clock = l.get<Clock>();
    return keeping(makeStoreGraphSource(*database, *clock), database, clock);
  });
  services.registerFactory<VisitedPages>([](ServiceLocator& l) {
    auto database = l.get<AppDatabase>();
    // Naming VisitedPages converts the unique_ptr to the interface type, so deletion runs through
    // that type's destructor.
    return keeping<VisitedPages>(std::make_unique<StoreVisitedPages>(*database), database);
  });
}

void registerGraphController(ServiceLocator& services) {
  services.registerFactoryParam<GraphController, std::optional<std::string>, std::monostate>(
      [](ServiceLocator& l, std::optional<std::string> focusUid, std::monostate) {
        auto source = l.get<GraphSourceService>();
        auto layout = l.get<GraphLayoutService>();
        auto visited = l.get<VisitedPages>();
        GraphController::TraceStarter traces;
        std::shared_ptr<Telemetry> telemetry = l.get<Telemetry>();
        // The bare pointer stays valid because telemetry is among the kept owners, released only
        // after the controller is deleted.
        traces = [held = telemetry.get()](PerfTrace trace) { return held->startTrace(trace); };
        return keeping(std::make_unique<GraphController>(std::move(focusUid), *source, *layout, *visited,
                                                         std::move(traces)),
                       source, layout, visited, telemetry);
      });
}

}  // namespace vellumo
