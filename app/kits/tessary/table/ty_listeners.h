// TyListeners: the listeners of a change notifier of the table.
//
// A listener may end its own or another subscription while it is told;
// the subscription copes with the notifier being gone.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/subscription.h"

namespace vellumo::kits {

template <class... Args>
class TyListeners {
 public:
  TyListeners() : byId_(std::make_shared<Map>()) {}

  Subscription listen(std::function<void(Args...)> listener) {
    const int id = nextId_++;
    byId_->emplace(id, std::move(listener));
    return Subscription([weak = std::weak_ptr<Map>(byId_), id] {
      if (auto alive = weak.lock()) alive->erase(id);
    });
  }

  void notify(const Args&... args) const {
    const auto keep = byId_;
    std::vector<int> ids;
    ids.reserve(keep->size());
    for (const auto& entry : *keep) ids.push_back(entry.first);
    for (int id : ids) {
      const auto it = keep->find(id);
      if (it == keep->end()) continue;
      auto fn = it->second;
      fn(args...);
    }
  }

 private:
  using Map = std::map<int, std::function<void(Args...)>>;
  std::shared_ptr<Map> byId_;
  int nextId_ = 0;
};

}  // namespace vellumo::kits
