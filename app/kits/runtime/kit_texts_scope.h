// KitTextsScope: how a kit finds its text catalogue.
//
// A catalogue is an object implementing the kit's texts interface; the
// window root provides the one of the user's locale, and a lookup without
// one above the context falls back to the kit's English texts.
#pragma once
#include <memory>

#include "kits/runtime/kit_scope.h"

namespace vellumo::kits {

template <class Texts>
struct KitTextsScope {
  using Slot = std::shared_ptr<const Texts>;
  static void provide(QObject* host, Slot texts) { KitScope<Slot>::provide(host, std::move(texts)); }
  static const Texts* maybeOf(const QObject* context) {
    const Slot* slot = KitScope<Slot>::maybeOf(context);
    return slot ? slot->get() : nullptr;
  }
  static const Texts& of(const QObject* context, const Texts& english) {
    const Texts* t = maybeOf(context);
    return t ? *t : english;
  }
};

}  // namespace vellumo::kits
