// SyncChange and the bodies it travels in: one version of one record, the
// push request and reply, the pull and snapshot pages.
//
// Written with ordered JSON so the keys come in the order of the wire form
// and numbers keep their form. The reply readers check each key's type and
// throw SyncReplyError on the first mismatch: the whole reply is
// unreadable.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vellumo {

// A reply that lacks a key or holds one of the wrong type.
class SyncReplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SyncChange {
  // The payload schema version this client writes.
  static constexpr std::int64_t kSchemaVersion = 1;

  std::string entity;
  std::string uid;
  std::string hlc;
  bool deleted = false;
  std::int64_t schemaVersion = kSchemaVersion;
  // Absent for a deletion; only a JSON object is ever read into it.
  std::optional<nlohmann::ordered_json> payload;

  // {"entity", "uid", "hlc", "deleted", "schema_version", "payload"} in this
  // order; a missing payload is written as null.
  nlohmann::ordered_json toJson() const;
  // A payload that is not an object reads as none.
  static SyncChange fromJson(const nlohmann::ordered_json& json);
  // "SyncChange(page:<uid> hlc=<hlc> deleted=false v1)"
  std::string toString() const;
  bool operator==(const SyncChange&) const = default;
};

// A change as pull returns it: who pushed it, and its place in the log.
struct PulledChange {
  SyncChange change;
  std::int64_t seq = 0;
  std::string deviceId;
  static PulledChange fromJson(const nlohmann::ordered_json& json);
};

struct PushRequest {
  std::string batchId;
  std::int64_t cursor = 0;
  std::vector<SyncChange> changes;
  // {"batch_id", "cursor", "changes"}
  nlohmann::ordered_json toJson() const;
};

struct PushReply {
  // Positions in the batch's changes of the records the server refused.
  std::vector<std::int64_t> rejected;
  std::int64_t acceptedUntilSeq = 0;
  std::int64_t firstSeq = 0;
  std::int64_t maxSchemaVersion = 0;
  bool replayed = false;
  // "rejected" that is not an array reads as none; entries without an
  // integer "index" are skipped; an entry that is not an object throws.
  static PushReply fromJson(const nlohmann::ordered_json& json);
};

struct PullPage {
  std::vector<PulledChange> changes;
  std::int64_t nextCursor = 0;
  bool hasMore = false;
  std::int64_t maxSchemaVersion = 0;
  static PullPage fromJson(const nlohmann::ordered_json& json);
};

struct SnapshotPage {
  std::vector<SyncChange> state;
  std::optional<std::string> nextAfter;
  bool hasMore = false;
  std::int64_t cursor = 0;
  std::int64_t maxSchemaVersion = 0;
  static SnapshotPage fromJson(const nlohmann::ordered_json& json);
};

}  // namespace vellumo
