/*
 * Attaches typed values to Qt objects through specially named child objects, and finds the nearest
 * one by walking up the parents. captureAll() goes through the registered type names and copies
 * what is in reach of one object onto another.
 */
#include "kits/runtime/kit_scope.h"

#include <cstring>
#include <set>
#include <string>

namespace vellumo::kits {
namespace {

// Holders are found by this object name among a host's direct children, so a
// lookup touches one child list per ancestor and never a whole subtree.
constexpr const char* kHolderName = "vellumo-kit-scope";

std::set<std::string>& scopeTypes() {
  static std::set<std::string> types;
  return types;
}

}  // namespace

ScopeHolderBase::ScopeHolderBase(QObject* host, const char* typeKey) : QObject(host), typeKey_(typeKey) {
  setObjectName(QString::fromLatin1(kHolderName));
}

ScopeHolderBase* ScopeHolderBase::on(const QObject* host, const char* typeKey) {
  if (!host) return nullptr;
  for (QObject* child : host->children()) {
    if (child->objectName() != QLatin1String(kHolderName)) continue;
    // The cast rests on the name check alone, so no other kind of child may carry this object
    // name.
    auto* holder = static_cast<ScopeHolderBase*>(child);
    // Compares the text, so equal keys stored at different addresses still match.
    if (std::strcmp(holder->typeKey_, typeKey) == 0) return holder;
  }
  return nullptr;
}

ScopeHolderBase* ScopeHolderBase::nearest(const QObject* from, const char* typeKey) {
  for (const QObject* o = from; o; o = o->parent())
    if (auto* h = on(o, typeKey)) return h;
  return nullptr;
}

void ScopeHolderBase::captureAll(const QObject* from, QObject* to) {
  for (const auto& type : scopeTypes()) {
    const auto* source = nearest(from, type.c_str());
    // A value already on the target itself is kept; its ancestors are not consulted.
    if (!source || on(to, type.c_str())) continue;
    source->copyTo(to);
  }
}

void registerScopeType(const char* typeKey) { scopeTypes().insert(typeKey); }

// A node counts as its own descendant, and a null node gives false.
bool isSelfOrDescendant(const QObject* node, const QObject* ancestor) {
  for (const QObject* o = node; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

}  // namespace vellumo::kits
