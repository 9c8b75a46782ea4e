/*
 * Converts sync records and their request and reply bodies between structs and JSON. The typed
 * readers all go through field(), which throws when a key is missing, and the fromJson() methods
 * are built on them. Pages read each entry with the reader of a single change, so one bad entry
 * fails the whole page. Only a change's payload and a push reply's "rejected" list are read
 * leniently.
 */
#include "store/sync/sync_change.h"

namespace vellumo {
namespace {

using Json = nlohmann::ordered_json;

// Returns a reference into `json`, which must outlive its use. The object test comes first so that
// an array or a plain value ends as a SyncReplyError naming the key.
const Json& field(const Json& json, const char* key) {
  if (!json.is_object()) throw SyncReplyError(std::string("not an object where ") + key + " was expected");
  const auto found = json.find(key);
  if (found == json.end()) throw SyncReplyError(std::string("missing ") + key);
  return *found;
}

std::string textField(const Json& json, const char* key) {
  const Json& value = field(json, key);
  if (!value.is_string()) throw SyncReplyError(std::string("not a text: ") + key);
  return value.get<std::string>();
}

std::int64_t integerField(const Json& json, const char* key) {
  const Json& value = field(json, key);
  // Tests the parsed type, not the value: 5 passes, while 5.0 is held as a float and throws.
  if (!value.is_number_integer()) throw SyncReplyError(std::string("not an integer: ") + key);
  return value.get<std::int64_t>();
}

bool booleanField(const Json& json, const char* key) {
  const Json& value = field(json, key);
  if (!value.is_boolean()) throw SyncReplyError(std::string("not a boolean: ") + key);
  return value.get<bool>();
}

const Json& arrayField(const Json& json, const char* key) {
  const Json& value = field(json, key);
  if (!value.is_array()) throw SyncReplyError(std::string("not an array: ") + key);
  return value;
}

}  // namespace

Json SyncChange::toJson() const {
  Json json = Json::object();
  json["entity"] = entity;
  json["uid"] = uid;
  json["hlc"] = hlc;
  json["deleted"] = deleted;
  json["schema_version"] = schemaVersion;
  json["payload"] = payload ? *payload : Json(nullptr);
  return json;
}

SyncChange SyncChange::fromJson(const Json& json) {
  SyncChange change;
  change.entity = textField(json, "entity");
  change.uid = textField(json, "uid");
  change.hlc = textField(json, "hlc");
  change.deleted = booleanField(json, "deleted");
  change.schemaVersion = integerField(json, "schema_version");
  // Looked up with find() instead of field() because a missing payload is allowed. The reads above
  // have already thrown if `json` is not an object.
  const auto payload = json.find("payload");
  if (payload != json.end() && payload->is_object()) change.payload = *payload;
  return change;
}

std::string SyncChange::toString() const {
  return "SyncChange(" + entity + ":" + uid + " hlc=" + hlc + " deleted=" + (deleted ? "true" : "false") + " v" +
         std::to_string(schemaVersion) + ")";
}

PulledChange PulledChange::fromJson(const Json& json) {
  // Braced initialisers are evaluated left to right, so an entry lacking both "uid" and "seq" is
  // reported as "missing uid".
  PulledChange pulled{SyncChange::fromJson(json), integerField(json, "seq"), textField(json, "device_id")};
  return pulled;
}

Json PushRequest::toJson() const {
  Json json = Json::object();
  json["batch_id"] = batchId;
  json["cursor"] = cursor;
  Json list = Json::array();
  // The order must be kept, since PushReply::rejected refers to changes by their position in this
  // list.
  for (const SyncChange& change : changes) list.push_back(change.toJson());
  json["changes"] = std::move(list);
  return json;
}

PushReply PushReply::fromJson(const Json& json) {
  PushReply reply;
  // For a reply that is not an object, end() stands in and the list is skipped; the first
  // integerField() below then throws.
  const auto rejected = json.is_object() ? json.find("rejected") : json.end();
  if (json.is_object() && rejected != json.end() && rejected->is_array()) {
    for (const Json& entry : *rejected) {
      if (!entry.is_object()) throw SyncReplyError("rejected entry is not an object");
      const auto index = entry.find("index");
      // For example, [{"index": 2}, {"index": "3"}, {}] yields just 2.
      if (index != entry.end() && index->is_number_integer()) reply.rejected.push_back(index->get<std::int64_t>());
    }
  }
  reply.acceptedUntilSeq = integerField(json, "accepted_until_seq");
  reply.firstSeq = integerField(json, "first_seq");
  // The value is dropped, but the call still makes a reply without an integer "server_time" fail.
  integerField(json, "server_time");
  reply.maxSchemaVersion = integerField(json, "max_schema_version");
  reply.replayed = booleanField(json, "replayed");
  return reply;
}

PullPage PullPage::fromJson(const Json& json) {
  PullPage page;
  for (const Json& change : arrayField(json, "changes")) page.changes.push_back(PulledChange::fromJson(change));
  page.nextCursor = integerField(json, "next_cursor");
  page.hasMore = booleanField(json, "has_more");
  page.maxSchemaVersion = integerField(json, "max_schema_version");
  return page;
}

SnapshotPage SnapshotPage::fromJson(const Json& json) {
  SnapshotPage page;
  for (const Json& change : arrayField(json, "state")) page.state.push_back(SyncChange::fromJson(change));
  // The key itself is required: null leaves nextAfter empty, while an absent key throws.
  const Json& nextAfter = field(json, "next_after");
  if (nextAfter.is_string()) {
    page.nextAfter = nextAfter.get<std::string>();
  } else if (!nextAfter.is_null()) {
    throw SyncReplyError("not a text or null: next_after");
  }
  page.hasMore = booleanField(json, "has_more");
  page.cursor = integerField(json, "cursor");
  page.maxSchemaVersion = integerField(json, "max_schema_version");
  return page;
}

}  // namespace vellumo
