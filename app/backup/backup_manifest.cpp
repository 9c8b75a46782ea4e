/*
 * Turns a backup's manifest into JSON text and back. Writing collects the fields, the counts and
 * the file entries in one ordered object and dumps it. Reading goes the other way and stops at the
 * first problem: marker, versions, time, database entry, attachments, then counts. A failed check
 * throws through one shared helper, except that a newer version is reported as a problem of its
 * own. The creation time has its own pair of functions, and the reader accepts more forms than the
 * writer produces.
 */
#include "backup/backup_manifest.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>

#include "attachments/attachment_names_rules.h"
#include "backup/backup_exception.h"
#include "backup/backup_format.h"
#include "backup/json_fields.h"
#include "json/stored_json.h"

namespace vellumo {

namespace {

using Json = nlohmann::ordered_json;
using json_fields::integerAt;
using json_fields::stringAt;

// Throws, so code after a failed check may dereference the pointers and optionals that the check
// tested.
[[noreturn]] void invalidManifest() { throw BackupException(BackupProblem::invalid); }

std::int64_t countAt(const Json& object, const char* key) {
  const auto value = integerAt(object, key);
  if (!value || *value < 0) invalidManifest();
  return *value;
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). "é" is C3 A9: C3
// counts, A9 does not, which gives 1.
std::size_t codePoints(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

}  // namespace

Json BackupCountsJson::toJson(const BackupCounts& counts) {
  return Json{{"pages", counts.pages}, {"collections", counts.collections}, {"entries", counts.entries},
              {"blocks", counts.blocks}, {"attachments", counts.attachments}};
}

// The values fill BackupCounts by position, so their order here has to match the order of its
// fields.
BackupCounts BackupCountsJson::parse(const Json& value) {
  if (!value.is_object()) invalidManifest();
  return BackupCounts{countAt(value, "pages"), countAt(value, "collections"), countAt(value, "entries"),
                      countAt(value, "blocks"), countAt(value, "attachments")};
}

Json BackupFileEntry::toJson() const { return Json{{"name", name}, {"size", size}, {"sha256", sha256}}; }

// Checks only the entry's own shape. Whether the name is allowed depends on its role, so
// BackupManifest::parse checks names and upper size limits afterwards.
BackupFileEntry BackupFileEntry::parse(const Json& value) {
  if (!value.is_object()) invalidManifest();
  const std::string* name = stringAt(value, "name");
  const auto size = integerAt(value, "size");
  const std::string* sha256 = stringAt(value, "sha256");
  if (!name || !size || *size < 0 || !sha256 || !AttachmentNaming::isValidSha256(*sha256)) invalidManifest();
  return BackupFileEntry{*name, *size, *sha256};
}

// The object keeps insertion order, so the order of these assignments is the order of the keys in
// the file.
Json BackupManifest::toJson() const {
  Json out;
  out["format"] = BackupFormat::kFormatMarker;
  out["formatVersion"] = formatVersion;
  out["appVersion"] = appVersion;
  if (appPlatform) out["appPlatform"] = *appPlatform;
  out["schemaVersion"] = schemaVersion;
  out["createdAt"] = formatManifestTime(createdAt);
  out["counts"] = BackupCountsJson::toJson(counts);
  out["database"] = database.toJson();
  // Set before the loop so that a backup without attachments still writes an empty array; parse
  // refuses a manifest that lacks this key.
  out["attachments"] = Json::array();
  for (const auto& entry : attachments) out["attachments"].push_back(entry.toJson());
  return out;
}

std::string BackupManifest::toText() const { return toJson().dump(2); }

std::int64_t BackupManifest::totalBytes() const {
  std::int64_t total = database.size;
  for (const auto& entry : attachments) total += entry.size;
  return total;
}

BackupManifest BackupManifest::parse(std::string_view text) {
  const Json root = StoredJson::read(text);
  if (root.is_discarded() || !root.is_object()) invalidManifest();
  const std::string* format = stringAt(root, "format");
  if (!format || *format != BackupFormat::kFormatMarker) invalidManifest();

  const auto formatVersion = integerAt(root, "formatVersion");
  const auto schemaVersion = integerAt(root, "schemaVersion");
  const std::string* appVersion = stringAt(root, "appVersion");
  const std::string* createdAt = stringAt(root, "createdAt");
  if (!formatVersion || !schemaVersion || !appVersion || !createdAt) invalidManifest();
  // A newer archive is told as newer before any other field is looked at.
  if (*formatVersion > BackupFormat::kFormatVersion) throw BackupException(BackupProblem::newerVersion);
  if (*schemaVersion > BackupFormat::kHighestSchemaVersion) throw BackupException(BackupProblem::newerVersion);
  if (*formatVersion < 1 || *schemaVersion < 1) invalidManifest();

  BackupManifest manifest;
  // The checks above leave only 1 for the format and 1 to 4 for the schema, so narrowing to int
  // loses nothing.
  manifest.formatVersion = static_cast<int>(*formatVersion);
  manifest.schemaVersion = static_cast<int>(*schemaVersion);
  manifest.appVersion = *appVersion;
  const auto created = parseManifestTime(*createdAt);
  if (!created) invalidManifest();
  manifest.createdAt = *created;

  const auto database = root.find("database");
  if (database == root.end()) invalidManifest();
  manifest.database = BackupFileEntry::parse(*database);
  if (manifest.database.name != BackupFormat::kDatabaseEntry || manifest.database.size > BackupFormat::kMaxDatabaseBytes)
    invalidManifest();

  const auto attachments = root.find("attachments");
  if (attachments == root.end() || !attachments->is_array()) invalidManifest();
  for (const auto& element : *attachments) manifest.attachments.push_back(BackupFileEntry::parse(element));
  // Holds views into the names in manifest.attachments, so that list is filled completely first
  // and must not change while the set is in use.
  std::set<std::string_view> seen;
  for (const auto& entry : manifest.attachments) {
    const auto hash = BackupFormat::attachmentEntryHash(entry.name);
    // Duplicates are judged by full name, not by hash: one hash stored as ".png" and as ".jpg"
    // passes as two entries, while the same name twice is refused.
    if (!hash || *hash != entry.sha256 || entry.size > BackupFormat::kMaxAttachmentBytes ||
        !seen.insert(entry.name).second)
      invalidManifest();
  }

  // Optional, and not a reason to refuse the backup: a platform that is empty or longer than 32
  // code points is left out, as if the key were absent.
  if (const std::string* platform = stringAt(root, "appPlatform")) {
    const std::size_t length = codePoints(*platform);
    if (length >= 1 && length <= BackupFormat::kMaxPlatformLength) manifest.appPlatform = *platform;
  }

  const auto counts = root.find("counts");
  if (counts == root.end()) invalidManifest();
  manifest.counts = BackupCountsJson::parse(*counts);
  return manifest;
}

std::string formatManifestTime(BackupManifest::Time time) {
  using namespace std::chrono;
  // floor, unlike a truncating cast, keeps the time of day from going negative before 1970: one
  // microsecond before the epoch becomes 1969-12-31 and 23:59:59.999999.
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  const auto micros = clock.subseconds().count();
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), static_cast<int>(micros / 1000));
  std::string out(text);
  // The extra digits follow the milliseconds directly: 123456 microseconds give ".123" and then
  // "456", while 123000 stay ".123".
  if (micros % 1000 != 0) {
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(micros % 1000));
    out += text;
  }
  return out + "Z";
}

// Matches the text, lets Qt check the calendar and clock values, and adds the fraction at the end.
// "2025-03-01T10:15:02.5+01:00" has an offset of 3600 seconds and 500000 microseconds, so it
// becomes 09:15:02.5 UTC.
std::optional<BackupManifest::Time> parseManifestTime(std::string_view text) {
  static const std::regex pattern(
      R"(^([+-]?\d{4,6})-(\d\d)-(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)?\s*(Z|z|[+-]\d\d(?::?\d\d)?)?$)");
  // The longest form with a six-digit year and a long fraction fits easily;
  // anything longer is no date and never reaches the matcher.
  if (text.size() > 64) return std::nullopt;
  std::cmatch m;
  if (!std::regex_match(text.data(), text.data() + text.size(), m, pattern)) return std::nullopt;
  // Parts left out read as 0, so a date alone means midnight. The pattern admits at most six year
  // digits, which keeps stoi within range.
  auto number = [&](int group) { return m[group].matched ? std::stoi(m[group].str()) : 0; };
  const QDate date(number(1), number(2), number(3));
  const QTime time(number(4), number(5), number(6));
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  std::int64_t micros = 0;
  if (m[7].matched) {
    // Cuts or pads the fraction to exactly six digits: "5" becomes 500000, and "1234567" becomes
    // 123456 without rounding.
    std::string digits = m[7].str().substr(0, 6);
    digits.resize(6, '0');
    micros = std::stoll(digits);
  }
  QDateTime moment;
  if (!m[8].matched) {
    moment = QDateTime(date, time, Qt::LocalTime);
  } else {
    const std::string zone = m[8].str();
    int offset = 0;
    if (zone != "Z" && zone != "z") {
      const int hours = std::stoi(zone.substr(1, 2));
      // The minutes are the last two characters with or without a colon; a zone of three
      // characters, such as "+05", has none. "-05:30" gives -(18000 + 1800) = -19800 seconds.
      const int minutes = zone.size() > 3 ? std::stoi(zone.substr(zone.size() - 2)) : 0;
      if (hours > 23 || minutes > 59) return std::nullopt;
      offset = (hours * 3600 + minutes * 60) * (zone[0] == '-' ? -1 : 1);
    }
    moment = QDateTime(date, time, Qt::OffsetFromUTC, offset);
  }
  if (!moment.isValid()) return std::nullopt;
  return BackupManifest::Time(std::chrono::milliseconds(moment.toMSecsSinceEpoch())) +
         std::chrono::microseconds(micros);
}

}  // namespace vellumo
