#include "kits/fenwyk/fw_fonts.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QFontDatabase>
#include <array>
#include <map>

#include "diagnostics/diagnostic_log.h"
#include "kits/runtime/license_registry.h"

namespace vellumo::kits {
namespace {

constexpr const char* kFontDir = ":/assets/fonts";
constexpr const char* kLicenseDir = ":/assets/google_fonts/";

struct LicenseFile {
  const char* package;
  const char* file;
};
constexpr std::array<LicenseFile, 3> kLicenses{{
    {"Noto Sans", "OFL.txt"},
    {"IBM Plex Sans", "OFL-IBMPlexSans.txt"},
    {"Manrope", "OFL-Manrope.txt"},
}};

// By the enumeration's position: the loader's name and the family name the
// bundled faces register under.
struct FamilyNames {
  const char* loader;
  const char* family;
};
constexpr std::array<FamilyNames, 3> kFamilies{{
    {"NotoSans", "Noto Sans"},
    {"IBMPlexSans", "IBM Plex Sans"},
    {"Manrope", "Manrope"},
}};

QString readResource(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    DiagnosticLog::warn("kits", "font-license-missing");
    return {};
  }
  return QString::fromUtf8(f.readAll());
}

}  // namespace

QString FwFonts::loaderName(FwFontFamily family) { return QString::fromLatin1(kFamilies.at(std::size_t(family)).loader); }

QString FwFonts::familyName(FwFontFamily family) { return QString::fromLatin1(kFamilies.at(std::size_t(family)).family); }

QString FwFonts::monoFamilyName() { return QStringLiteral("Noto Sans Mono"); }

int FwFonts::ensureLoaded() {
  static const int count = [] {
    int n = 0;
    const QDir dir(QString::fromLatin1(kFontDir));
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
      if (QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0) ++n;
      else DiagnosticLog::warn("kits", "font-face-unreadable");
    }
    return n;
  }();
  return count;
}

FwTextStyle FwFonts::styleFor(FwFontFamily family, std::optional<int> fontWeight) {
  ensureLoaded();
  FwTextStyle style;
  style.family = familyName(family);
  style.weight = fontWeight.value_or(400);
  return style;
}

void FwFonts::registerLicenses() {
  LicenseRegistry::addSource([] {
    // The asset texts never change while the program runs.
    static const std::vector<LicenseEntry> entries = [] {
      std::vector<LicenseEntry> out;
      for (const auto& l : kLicenses)
        out.push_back({{QString::fromLatin1(l.package)}, readResource(QString::fromLatin1(kLicenseDir) + QString::fromLatin1(l.file))});
      return out;
    }();
    return entries;
  });
}

QFont FwTextStyle::font() const {
  QFont f(family);
  f.setPointSizeF(size);
  f.setWeight(QFont::Weight(weight));
  f.setItalic(italic);
  return f;
}

}  // namespace vellumo::kits
