/*
 * Maps icons to their names, SVG file names and asset paths, and back again. Names and values are
 * expanded from one shared list, and file names are derived from the names by a rule with a few
 * exceptions. The lookup tables are built on first use and then stay unchanged, so later calls
 * only read them.
 */
#include "kits/fenwyk/fw_icons.h"

#include <QtCore/QFile>
#include <cmath>

namespace vellumo::kits {
namespace {

// Indexed by the enumerator's value, so the list must keep the enumeration's order.
constexpr std::array<const char*, FwIconSet::kCount> kNames{{
#define X(id, name) name,
#include "kits/fenwyk/fw_icon_names.inc"
#undef X
}};

constexpr std::array<FwIcons, FwIconSet::kCount> kAll{{
#define X(id, name) FwIcons::id,
#include "kits/fenwyk/fw_icon_names.inc"
#undef X
}};

// Values whose drawing is not named by the rule. `flechette` is the one
// value the published list leaves open; it draws with `dart`'s file.
struct FileException {
  FwIcons icon;
  const char* file;
};
// These replace the derived names; the rule would turn "forward10" into "forward_10.svg", for
// example.
constexpr std::array<FileException, 7> kFileExceptions{{
    {FwIcons::forward10, "forward10.svg"},
    {FwIcons::replay10, "replay10.svg"},
    {FwIcons::calendarDate, "history_calendar_date.svg"},
    {FwIcons::calendarReturn, "history_calendar_return.svg"},
    {FwIcons::elpasedTime, "elapsed_time.svg"},
    {FwIcons::searchClose, "seach_close.svg"},
    {FwIcons::flechette, "dart.svg"},
}};

// Writes a camel-case name in lower case with underscores: "calendarDate" gives
// "calendar_date.svg". A leading capital would give a leading underscore.
QString snakeFile(const char* name) {
  QString out;
  char prev = 0;
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    if (c >= 'A' && c <= 'Z') {
      out += QLatin1Char('_');
      out += QLatin1Char(char(c - 'A' + 'a'));
    } else if (c >= '0' && c <= '9' && ((prev >= 'a' && prev <= 'z') || (prev >= 'A' && prev <= 'Z'))) {
      out += QLatin1Char('_');
      out += QLatin1Char(c);
    } else {
      out += QLatin1Char(c);
    }
    prev = c;
  }
  return out + QStringLiteral(".svg");
}

}  // namespace

std::span<const FwIcons> FwIconSet::all() { return kAll; }

QString FwIconSet::name(FwIcons icon) { return QString::fromLatin1(kNames.at(std::size_t(icon))); }

QString FwIconSet::textForm(FwIcons icon) { return QStringLiteral("FwIcons.") + name(icon); }

std::optional<FwIcons> FwIconSet::fromName(const QString& name) {
  static const QHash<QString, FwIcons> index = [] {
    QHash<QString, FwIcons> h;
    for (FwIcons i : kAll) h.insert(FwIconSet::name(i), i);
    return h;
  }();
  auto it = index.find(name);
  if (it == index.end()) return std::nullopt;
  return *it;
}

QString FwIconSet::file(FwIcons icon) {
  // Built once: drawing asks for file names on every paint.
  static const std::array<QString, kCount> files = [] {
    std::array<QString, kCount> f;
    for (FwIcons i : kAll) f[std::size_t(i)] = snakeFile(kNames[std::size_t(i)]);
    // Runs after the rule has filled every entry, so that the exceptions win.
    for (const auto& e : kFileExceptions) f[std::size_t(e.icon)] = QString::fromLatin1(e.file);
    return f;
  }();
  return files.at(std::size_t(icon));
}

QString FwIconSet::assetPath(FwIcons icon, double size) {
  // A size that is not a number selects the regular drawing. Whether the small file exists is not
  // checked here; callers ask hasSmallDrawing first.
  const bool small = !std::isnan(size) && size <= kSmallDrawingMaxSize;
  return (small ? QStringLiteral("assets/icons16/") : QStringLiteral("assets/icons/")) + file(icon);
}

bool FwIconSet::hasSmallDrawing(FwIcons icon) {
  // Looks for each file once and remembers the answers, sparing later paints the file checks.
  static const std::array<bool, kCount> present = [] {
    std::array<bool, kCount> p{};
    for (FwIcons i : kAll) p[std::size_t(i)] = QFile::exists(QStringLiteral(":/assets/icons16/") + FwIconSet::file(i));
    return p;
  }();
  return present[std::size_t(icon)];
}

const QHash<QString, FwIcons>& FwIconSet::byAsset() {
  static const QHash<QString, FwIcons> map = [] {
    QHash<QString, FwIcons> m;
    for (FwIcons i : kAll) {
      // Icons that share a file share a key, and the later one in the list replaces the earlier.
      // Asset choice is unaffected, since both lead to the same files.
      m.insert(QStringLiteral("assets/icons/") + file(i), i);
      if (hasSmallDrawing(i)) m.insert(QStringLiteral("assets/icons16/") + file(i), i);
    }
    return m;
  }();
  return map;
}

}  // namespace vellumo::kits
