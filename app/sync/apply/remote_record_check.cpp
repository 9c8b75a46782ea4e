#include "sync/apply/remote_record_check.h"

#include <algorithm>
#include <string_view>

#include "settings/synced_settings.h"
#include "store/engine/hlc_text.h"
#include "store/sync/sync_change.h"

namespace vellumo {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kUidLength = 32;
constexpr std::string_view kAttachmentRef = "att:";

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Adds what `value` takes at least in JSON to `total`; false once past
// `limit`, so a huge payload is not walked to its end.
bool addSize(const Json& value, std::size_t limit, std::size_t& total) {
  if (value.is_string()) {
    total += value.get_ref<const std::string&>().size() + 2;
  } else if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      total += it.key().size() + 3;
      if (total > limit || !addSize(it.value(), limit, total)) return false;
    }
  } else if (value.is_array()) {
    for (const Json& item : value) {
      ++total;
      if (total > limit || !addSize(item, limit, total)) return false;
    }
  } else {
    total += 1;
  }
  return total <= limit;
}

// A page's cover or icon may name an attachment row ("att:" + its uid).
bool badAttachmentText(const Json& payload, const char* key) {
  const auto value = payload.find(key);
  if (value == payload.end() || !value->is_string()) return false;
  const std::string& text = value->get_ref<const std::string&>();
  if (text.rfind(kAttachmentRef, 0) != 0) return false;
  return !RemoteRecordCheck::isUid(text.substr(kAttachmentRef.size()));
}

}  // namespace

bool RemoteRecordCheck::isUid(const std::string& text) {
  return text.size() == kUidLength && std::all_of(text.begin(), text.end(), isLowerHex);
}

bool RemoteRecordCheck::largerThan(const Json& payload, std::size_t limit) {
  std::size_t total = 0;
  return !addSize(payload, limit, total);
}

std::optional<std::string> RemoteRecordCheck::stampProblem(const std::string& hlc, std::int64_t nowMs) {
  if (!HlcText::isValid(hlc)) return "hlc";
  if (HlcText::wallMs(hlc) > nowMs + kMaxAheadMs) return "hlc";
  return std::nullopt;
}

std::optional<std::string> RemoteRecordCheck::recordProblem(const SyncChange& change) {
  if (!isUid(change.uid)) return "uid";
  if (change.deleted) return std::nullopt;
  if (!change.payload || !change.payload->is_object()) return "payload";
  const Json& payload = *change.payload;
  if (largerThan(payload, kMaxPayloadBytes)) return "payload";
  if (change.entity == "page") {
    if (badAttachmentText(payload, "cover")) return "cover";
    if (badAttachmentText(payload, "icon")) return "icon";
  } else if (change.entity == "block") {
    const auto props = payload.find("props");
    if (props != payload.end() && props->is_object()) {
      const auto att = props->find("att");
      if (att != props->end() && !att->is_null() && !(att->is_string() && isUid(att->get_ref<const std::string&>()))) {
        return "props.att";
      }
    }
  } else if (change.entity == "settings") {
    // The key decides which setting is written, and the uid what it was
    // compared with: a record naming another key than its uid's is refused.
    const auto key = payload.find("key");
    if (key != payload.end() && key->is_string() && settingId(key->get_ref<const std::string&>()) != change.uid) {
      return "key";
    }
  }
  return std::nullopt;
}

}  // namespace vellumo
