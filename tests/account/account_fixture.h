// AccountFixture: an account session wired to the fake account service on
// loopback, a keychain in memory, a manual clock and manual timers.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <functional>
#include <memory>
#include <string>

#include "account/account_api.h"
#include "account/account_api_client.h"
#include "account/account_photo_cache.h"
#include "account/account_session.h"
#include "account/secure_session_store.h"
#include "account/sign_in_provider.h"
#include "platform/secure_storage.h"
#include "support/await_task.h"
#include "support/fake_account_service.h"
#include "support/manual_time.h"
#include "support/memory_keychain.h"
#include "support/recording_log_sink.h"
#include "support/settle_events.h"
#include "support/spin_until.h"
#include "support/temp_folder.h"

namespace vellumo::testing {

// A provider that answers what the test says, counting its calls.
class ScriptedProvider final : public SignInProvider {
 public:
  bool isAvailable() const override { return available; }
  QCoro::Task<ProviderSignInResult> signIn() override {
    ++signIns;
    // Hands out a copy, so the same answer serves repeated sign-ins until a test sets another one.
    co_return answer;
  }
  QCoro::Task<void> signOut() override {
    ++signOuts;
    co_return;
  }
  bool available = true;
  // A test that scripts nothing gets a canceled sign-in, not an accidental success.
  ProviderSignInResult answer = SignInFailure::canceled;
  int signIns = 0;
  int signOuts = 0;
};

class AccountFixture : public ::testing::Test {
 protected:
  AccountFixture() {
    // One user has a photo address and the other has none, so both paths can be tested.
    service.addUser({"user-a", "Ada Lovelace", "ada@example.com", "https://photos.example/ada.png"});
    service.addUser({"user-b", "Bob", "bob@example.com", std::nullopt});
  }

  // The Google provider answers with the ID token of `userId`.
  void providerSignsIn(const std::string& userId, std::optional<std::string> photo = std::nullopt) {
    // The token comes from the same fake service the session talks to, which is how the service
    // can match it to the user.
    google.answer = SignInCredential{"google", service.idTokenFor(userId), std::move(photo)};
  }
  SignInResult signIn(const std::string& userId) {
    providerSignsIn(userId);
    // Replaces whatever answer was scripted before, then runs the session's whole sign-in to its
    // end.
    return awaitTask(session.signIn(google));
  }
  // The stored session text, or "" when none.
  std::string storedSession() const {
    // Reads the keychain map directly, past SecureSessionStore, so a test sees what was really
    // written.
    const auto found = keychain->values.find(SecureSessionStore::kStorageKey);
    return found == keychain->values.end() ? std::string() : found->second;
  }
  std::optional<SessionRecord> storedRecord() const {
    const std::string text = storedSession();
    // Empty text counts as no record, following storedSession().
    if (text.empty()) return std::nullopt;
    return SessionRecord::fromStoredText(text);
  }
  // Also goes past the store: it plants a record as if an earlier run had left it.
  void storeRecord(const SessionRecord& record) { keychain->values[SecureSessionStore::kStorageKey] = record.toStoredText(); }
  Clock::TimePoint in(std::chrono::milliseconds delay) const { return clock.now() + delay; }

  // Members are built from top to bottom and destroyed from bottom to top. The session comes last
  // because it uses nearly everything above it, so it is gone before any of that is. Keep new
  // members above whatever refers to them.
  LogCapture logs;
  TempFolder folder;
  FakeAccountService service;
  ManualClock clock;
  ManualTimerSource timers{clock};
  // storage takes ownership on the next line. This pointer is only a view for the tests and must
  // not be deleted here.
  MemoryKeychain* keychain = new MemoryKeychain();
  SecureStorage storage{std::unique_ptr<KeychainBackend>(keychain), folder.path(), timers};
  AccountApiClient client{service.baseUrl(), timers};
  AccountApi api{client};
  SecureSessionStore store{storage};
  ScriptedProvider google;
  UnavailableSignInProvider apple;
  AccountPhotoCache photos{folder / "orbisk_sync" / "account_photo", timers};
  ClientIdentity identity{"vellumo", "linux", "Test Laptop", "0.2.0"};
  AccountSession session{{api, store, storage, google, apple, &photos, identity, clock, timers}};
};

}  // namespace vellumo::testing
