#include "store/sync/sync_payloads.h"

#include <algorithm>
#include <stdexcept>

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
  Json json = CheckedJson::read(text, "sync");
  return json.is_discarded() ? Json(nullptr) : std::move(json);
}

Json parsedOr(const std::string& text, Json fallback, bool (Json::*is)() const noexcept) {
  Json json = parsedOrNull(text);
  return (json.*is)() ? std::move(json) : std::move(fallback);
}

template <typename T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool isExtChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }

}  // namespace

Json SyncPayloads::page(const PageRow& row) {
  Json json = Json::object();
  json["parentUid"] = orNull(row.parentUid);
  json["kind"] = row.kind;
  json["collectionUid"] = orNull(row.collectionUid);
  json["title"] = row.title;
  json["icon"] = orNull(row.icon);
  json["cover"] = orNull(row.cover);
  json["sortKey"] = row.sortKey;
  json["favoriteKey"] = orNull(row.favoriteKey);
  json["isTemplate"] = row.isTemplate == 1;
  Json config = row.collectionConfig ? parsedOrNull(*row.collectionConfig) : Json(nullptr);
  json["collectionConfig"] = config.is_object() ? std::move(config) : Json(nullptr);
  json["createdAt"] = row.createdAt;
  json["updatedAt"] = row.updatedAt;
  json["archivedAt"] = orNull(row.archivedAt);
  json["archiveRootUid"] = orNull(row.archiveRootUid);
  json["trashedAt"] = orNull(row.trashedAt);
  json["trashRootUid"] = orNull(row.trashRootUid);
  json["fullWidth"] = row.fullWidth == 1;
  return json;
}

Json SyncPayloads::block(const BlockRow& row) {
  Json json = Json::object();
  json["pageUid"] = row.pageUid;
  json["sortKey"] = row.sortKey;
  json["depth"] = row.depth;
  json["type"] = row.type;
  json["text"] = parsedOr(row.text, Json::array(), &Json::is_array);
  json["props"] = parsedOr(row.props, Json::object(), &Json::is_object);
  json["plain"] = row.plain;
  json["createdAt"] = row.createdAt;
  json["updatedAt"] = row.updatedAt;
  json["baseHlc"] = orNull(row.baseHlc);
  return json;
}

Json SyncPayloads::property(const PropertyRow& row) {
  Json json = Json::object();
  json["collectionUid"] = row.collectionUid;
  json["name"] = row.name;
  json["type"] = row.type;
  json["config"] = parsedOr(row.config, Json::object(), &Json::is_object);
  json["sortKey"] = row.sortKey;
  json["deletedAt"] = orNull(row.deletedAt);
  json["createdAt"] = row.createdAt;
  json["updatedAt"] = row.updatedAt;
  return json;
}

Json SyncPayloads::propertyOption(const PropertyOptionRow& row) {
  Json json = Json::object();
  json["propertyUid"] = row.propertyUid;
  json["name"] = row.name;
  json["color"] = orNull(row.color);
  json["statusGroup"] = orNull(row.statusGroup);
  json["sortKey"] = row.sortKey;
  json["deletedAt"] = orNull(row.deletedAt);
  json["updatedAt"] = row.updatedAt;
  return json;
}

Json SyncPayloads::propertyValue(const PropertyValueRow& row) {
  Json json = Json::object();
  json["pageUid"] = row.pageUid;
  json["propertyUid"] = row.propertyUid;
  json["value"] = parsedOrNull(row.value);
  json["textValue"] = orNull(row.textValue);
  json["numValue"] = orNull(row.numValue);
  json["numValue2"] = orNull(row.numValue2);
  json["legacyValue"] = orNull(row.legacyValue);
  json["updatedAt"] = row.updatedAt;
  return json;
}

Json SyncPayloads::relationLink(const RelationLinkRow& row) {
  Json json = Json::object();
  json["fromPageUid"] = row.fromPageUid;
  json["propertyUid"] = row.propertyUid;
  json["toPageUid"] = row.toPageUid;
  json["sortKey"] = row.sortKey;
  json["updatedAt"] = row.updatedAt;
  return json;
}

Json SyncPayloads::view(const ViewRow& row) {
  Json json = Json::object();
  json["collectionUid"] = row.collectionUid;
  json["name"] = row.name;
  json["type"] = row.type;
  json["config"] = parsedOr(row.config, Json::object(), &Json::is_object);
  json["sortKey"] = row.sortKey;
  json["deletedAt"] = orNull(row.deletedAt);
  json["updatedAt"] = row.updatedAt;
  return json;
}

Json SyncPayloads::attachment(const AttachmentRow& row) {
  Json json = Json::object();
  json["pageUid"] = row.pageUid;
  json["blockUid"] = orNull(row.blockUid);
  json["sha256"] = row.sha256;
  json["ext"] = row.ext;
  json["originalName"] = row.originalName;
  json["mime"] = row.mime;
  json["size"] = row.size;
  json["width"] = orNull(row.width);
  json["height"] = orNull(row.height);
  json["createdAt"] = row.createdAt;
  json["blobId"] = orNull(row.blobId);
  return json;
}

Json SyncPayloads::setting(const SettingRecord& setting) {
  Json json = Json::object();
  json["key"] = setting.key;
  json["value"] = setting.value;
  return json;
}

PageRow SyncPayloads::readPage(const std::string& uid, const std::string& hlc, const Json& payload) {
  PageRow row;
  row.uid = uid;
  row.parentUid = P::optionalString(payload, "parentUid");
  row.kind = P::requiredString(payload, "kind");
  row.collectionUid = P::optionalString(payload, "collectionUid");
  row.title = P::requiredString(payload, "title");
  row.icon = P::optionalString(payload, "icon");
  row.cover = P::optionalString(payload, "cover");
  row.sortKey = P::requiredString(payload, "sortKey");
  row.favoriteKey = P::optionalString(payload, "favoriteKey");
  row.isTemplate = payload.value("isTemplate", Json(nullptr)) == Json(true) ? 1 : 0;
  row.collectionConfig = P::collectionConfigJson(payload);
  row.createdAt = P::requiredInt(payload, "createdAt");
  row.updatedAt = P::requiredInt(payload, "updatedAt");
  row.editedAt = row.updatedAt;
  row.archivedAt = P::optionalInt(payload, "archivedAt");
  row.archiveRootUid = P::optionalString(payload, "archiveRootUid");
  row.trashedAt = P::optionalInt(payload, "trashedAt");
  row.trashRootUid = P::optionalString(payload, "trashRootUid");
  row.fullWidth = payload.value("fullWidth", Json(nullptr)) == Json(true) ? 1 : 0;
  row.hlc = hlc;
  return row;
}

BlockRow SyncPayloads::readBlock(const std::string& uid, const std::string& hlc, const Json& payload) {
  BlockRow row;
  row.uid = uid;
  row.pageUid = P::requiredString(payload, "pageUid");
  row.sortKey = P::requiredString(payload, "sortKey");
  row.depth = std::clamp<std::int64_t>(P::requiredInt(payload, "depth"), 0, kMaxDepth);
  row.type = P::requiredString(payload, "type");
  const auto text = payload.find("text");
  if (text == payload.end() || !text->is_array()) throw SyncPayloadException("text");
  row.text = text->dump();
  const auto props = payload.find("props");
  if (props == payload.end() || props->is_null()) {
    row.props = "{}";
  } else if (props->is_object()) {
    row.props = props->dump();
  } else {
    throw SyncPayloadException("props");
  }
  row.createdAt = P::requiredInt(payload, "createdAt");
  row.updatedAt = P::requiredInt(payload, "updatedAt");
  row.hlc = hlc;
  row.baseHlc = P::optionalString(payload, "baseHlc");
  row.localEdit = 0;
  return row;
}

PropertyRow SyncPayloads::readProperty(const std::string& uid, const std::string& hlc, const Json& payload) {
  PropertyRow row;
  row.uid = uid;
  row.collectionUid = P::requiredString(payload, "collectionUid");
  row.name = P::requiredString(payload, "name");
  row.type = P::requiredString(payload, "type");
  row.config = P::configJson(payload);
  row.sortKey = P::requiredString(payload, "sortKey");
  row.deletedAt = P::optionalInt(payload, "deletedAt");
  row.createdAt = P::requiredInt(payload, "createdAt");
  row.updatedAt = P::requiredInt(payload, "updatedAt");
  row.hlc = hlc;
  return row;
}

PropertyOptionRow SyncPayloads::readPropertyOption(const std::string& uid, const std::string& hlc,
                                                   const Json& payload) {
  PropertyOptionRow row;
  row.uid = uid;
  row.propertyUid = P::requiredString(payload, "propertyUid");
  row.name = P::requiredString(payload, "name");
  row.color = P::optionalString(payload, "color");
  row.statusGroup = P::optionalString(payload, "statusGroup");
  row.sortKey = P::requiredString(payload, "sortKey");
  row.deletedAt = P::optionalInt(payload, "deletedAt");
  row.updatedAt = P::requiredInt(payload, "updatedAt");
  row.hlc = hlc;
  return row;
}

PropertyValueRow SyncPayloads::readPropertyValue(const std::string& hlc, const Json& payload) {
  PropertyValueRow row;
  row.pageUid = P::requiredString(payload, "pageUid");
  row.propertyUid = P::requiredString(payload, "propertyUid");
  const auto value = payload.find("value");
  row.value = value == payload.end() ? "null" : value->dump();
  row.textValue = P::optionalString(payload, "textValue");
  row.numValue = P::optionalDouble(payload, "numValue");
  row.numValue2 = P::optionalDouble(payload, "numValue2");
  row.legacyValue = P::optionalString(payload, "legacyValue");
  row.updatedAt = P::requiredInt(payload, "updatedAt");
  row.hlc = hlc;
  row.uid = DerivedUid::propertyValue(row.pageUid, row.propertyUid);
  return row;
}

RelationLinkRow SyncPayloads::readRelationLink(const std::string& hlc, const Json& payload) {
  RelationLinkRow row;
  row.fromPageUid = P::requiredString(payload, "fromPageUid");
  row.propertyUid = P::requiredString(payload, "propertyUid");
  row.toPageUid = P::requiredString(payload, "toPageUid");
  row.sortKey = P::requiredString(payload, "sortKey");
  row.updatedAt = P::requiredInt(payload, "updatedAt");
  row.hlc = hlc;
  row.uid = DerivedUid::relationLink(row.fromPageUid, row.propertyUid, row.toPageUid);
  return row;
}

ViewRow SyncPayloads::readView(const std::string& uid, const std::string& hlc, const Json& payload) {
  ViewRow row;
  row.uid = uid;
  row.collectionUid = P::requiredString(payload, "collectionUid");
  row.name = P::requiredString(payload, "name");
  row.type = P::requiredString(payload, "type");
  row.config = P::configJson(payload);
  row.sortKey = P::requiredString(payload, "sortKey");
  row.deletedAt = P::optionalInt(payload, "deletedAt");
  row.updatedAt = P::requiredInt(payload, "updatedAt");
  row.hlc = hlc;
  return row;
}

AttachmentRow SyncPayloads::readAttachment(const std::string& uid, const std::string& hlc, const Json& payload) {
  AttachmentRow row;
  row.uid = uid;
  row.pageUid = P::requiredString(payload, "pageUid");
  row.blockUid = P::optionalString(payload, "blockUid");
  row.sha256 = P::requiredString(payload, "sha256");
  if (row.sha256.size() != 64 || !std::all_of(row.sha256.begin(), row.sha256.end(), isLowerHex)) {
    throw SyncPayloadException("sha256");
  }
  row.ext = P::requiredString(payload, "ext");
  if (row.ext.size() > kMaxExtLength || !std::all_of(row.ext.begin(), row.ext.end(), isExtChar)) {
    throw SyncPayloadException("ext");
  }
  row.originalName = P::requiredString(payload, "originalName");
  row.mime = P::requiredString(payload, "mime");
  row.size = P::requiredInt(payload, "size");
  row.width = P::optionalInt(payload, "width");
  row.height = P::optionalInt(payload, "height");
  row.createdAt = P::requiredInt(payload, "createdAt");
  row.hlc = hlc;
  row.blobId = P::optionalString(payload, "blobId");
  return row;
}

SettingRecord SyncPayloads::readSetting(const Json& payload) {
  SettingRecord setting;
  setting.key = P::requiredString(payload, "key");
  const auto value = payload.find("value");
  if (value == payload.end()) throw SyncPayloadException("value");
  setting.value = *value;
  return setting;
}

std::optional<SyncRecord> SyncRecordReader::read(const SyncChange& change) {
  using Reader = SyncRecord (*)(const SyncChange&, const Json&);
  struct Kind {
    const char* entity;
    Reader read;
  };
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
  if (change.deleted) return SyncDeletion{};
  const auto unreadable = [&](const std::string& field) -> std::optional<SyncRecord> {
    DiagnosticLog::warn("sync", "payload_unreadable " + change.entity + "." + field);
    return std::nullopt;
  };
  // A live record without a payload is damage, never a deletion.
  if (!change.payload || !change.payload->is_object()) return unreadable("payload");
  try {
    return kind->read(change, *change.payload);
  } catch (const SyncPayloadException& error) {
    return unreadable(error.field());
  }
}

}  // namespace vellumo
