// SecureSessionStore: the session in the system keychain under
// "orbisk_sync.session".
//
// Tokens are kept by the keychain alone: where none answers, every call
// fails with SecureStorageUnavailable and nothing is written anywhere else.
// Borrows the storage, which must outlive the store.
#pragma once

#include <QCoroTask>

#include <optional>

#include "account/session_record.h"

namespace vellumo {

class SecureStorage;

class SecureSessionStore {
 public:
  static constexpr const char* kStorageKey = "orbisk_sync.session";

  explicit SecureSessionStore(SecureStorage& storage) : storage_(storage) {}
  SecureSessionStore(const SecureSessionStore&) = delete;
  SecureSessionStore& operator=(const SecureSessionStore&) = delete;

  // The stored session, or none. A stored text that is not a session of
  // the stored shape is deleted and reads as none; a failing keychain
  // reaches the caller.
  QCoro::Task<std::optional<SessionRecord>> readSession();
  // Deletes the key, then writes the record's text under it.
  QCoro::Task<void> writeSession(SessionRecord record);
  QCoro::Task<void> deleteSession();

 private:
  SecureStorage& storage_;
};

}  // namespace vellumo
