/*
 * Keeps the sources in a function-local static, built on first use, so one can be added even
 * during static initialisation; entries() joins their lists without merging duplicates.
 */
#include "kits/runtime/license_registry.h"

namespace vellumo::kits {
namespace {
std::vector<LicenseRegistry::Source>& sources() {
  static std::vector<LicenseRegistry::Source> all;
  return all;
}
}  // namespace

void LicenseRegistry::addSource(Source source) { sources().push_back(std::move(source)); }

std::vector<LicenseEntry> LicenseRegistry::entries() {
  std::vector<LicenseEntry> out;
  for (auto& source : sources())
    for (auto& e : source()) out.push_back(std::move(e));
  return out;
}

void LicenseRegistry::reset() { sources().clear(); }

}  // namespace vellumo::kits
