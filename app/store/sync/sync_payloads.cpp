/*
 * Turns stored rows into JSON payloads to send and received payloads back into rows. formOf gives
 * each column a Form at compile time; the codec macros walk a table's column list and call put to
 * write or take to read with that Form, so both directions follow one set of rules. The public row
 * writers only forward to the generated functions, while the row readers add the uid and stamp
 * that payloads leave out. SyncRecordReader::read picks the reader by entity name, answers
 * deletions before looking at the payload, and turns a SyncPayloadException into a logged warning
 * and no record.
 */
#include "store/sync/sync_payloads.h"

#include <algorithm>
#include <concepts>
#include <stdexcept>
#include <string_view>

#include "log/diagnostic_log.h"
#include "json/checked_json.h"
#include "store/engine/derived_uid.h"
#include "store/sync/sync_payload.h"

namespace vellumo {
namespace {

using Json = nlohmann::ordered_json;
using P = SyncPayload;

// Blocks nest at most this deep.
constexpr std::int64_t kMaxDepth = 8;
// The attachment extension rule: 1 to 10 of [a-z0-9], or none.
constexpr std::size_t kMaxExtLength = 10;

// A stored JSON text as JSON; null for text that is not valid JSON or
// nests too deeply to be copied and written safely.
Json parsedOrNull(const std::string& text) {
  // A refused text comes back as a discarded value, which is not proper JSON to put in a payload,
  // so it becomes a plain null.
  Json json = CheckedJson::read(text, "sync");
  return json.is_discarded() ? Json(nullptr) : std::move(json);
}

// The last argument is the test the parsed value must pass, such as Json::is_object. Text that
// could not be parsed arrives as null, fails that test and gets the fallback too: props stored as
// "[1]" or as broken text both go out as {}.
Json parsedOr(const std::string& text, Json fallback, bool (Json::*is)() const noexcept) {
  Json json = parsedOrNull(text);
  return (json.*is)() ? std::move(json) : std::move(fallback);
}

// Writes an explicit null for an absent value, so the key is still present in the payload.
template <typename T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Upper case fails both tests, so a digest or extension in capitals is refused and not converted.
bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool isExtChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }


// How each synced column travels. Everything not named here travels as
// itself: a string, a whole number or a number, null for an absent value.
enum class Form {
  skip,            // not in the payload: the record's own uid and stamp, local columns
  plain,
  outgoing,        // sent, not read back: the receiver derives it
  flag,            // an integer 0/1 column sent as true/false
  object,          // a JSON object text; {} when absent
  optionalObject,  // a JSON object text or none
  array,           // a JSON array text, required
  json,            // any JSON text; null when absent
  depth,           // a whole number clamped to 0..kMaxDepth
  sha256,          // 64 lower-case hex digits
  extension,       // 1 to 10 of [a-z0-9], or none
};

// The codec macros use the result as a template argument, so it must be computable at compile
// time. A column not matched here is plain, and its C++ type alone then decides how it is read. A
// new column that holds JSON text or a flag, or that must stay local, therefore needs its own
// line.
constexpr Form formOf(std::string_view table, std::string_view field) {
  // Tested before the tables, so these two stay out of every row payload; stamped fills them in
  // after reading.
  if (field == "uid" || field == "hlc") return Form::skip;
  if (table == "pages") {
    if (field == "editedAt") return Form::skip;
    if (field == "isTemplate" || field == "fullWidth") return Form::flag;
    if (field == "collectionConfig") return Form::optionalObject;
  }
  if (table == "blocks") {
    if (field == "localEdit") return Form::skip;
    // This is the column named plain, not Form::plain: it is written, but take leaves the row's
    // default in it.
    if (field == "plain") return Form::outgoing;
    if (field == "text") return Form::array;
    if (field == "props") return Form::object;
    if (field == "depth") return Form::depth;
  }
  if ((table == "properties" || table == "views") && field == "config") return Form::object;
  if (table == "property_values" && field == "value") return Form::json;
  if (table == "attachments") {
    if (field == "sha256") return Form::sha256;
    if (field == "ext") return Form::extension;
  }
  return Form::plain;
}

// Only the branch of the column's Form is compiled, so a branch that expects text need not fit a
// number. outgoing, depth, sha256 and extension have no branch here: they are written as stored,
// by type, and the checks on the last three happen in take.
template <Form form, typename T>
void put(Json& json, const char* key, const T& value) {
  if constexpr (form == Form::skip) {
    return;
  } else if constexpr (form == Form::flag) {
    // Only 1 goes out as true; 0 and any other number go out as false.
    json[key] = value == 1;
  } else if constexpr (form == Form::object) {
    json[key] = parsedOr(value, Json::object(), &Json::is_object);
  } else if constexpr (form == Form::optionalObject) {
    // An absent value, broken text and valid JSON of another kind, such as "[1]", all end as null.
    Json config = value ? parsedOrNull(*value) : Json(nullptr);
    json[key] = config.is_object() ? std::move(config) : Json(nullptr);
  } else if constexpr (form == Form::array) {
    json[key] = parsedOr(value, Json::array(), &Json::is_array);
  } else if constexpr (form == Form::json) {
    json[key] = parsedOrNull(value);
  } else if constexpr (std::same_as<T, std::optional<std::string>> || std::same_as<T, std::optional<std::int64_t>> ||
                       std::same_as<T, std::optional<double>>) {
    json[key] = orNull(value);
  } else {
    json[key] = value;
  }
}

// An absent or null array throws like one of the wrong type, where objectText would answer none.
std::string readArray(const Json& payload, const char* key) {
  const auto found = payload.find(key);
  if (found == payload.end() || !found->is_array()) throw SyncPayloadException(key);
  return found->dump();
}

// The reading side of put. skip and outgoing leave the member as the new row had it. Some checks
// run after out is assigned; that does no harm, because the exception leaves the generated reader
// before it returns the row.
template <Form form, typename T>
void take(const Json& payload, const char* key, T& out) {
  if constexpr (form == Form::skip || form == Form::outgoing) {
    return;
  } else if constexpr (form == Form::flag) {
    // A wrong type is not an error here: an absent field, null, the number 1 and the string "true"
    // all read as 0, and only the JSON value true gives 1.
    out = payload.value(key, Json(nullptr)) == Json(true) ? 1 : 0;
  } else if constexpr (form == Form::object) {
    out = P::objectText(payload, key).value_or("{}");
  } else if constexpr (form == Form::optionalObject) {
    out = P::objectText(payload, key);
  } else if constexpr (form == Form::array) {
    out = readArray(payload, key);
  } else if constexpr (form == Form::json) {
    const auto value = payload.find(key);
    // An absent field and an explicit null both store the text null, so the row does not tell them
    // apart.
    out = value == payload.end() ? "null" : value->dump();
  } else if constexpr (form == Form::depth) {
    // A depth out of range is moved to the nearest bound, not refused: 12 becomes 8 and -3 becomes
    // 0. A missing depth, or one with a fraction, still throws.
    out = std::clamp<std::int64_t>(P::requiredInt(payload, key), 0, kMaxDepth);
  } else if constexpr (form == Form::sha256) {
    out = P::requiredString(payload, key);
    if (out.size() != 64 || !std::all_of(out.begin(), out.end(), isLowerHex)) throw SyncPayloadException(key);
  } else if constexpr (form == Form::extension) {
    out = P::requiredString(payload, key);
    // An empty string passes both tests and means no extension. The field itself is still
    // required: absent or null throws in requiredString.
    if (out.size() > kMaxExtLength || !std::all_of(out.begin(), out.end(), isExtChar)) {
      throw SyncPayloadException(key);
    }
  } else if constexpr (std::same_as<T, std::string>) {
    out = P::requiredString(payload, key);
  } else if constexpr (std::same_as<T, std::optional<std::string>>) {
    out = P::optionalString(payload, key);
  } else if constexpr (std::same_as<T, std::int64_t>) {
    out = P::requiredInt(payload, key);
  } else if constexpr (std::same_as<T, std::optional<std::int64_t>>) {
    out = P::optionalInt(payload, key);
  } else {
    // Stops the build when a column list brings in a type that has no reader above.
    static_assert(std::same_as<T, std::optional<double>>, "a synced column of another kind");
    out = P::optionalDouble(payload, key);
  }
}

// The payload of a row and the row of a payload, field by field in the
// table's column order (row_fields.h).
#define VELLUMO_PUT_FIELD(field, column, kind, constraint, label) \
  put<formOf(kTable, #field)>(json, #field, row.field);
// Of the five arguments a column list passes, only field is used: it is the row's member, the JSON
// key and the name formOf compares. Renaming a field in the list therefore changes the payload.
#define VELLUMO_TAKE_FIELD(field, column, kind, constraint, label) \
  take<formOf(kTable, #field)>(payload, #field, row.field);
// For ViewRow this defines writeViewRow and readViewRow. The field macros refer to kTable, json,
// payload and row by name, so these locals must keep their names. Keys are inserted in column
// order, and ordered_json keeps that order. The reader either fills every field that travels back
// or throws.
#define VELLUMO_PAYLOAD_CODEC(Row, table, COLUMNS)                   \
  Json write##Row(const Row& row) {                                  \
    [[maybe_unused]] constexpr std::string_view kTable = table;      \
    Json json = Json::object();                                      \
    COLUMNS(VELLUMO_PUT_FIELD)                                       \
    return json;                                                     \
  }                                                                  \
  Row read##Row(const Json& payload) {                               \
    [[maybe_unused]] constexpr std::string_view kTable = table;      \
    Row row;                                                         \
    COLUMNS(VELLUMO_TAKE_FIELD)                                      \
    return row;                                                      \
  }

// The quoted table name must match the one formOf compares. A misspelt name would still compile,
// but would silently make every column except uid and hlc plain.
VELLUMO_PAYLOAD_CODEC(PageRow, "pages", VELLUMO_PAGES_COLUMNS)
VELLUMO_PAYLOAD_CODEC(BlockRow, "blocks", VELLUMO_BLOCKS_COLUMNS)
VELLUMO_PAYLOAD_CODEC(PropertyRow, "properties", VELLUMO_PROPERTIES_COLUMNS)
VELLUMO_PAYLOAD_CODEC(PropertyOptionRow, "property_options", VELLUMO_PROPERTY_OPTIONS_COLUMNS)
VELLUMO_PAYLOAD_CODEC(PropertyValueRow, "property_values", VELLUMO_PROPERTY_VALUES_COLUMNS)
VELLUMO_PAYLOAD_CODEC(RelationLinkRow, "relation_links", VELLUMO_RELATION_LINKS_COLUMNS)
VELLUMO_PAYLOAD_CODEC(ViewRow, "views", VELLUMO_VIEWS_COLUMNS)
VELLUMO_PAYLOAD_CODEC(AttachmentRow, "attachments", VELLUMO_ATTACHMENTS_COLUMNS)

#undef VELLUMO_PAYLOAD_CODEC
#undef VELLUMO_TAKE_FIELD
#undef VELLUMO_PUT_FIELD

// The record's own uid and stamp.
template <typename Row>
Row stamped(Row row, const std::string& uid, const std::string& hlc) {
  // Overwrites the two fields that Form::skip left unread.
  row.uid = uid;
  row.hlc = hlc;
  return row;
}

}  // namespace

Json SyncPayloads::page(const PageRow& row) { return writePageRow(row); }
Json SyncPayloads::block(const BlockRow& row) { return writeBlockRow(row); }
Json SyncPayloads::property(const PropertyRow& row) { return writePropertyRow(row); }
Json SyncPayloads::propertyOption(const PropertyOptionRow& row) { return writePropertyOptionRow(row); }
Json SyncPayloads::propertyValue(const PropertyValueRow& row) { return writePropertyValueRow(row); }
Json SyncPayloads::relationLink(const RelationLinkRow& row) { return writeRelationLinkRow(row); }
Json SyncPayloads::view(const ViewRow& row) { return writeViewRow(row); }
Json SyncPayloads::attachment(const AttachmentRow& row) { return writeAttachmentRow(row); }

// A setting has no column list, so its two keys are written by hand; the value goes in as it is,
// whatever its JSON type.
Json SyncPayloads::setting(const SettingRecord& setting) {
  Json json = Json::object();
  json["key"] = setting.key;
  json["value"] = setting.value;
  return json;
}

PageRow SyncPayloads::readPage(const std::string& uid, const std::string& hlc, const Json& payload) {
  PageRow row = stamped(readPageRow(payload), uid, hlc);
  // editedAt does not travel, so this must come after readPageRow has filled updatedAt.
  row.editedAt = row.updatedAt;
  return row;
}

BlockRow SyncPayloads::readBlock(const std::string& uid, const std::string& hlc, const Json& payload) {
  return stamped(readBlockRow(payload), uid, hlc);
}

PropertyRow SyncPayloads::readProperty(const std::string& uid, const std::string& hlc, const Json& payload) {
  return stamped(readPropertyRow(payload), uid, hlc);
}

PropertyOptionRow SyncPayloads::readPropertyOption(const std::string& uid, const std::string& hlc,
                                                   const Json& payload) {
  return stamped(readPropertyOptionRow(payload), uid, hlc);
}

PropertyValueRow SyncPayloads::readPropertyValue(const std::string& hlc, const Json& payload) {
  PropertyValueRow row = readPropertyValueRow(payload);
  // The payload is read first because the uid is computed from two of its ids. row is passed as a
  // copy and not moved: arguments are evaluated in an unspecified order, and a move could empty
  // the ids before propertyValue reads them.
  return stamped(row, DerivedUid::propertyValue(row.pageUid, row.propertyUid), hlc);
}

RelationLinkRow SyncPayloads::readRelationLink(const std::string& hlc, const Json& payload) {
  RelationLinkRow row = readRelationLinkRow(payload);
  // Copied for the same reason as in readPropertyValue; here three ids make up the uid.
  return stamped(row, DerivedUid::relationLink(row.fromPageUid, row.propertyUid, row.toPageUid), hlc);
}

ViewRow SyncPayloads::readView(const std::string& uid, const std::string& hlc, const Json& payload) {
  return stamped(readViewRow(payload), uid, hlc);
}

AttachmentRow SyncPayloads::readAttachment(const std::string& uid, const std::string& hlc, const Json& payload) {
  return stamped(readAttachmentRow(payload), uid, hlc);
}

SettingRecord SyncPayloads::readSetting(const Json& payload) {
  SettingRecord setting;
  setting.key = P::requiredString(payload, "key");
  const auto value = payload.find("value");
  // Only a missing value is refused. A null is kept as the setting's value, which is why the
  // null-skipping readers of SyncPayload are not used for it.
  if (value == payload.end()) throw SyncPayloadException("value");
  setting.value = *value;
  return setting;
}

// The checks run in a fixed order: entity, deletion, payload, fields. An unknown entity therefore
// throws even when the change is a deletion.
std::optional<SyncRecord> SyncRecordReader::read(const SyncChange& change) {
  using Reader = SyncRecord (*)(const SyncChange&, const Json&);
  struct Kind {
    const char* entity;
    Reader read;
  };
  // Lambdas without captures convert to plain function pointers, which lets the table be
  // constexpr. Each one wraps its row in the SyncRecord variant. The entries for property_value
  // and relation_link pass only the stamp, as their uid is derived. A new entity needs an entry
  // here and an alternative in SyncRecord.
  static constexpr Kind kKinds[] = {
      {"page", [](const SyncChange& c, const Json& p) -> SyncRecord { return SyncPayloads::readPage(c.uid, c.hlc, p); }},
      {"block", [](const SyncChange& c, const Json& p) -> SyncRecord { return SyncPayloads::readBlock(c.uid, c.hlc, p); }},
      {"property",
       [](const SyncChange& c, const Json& p) -> SyncRecord { return SyncPayloads::readProperty(c.uid, c.hlc, p); }},
      {"property_option",
       [](const SyncChange& c, const Json& p) -> SyncRecord {
         return SyncPayloads::readPropertyOption(c.uid, c.hlc, p);
       }},
      {"property_value",
       [](const SyncChange& c, const Json& p) -> SyncRecord { return SyncPayloads::readPropertyValue(c.hlc, p); }},
      {"relation_link",
       [](const SyncChange& c, const Json& p) -> SyncRecord { return SyncPayloads::readRelationLink(c.hlc, p); }},
      {"view", [](const SyncChange& c, const Json& p) -> SyncRecord { return SyncPayloads::readView(c.uid, c.hlc, p); }},
      {"attachment",
       [](const SyncChange& c, const Json& p) -> SyncRecord { return SyncPayloads::readAttachment(c.uid, c.hlc, p); }},
      {"settings", [](const SyncChange&, const Json& p) -> SyncRecord { return SyncPayloads::readSetting(p); }},
  };
  const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                 [&](const Kind& k) { return change.entity == k.entity; });
  if (kind == std::end(kKinds)) throw std::invalid_argument("entidade desconhecida: " + change.entity);
  // Comes before the payload check, so a deletion needs no payload, and one that is sent along is
  // ignored.
  if (change.deleted) return SyncDeletion{};
  // Logs only the entity and field names, as in "payload_unreadable block.text", and leaves the
  // value out of the log.
  const auto unreadable = [&](const std::string& field) -> std::optional<SyncRecord> {
    DiagnosticLog::warn("sync", "payload_unreadable " + change.entity + "." + field);
    return std::nullopt;
  };
  // A live record without a payload is damage, never a deletion.
  if (!change.payload || !change.payload->is_object()) return unreadable("payload");
  // Only SyncPayloadException is turned into an unreadable record; any other exception passes on
  // to the caller.
  try {
    return kind->read(change, *change.payload);
  } catch (const SyncPayloadException& error) {
    return unreadable(error.field());
  }
}

}  // namespace vellumo
