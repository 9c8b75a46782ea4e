/*
 * Reads the bundled release notes and picks the texts for a reader's language. load takes the
 * asset's text from a reader such as readResource and passes it to parse, which keeps the usable
 * versions and sorts them. Errors thrown on the way end in load, which logs them and returns an
 * empty list. itemsFor then works on a single parsed version.
 */
#include "startup/release_notes.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "log/diagnostic_log.h"
#include "l10n/locale_resolution.h"

namespace vellumo {

namespace {

// An empty text is blank too. The unsigned char matters: std::isspace is undefined for negative
// values, which UTF-8 bytes can be as plain char.
bool blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::optional<QDateTime> isoDate(const nlohmann::json& value) {
  const std::string text = value.is_string() ? value.get<std::string>() : value.is_null() ? "" : value.dump();
  const QString iso = QString::fromStdString(text);
  QDateTime parsed = QDateTime::fromString(iso, Qt::ISODate);
  if (!parsed.isValid()) {
    const QDate day = QDate::fromString(iso, Qt::ISODate);
    if (day.isValid()) parsed = day.startOfDay(Qt::UTC);
  }
  if (!parsed.isValid()) return std::nullopt;
  return parsed;
}

}  // namespace

// For pt and BR the keys tried are "pt_BR", "pt" and "en". Only the locale is canonicalised, so
// the keys in the asset must already be written that way. The pointer reaches into `notes` and is
// valid only while that stays unchanged.
const std::vector<std::string>* ReleaseNotes::itemsFor(const Locale& locale) const {
  const std::string language = canonicalLanguage(locale.language);
  const std::string region = canonicalRegion(locale.region);
  auto find = [this](const std::string& key) -> const std::vector<std::string>* {
    for (const auto& [lang, items] : notes) {
      if (lang == key) return &items;
    }
    return nullptr;
  };
  if (!region.empty()) {
    if (const auto* items = find(language + "_" + region)) return items;
  }
  if (const auto* items = find(language)) return items;
  return find("en");
}

std::vector<ReleaseNotes> LoadReleaseNotes::parse(std::string_view json) {
  // Text that is no JSON at all fails the read; JSON of another shape gives
  // no versions.
  const nlohmann::json root = nlohmann::json::parse(json);
  std::vector<ReleaseNotes> out;
  if (!root.is_object()) return out;
  const auto versions = root.find("versions");
  if (versions == root.end() || !versions->is_array()) return out;
  for (const nlohmann::json& entry : *versions) {
    if (!entry.is_object()) continue;
    const auto version = entry.find("version");
    const auto notes = entry.find("notes");
    if (version == entry.end() || !version->is_string() || notes == entry.end() || !notes->is_object()) continue;
    // `entry` is const, and operator[] on a const object is undefined for a missing key, so
    // contains is asked first.
    const std::optional<QDateTime> date = isoDate(entry.contains("date") ? entry["date"] : nlohmann::json());
    if (!date) continue;
    ReleaseNotes release{version->get<std::string>(), *date, {}};
    for (const auto& [language, member] : notes->items()) {
      if (!member.is_object()) continue;
      const auto items = member.find("items");
      if (items == member.end() || !items->is_array()) continue;
      std::vector<std::string> kept;
      for (const nlohmann::json& item : *items) {
        // Leaves parse altogether, so the versions already collected are lost as well.
        if (!item.is_string()) throw std::runtime_error("release notes: an item is not a text");
        std::string text = item.get<std::string>();
        if (!blank(text)) kept.push_back(std::move(text));
      }
      // A language left without items gets no entry, so itemsFor moves on to its next choice
      // instead of returning an empty list.
      if (!kept.empty()) release.notes.emplace_back(language, std::move(kept));
    }
    if (!release.notes.empty()) out.push_back(std::move(release));
  }
  // Newest first; versions of one date keep the file's order.
  std::stable_sort(out.begin(), out.end(), [](const ReleaseNotes& a, const ReleaseNotes& b) { return a.date > b.date; });
  return out;
}

std::vector<ReleaseNotes> LoadReleaseNotes::load(
    const std::function<std::optional<std::string>(const char*)>& readAsset) {
  try {
    const std::optional<std::string> text = readAsset(kAsset);
    // Thrown inside the try, so a missing asset is logged the same way as malformed JSON.
    if (!text) throw std::runtime_error("release notes: the asset is missing");
    return parse(*text);
  } catch (const std::exception& error) {
    DiagnosticLog::record("release_notes", error);
    return {};
  }
}

// None means the file could not be opened; an empty file gives an empty text, which parse then
// rejects.
std::optional<std::string> LoadReleaseNotes::readResource(const char* path) {
  QFile file(QString::fromUtf8(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll().toStdString();
}

}  // namespace vellumo
