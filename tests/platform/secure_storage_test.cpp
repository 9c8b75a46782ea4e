// Secure storage: the keychain where one answers, the user-only file where
// none does (said once in the log, and never for a caller that refuses it),
// a keychain that stays silent costing one short wait per run, and a
// keychain that refuses access reaching the caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/secure_storage.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/memory_keychain.h"
#include "support/recording_log_sink.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::MemoryKeychain;

class SecureStorageTest : public ::testing::Test {
 protected:
  SecureStorage::Read read(const std::string& key, FileFallback fallback = FileFallback::allowed) {
    return awaitTask(storage.read(key, fallback));
  }
  SecureBackend write(const std::string& key, const std::string& value, FileFallback fallback = FileFallback::allowed) {
    return awaitTask(storage.write(key, value, fallback));
  }
  std::string fileText() {
    std::ifstream in(storage.fallbackFile());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testing::TempFolder temp;
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  testing::LogCapture log;
  MemoryKeychain* keychain = nullptr;
  SecureStorage storage{[this] {
                          auto memory = std::make_unique<MemoryKeychain>();
                          keychain = memory.get();
                          return memory;
                        }(),
                        temp / "support", timers};
};

TEST_F(SecureStorageTest, AnAnsweringKeychainHoldsTheValuesAndNoFileIsWritten) {
  EXPECT_EQ(write("k", "v1"), SecureBackend::keychain);
  const SecureStorage::Read stored = read("k");
  EXPECT_EQ(stored.value, "v1");
  EXPECT_EQ(stored.backend, SecureBackend::keychain);
  EXPECT_EQ(awaitTask(storage.remove("k", FileFallback::refused)), SecureBackend::keychain);
  EXPECT_EQ(read("k", FileFallback::refused).value, std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(storage.fallbackFile()));
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(SecureStorageTest, WithoutAKeychainValuesGoToAUserOnlyFileSaidOnceInTheLog) {
  keychain->mode = MemoryKeychain::Mode::absent;
  EXPECT_EQ(write("orbisk_sync.device_id", "d1"), SecureBackend::file);
  EXPECT_EQ(write("other", "x"), SecureBackend::file);
  const SecureStorage::Read stored = read("orbisk_sync.device_id");
  EXPECT_EQ(stored.value, "d1");
  EXPECT_EQ(stored.backend, SecureBackend::file);
  EXPECT_EQ(awaitTask(storage.remove("other", FileFallback::allowed)), SecureBackend::file);
  EXPECT_EQ(read("other").value, std::nullopt);

  const auto perms = std::filesystem::status(storage.fallbackFile()).permissions();
  EXPECT_EQ(perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(fileText(), R"({"orbisk_sync.device_id":"d1"})");
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].rfind("secure_storage/", 0), 0u);
  // Once the keychain is known to be absent it is not asked again.
  EXPECT_EQ(keychain->reads + keychain->writes + keychain->removes, 1);

  // A token never lands in the file: the caller that refuses it hears so.
  EXPECT_THROW(write("orbisk_sync.session", "secret", FileFallback::refused), SecureStorageUnavailable);
  EXPECT_THROW(read("orbisk_sync.device_id", FileFallback::refused), SecureStorageUnavailable);
  EXPECT_EQ(fileText().find("secret"), std::string::npos);
}

TEST_F(SecureStorageTest, ASilentKeychainCostsOneShortWaitAndThenTheFileServes) {
  keychain->mode = MemoryKeychain::Mode::silent;
  auto writing = storage.write("k", "v", FileFallback::allowed);
  timers.advance(SecureStorage::kKeychainTimeout - std::chrono::milliseconds(1));
  EXPECT_EQ(keychain->held.size(), 1u);
  timers.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(awaitTask(std::move(writing)), SecureBackend::file);
  // A late answer changes nothing.
  keychain->held.front()({KeychainBackend::Status::ok, {}, {}});
  EXPECT_EQ(read("k").value, "v");
  EXPECT_EQ(keychain->held.size(), 1u);
  EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(SecureStorageTest, AKeychainThatRefusesAccessFailsTheCallAndNothingFallsBack) {
  keychain->mode = MemoryKeychain::Mode::refusing;
  EXPECT_THROW(write("k", "v"), SecureStorageFailure);
  EXPECT_THROW(read("k"), SecureStorageFailure);
  EXPECT_FALSE(std::filesystem::exists(storage.fallbackFile()));
  // Refusal says nothing about the service being there: the next call asks again.
  keychain->mode = MemoryKeychain::Mode::working;
  EXPECT_EQ(write("k", "v"), SecureBackend::keychain);
}

TEST_F(SecureStorageTest, AValueKeptInTheFileOnAnEarlierRunIsFoundOnceTheKeychainAnswers) {
  std::filesystem::create_directories(temp / "support");
  std::ofstream(storage.fallbackFile()) << R"({"orbisk_sync.device_id":"d0","n":5})";
  const SecureStorage::Read stored = read("orbisk_sync.device_id");
  EXPECT_EQ(stored.value, "d0");
  EXPECT_EQ(stored.backend, SecureBackend::file);
  EXPECT_EQ(read("orbisk_sync.device_id", FileFallback::refused).value, std::nullopt);
  EXPECT_EQ(read("n").value, std::nullopt);  // only texts count
  // A damaged file reads as empty and is replaced by the next write.
  std::ofstream(storage.fallbackFile()) << "{damaged";
  EXPECT_EQ(read("orbisk_sync.device_id").value, std::nullopt);
  // So does one nested far too deeply to be read safely, with a warning.
  std::ofstream(storage.fallbackFile()) << R"({"orbisk_sync.device_id":"d0","x":)" << std::string(300000, '[')
                                        << std::string(300000, ']') << "}";
  EXPECT_EQ(read("orbisk_sync.device_id").value, std::nullopt);
  const auto entries = log.entries();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "secure_storage/json_too_deep"), 1);
}

}  // namespace
}  // namespace vellumo
