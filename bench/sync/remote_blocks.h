// The block records another computer sends in the sync benchmarks: the
// n-th block's uid, stamp, text and sort key, and its record on a page.
#pragma once

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "store/sync/sync_change.h"

namespace vellumo::bench {

inline std::string remoteUid(long n) {
  char text[33];
  std::snprintf(text, sizeof text, "%032lx", n);
  return text;
}

// Stamps that rise with n from `fromMs`, of `device`.
inline std::string remoteStamp(long n, long fromMs, const char* device) {
  char text[32];
  std::snprintf(text, sizeof text, "%013ld-%04lx-", fromMs + n / 0x10000, n % 0x10000);
  std::string stamp(text);
  stamp.append(device);
  return stamp;
}

inline std::string remoteText(long n) {
  std::string text("remote block number ");
  text.append(std::to_string(n));
  text.append(" with a few words");
  return text;
}

inline std::string remoteSortKey(long n) {
  std::string key("a");
  key.push_back(static_cast<char>('0' + n % 10));
  return key;
}

inline SyncChange remoteBlock(long n, const std::string& pageUid, const std::string& stamp) {
  using Json = nlohmann::ordered_json;
  Json payload = Json::object();
  payload["pageUid"] = pageUid;
  payload["sortKey"] = remoteSortKey(n);
  payload["depth"] = 0;
  payload["type"] = "paragraph";
  payload["text"] = Json::array({Json{{"t", remoteText(n)}}});
  payload["props"] = Json::object();
  payload["plain"] = remoteText(n);
  payload["createdAt"] = 1000;
  payload["updatedAt"] = 2000;
  payload["baseHlc"] = nullptr;
  return SyncChange{"block", remoteUid(n), stamp, false, SyncChange::kSchemaVersion, std::move(payload)};
}

}  // namespace vellumo::bench
