/*
 * Keeps one session record as text under a single storage key, refusing the file fallback in each
 * call. Reading also removes a text that does not parse, through deleteSession().
 */
#include "account/secure_session_store.h"

#include "platform/secure_storage.h"

namespace vellumo {

QCoro::Task<std::optional<SessionRecord>> SecureSessionStore::readSession() {
  auto reading = storage_.read(kStorageKey, FileFallback::refused);
  const SecureStorage::Read stored = co_await std::move(reading);
  if (!stored.value) co_return std::nullopt;
  std::optional<SessionRecord> record;
  try {
    record = SessionRecord::fromStoredText(*stored.value);
  } catch (const StoredSessionInvalid&) {
  }
  // Done after the handler, because co_await is not allowed inside a catch block.
  if (!record) {
    auto removing = deleteSession();
    co_await std::move(removing);
  }
  co_return record;
}

QCoro::Task<void> SecureSessionStore::writeSession(SessionRecord record) {
  // If the write then fails, no older session is left behind.
  auto removing = storage_.remove(kStorageKey, FileFallback::refused);
  co_await std::move(removing);
  auto writing = storage_.write(kStorageKey, record.toStoredText(), FileFallback::refused);
  co_await std::move(writing);
}

QCoro::Task<void> SecureSessionStore::deleteSession() {
  auto removing = storage_.remove(kStorageKey, FileFallback::refused);
  co_await std::move(removing);
}

}  // namespace vellumo
