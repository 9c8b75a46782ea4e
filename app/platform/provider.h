// Provider<T, Args...>: reaches the instance of a service at the moment it
// is used. A screen takes one where it must see the current instance (one
// bound to the open database, replaced by a workspace swap) or a new one
// per use, rather than one fixed when the screen was made; the composition
// root builds it, the screen never learns where the instance comes from.
#pragma once

#include <functional>
#include <memory>

namespace vellumo {

template <typename T, typename... Args>
using Provider = std::function<std::shared_ptr<T>(Args...)>;

}  // namespace vellumo
