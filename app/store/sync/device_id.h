// DeviceId: the id of this installation, the device part of every stamp it
// issues and its name towards the account service.
#pragma once

#include <QCoroTask>

#include <string>
#include <string_view>

namespace vellumo {

class SecureStorage;

struct DeviceId {
  // The secure-storage key.
  static constexpr const char* kStorageKey = "orbisk_sync.device_id";

  // 32 lower-case hex digits, nothing else.
  static bool isValid(std::string_view text);
  // The stored id when it is valid; otherwise a new random id, stored in
  // place of whatever was there (a malformed value is replaced, never
  // repaired). The id is no secret: where no keychain answers, the file
  // fallback keeps it. Failures of the storage reach the caller.
  static QCoro::Task<std::string> load(SecureStorage& storage);
};

}  // namespace vellumo
