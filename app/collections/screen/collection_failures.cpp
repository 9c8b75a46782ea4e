/*
 * Records caught errors in the diagnostic log, with one variant that passes over AppFailure and
 * the types derived from it.
 */
#include "collections/screen/collection_failures.h"

#include "log/diagnostic_log.h"
#include "store/write/app_failure.h"

namespace vellumo {

void logUnexpectedFailure(const std::exception& error) {
  if (dynamic_cast<const AppFailure*>(&error) == nullptr) DiagnosticLog::record(kCollectionsArea, error);
}

void logCollectionsFailure(const std::exception& error) { DiagnosticLog::record(kCollectionsArea, error); }

}  // namespace vellumo
