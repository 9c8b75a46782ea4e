/*
 * Collects the container's services into an InspectorSources and moves it, with the page uid, into
 * a controller the caller shares.
 */
#include "shell/inspector/inspector_factory.h"

#include "editor/engine/open_editor_cache.h"
#include "platform/service_locator.h"
#include "store/engine/app_database.h"
#include "store/pages/load_backlinks.h"

namespace vellumo {

std::shared_ptr<InspectorController> makeInspectorController(ServiceLocator& services, std::string pageUid) {
  auto sources = InspectorSources::over(services.get<AppDatabase>(), services.get<ComputePageStats>(),
                                        services.get<LoadBacklinks>());
  // Looked up only when registered, so a build without page editors passes on the null the
  // controller accepts.
  auto editors = services.isRegistered<OpenEditorCache>() ? services.get<OpenEditorCache>() : nullptr;
  return std::make_shared<InspectorController>(std::move(pageUid), std::move(sources), std::move(editors));
}

}  // namespace vellumo
