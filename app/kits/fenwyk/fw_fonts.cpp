#include "kits/fenwyk/fw_fonts.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QFontDatabase>
#include <algorithm>
#include <array>
#include <stdexcept>
#include <map>
#include <set>

#include "log/diagnostic_log.h"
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

// The files of the normal faces a family needs for the weights 400 to 700;
// the font engine derives a weight a family has no file for from the
// nearest face (Noto Sans ships Regular and Bold only).
const std::map<FwFontFamily, QStringList>& requiredFaces() {
  static const std::map<FwFontFamily, QStringList> faces = {
      {FwFontFamily::notoSans, {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf"}},
      {FwFontFamily::ibmPlexSans,
       {"IBMPlexSans-Regular.woff", "IBMPlexSans-Medium.woff", "IBMPlexSans-SemiBold.woff", "IBMPlexSans-Bold.woff"}},
      {FwFontFamily::manrope,
       {"Manrope-Regular.ttf", "Manrope-Medium.ttf", "Manrope-SemiBold.ttf", "Manrope-Bold.ttf"}},
  };
  return faces;
}

// Registers the file once per process; false when it cannot be read.
bool registerFace(const QString& path) {
  static std::map<QString, bool> registered;
  const auto found = registered.find(path);
  if (found != registered.end()) return found->second;
  const bool ok = QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0;
  registered.emplace(path, ok);
  return ok;
}

// Registers every face in `folder` whose file name starts with `prefix`
// followed by "-"; gives the names that could not be read.
QStringList registerFaces(const QString& folder, const QString& prefix) {
  QStringList unreadable;
  const QDir dir(folder);
  for (const QString& file : dir.entryList({prefix + "-*"}, QDir::Files, QDir::Name)) {
    if (!registerFace(dir.filePath(file))) unreadable << file;
  }
  return unreadable;
}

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

QString FwFonts::monoFamilyName() {
  static const bool registered = [] {
    if (!registerFaces(QString::fromLatin1(kFontDir), QStringLiteral("NotoSansMono")).isEmpty())
      DiagnosticLog::warn("kits", "font-face-unreadable");
    return true;
  }();
  (void)registered;
  return QStringLiteral("Noto Sans Mono");
}

void FwFonts::preload(FwFontFamily family, const QString& folder) {
  const QStringList unreadable = registerFaces(folder, loaderName(family));
  const QDir dir(folder);
  for (const QString& face : requiredFaces().at(family)) {
    if (!QFile::exists(dir.filePath(face)) || unreadable.contains(face) || !registerFace(dir.filePath(face)))
      throw std::runtime_error("font face missing: " + face.toStdString());
  }
}

int FwFonts::ensureLoaded() {
  static const int count = [] {
    int n = 0;
    const QDir dir(QString::fromLatin1(kFontDir));
    for (const QString& file : dir.entryList({"*.ttf", "*.otf", "*.woff"}, QDir::Files, QDir::Name)) {
      if (registerFace(dir.filePath(file))) ++n;
      else DiagnosticLog::warn("kits", "font-face-unreadable");
    }
    return n;
  }();
  return count;
}

FwTextStyle FwFonts::styleFor(FwFontFamily family, std::optional<int> fontWeight) {
  // A family's faces are registered on its first request, not all at start.
  static std::set<FwFontFamily> requested;
  if (requested.insert(family).second &&
      !registerFaces(QString::fromLatin1(kFontDir), loaderName(family)).isEmpty())
    DiagnosticLog::warn("kits", "font-face-unreadable");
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
  // A style's size counts logical pixels (a point of the platform, where one
  // point is one pixel at 72 dpi). Set as a pixel size, the text keeps that
  // height whatever dots per inch the screen or the painted device reports;
  // the font database rounds every size to whole pixels anyway.
  f.setPixelSize(std::max(1, qRound(size)));
  f.setWeight(QFont::Weight(weight));
  f.setItalic(italic);
  return f;
}

}  // namespace vellumo::kits
