// LicenseRegistry: the licences of bundled third-party material.
//
// Subsystems add sources at start-up; the app's licence view reads entries()
// which asks every source, in the order they were added. A source is called
// each time the list is read, so it may load its texts lazily.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <vector>

namespace vellumo::kits {

struct LicenseEntry {
  QStringList packages;
  QString text;
};

class LicenseRegistry {
 public:
  using Source = std::function<std::vector<LicenseEntry>()>;
  static void addSource(Source source);
  static std::vector<LicenseEntry> entries();
  // Forgets every source; for tests.
  static void reset();
};

}  // namespace vellumo::kits
