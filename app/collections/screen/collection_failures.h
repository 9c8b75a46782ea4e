// How the collection screens' state holders treat a failure they catch:
// typed failures of the app are the caller's to tell (the unit of work has
// logged an unexpected error before turning it into "write"); anything else
// is a fault worth the log.
#pragma once

#include <exception>

namespace vellumo {

inline constexpr const char* kCollectionsArea = "collections";

// Logs `error` under "collections" unless it is a typed failure of the app.
void logUnexpectedFailure(const std::exception& error);
// Logs `error` under "collections", whatever it is.
void logCollectionsFailure(const std::exception& error);

}  // namespace vellumo
