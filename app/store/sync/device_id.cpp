/*
 * Settles which id this installation uses: a read and a check, then on a miss a remove followed by
 * a write.
 */
#include "store/sync/device_id.h"

#include <algorithm>

#include "platform/secure_storage.h"
#include "store/engine/new_id.h"

namespace vellumo {

bool DeviceId::isValid(std::string_view text) {
  return text.size() == 32 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

QCoro::Task<std::string> DeviceId::load(SecureStorage& storage) {
  auto reading = storage.read(kStorageKey, FileFallback::allowed);
  const SecureStorage::Read stored = co_await std::move(reading);
  if (stored.value && isValid(*stored.value)) co_return std::string(*stored.value);
  const std::string id = newId();
  // The id is returned only after both the remove and the write have finished, so a caller never
  // gets one whose storing failed.
  auto removing = storage.remove(kStorageKey, FileFallback::allowed);
  co_await std::move(removing);
  auto writing = storage.write(kStorageKey, id, FileFallback::allowed);
  co_await std::move(writing);
  co_return id;
}

}  // namespace vellumo
