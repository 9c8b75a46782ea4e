// How the container's recipes hand out their services: one that borrows
// its collaborators owns them, so they are released right after it is
// deleted, whoever drops it last; one the platform owns is not owned.
#pragma once

#include <memory>
#include <tuple>
#include <utility>

namespace vellumo {

template <typename T, typename... Owners>
std::shared_ptr<T> holding(std::unique_ptr<T> object, std::shared_ptr<Owners>... owners) {
  return std::shared_ptr<T>(object.release(), [keep = std::make_tuple(std::move(owners)...)](T* done) mutable {
    delete done;
    keep = {};
  });
}

// A service the platform owns for the whole process.
template <typename T>
std::shared_ptr<T> unowned(T* object) {
  return std::shared_ptr<T>(std::shared_ptr<void>(), object);
}

}  // namespace vellumo
