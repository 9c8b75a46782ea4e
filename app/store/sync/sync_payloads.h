// SyncPayloads: the payload of every synced entity, written from its stored
// row and read back into one.
//
// Outgoing payloads carry the row's fields under camelCase keys in a fixed
// order; JSON-text columns travel as JSON (a stored text that is not valid
// JSON goes out as null, or as [] / {} where the field must be an array or
// an object). Nested JSON keeps its keys, their order and number forms.
//
// Incoming payloads are read strictly (SyncPayload): every field is read
// before a row comes out, and the first unreadable one names the
// SyncPayloadException. The record's uid and stamp become the row's, except
// for property values and relation links, whose uid is derived from the ids
// they join.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "store/engine/row_records.h"
#include "store/sync/sync_change.h"

namespace vellumo {

// One synced setting: its preference key and stored value.
struct SettingRecord {
  std::string key;
  nlohmann::ordered_json value;
  bool operator==(const SettingRecord&) const = default;
};

struct SyncPayloads {
  using Json = nlohmann::ordered_json;

  static Json page(const PageRow& row);
  static Json block(const BlockRow& row);
  static Json property(const PropertyRow& row);
  static Json propertyOption(const PropertyOptionRow& row);
  static Json propertyValue(const PropertyValueRow& row);
  static Json relationLink(const RelationLinkRow& row);
  static Json view(const ViewRow& row);
  static Json attachment(const AttachmentRow& row);
  static Json setting(const SettingRecord& setting);

  // edited_at reads as updatedAt (the applier keeps a later local one).
  static PageRow readPage(const std::string& uid, const std::string& hlc, const Json& payload);
  // depth is clamped to 0..8; plain stays empty (the applier derives it
  // from the text runs); local_edit is 0.
  static BlockRow readBlock(const std::string& uid, const std::string& hlc, const Json& payload);
  static PropertyRow readProperty(const std::string& uid, const std::string& hlc, const Json& payload);
  static PropertyOptionRow readPropertyOption(const std::string& uid, const std::string& hlc, const Json& payload);
  static PropertyValueRow readPropertyValue(const std::string& hlc, const Json& payload);
  static RelationLinkRow readRelationLink(const std::string& hlc, const Json& payload);
  static ViewRow readView(const std::string& uid, const std::string& hlc, const Json& payload);
  // The file name derives from sha256 and ext, so both must be safe: 64
  // lower-case hex digits, and an extension of 1 to 10 of [a-z0-9] or none.
  static AttachmentRow readAttachment(const std::string& uid, const std::string& hlc, const Json& payload);
  static SettingRecord readSetting(const Json& payload);
};

// What a received change asks for: a deletion, a row to write, or nothing
// (unreadable).
struct SyncDeletion {
  bool operator==(const SyncDeletion&) const = default;
};
using SyncRecord = std::variant<SyncDeletion, PageRow, BlockRow, PropertyRow, PropertyOptionRow, PropertyValueRow,
                                RelationLinkRow, ViewRow, AttachmentRow, SettingRecord>;

struct SyncRecordReader {
  // Only "deleted": true deletes. A live change without an object payload,
  // or with an unreadable field, is unreadable: logged as a warning under
  // "sync" ("payload_unreadable " + entity + "." + field) and answered with
  // none, so the caller skips it. An entity outside the synced ones throws
  // std::invalid_argument("entidade desconhecida: " + name).
  static std::optional<SyncRecord> read(const SyncChange& change);
};

}  // namespace vellumo
