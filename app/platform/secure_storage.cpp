/*
 * Keeps values in the keychain and goes over to a JSON file when the keychain is unavailable and
 * the caller allows it. An operation first asks the keychain through askKeychain(), which sets the
 * answer against a timer and gives the coroutine one result. An unavailable result is remembered
 * in the shared state, so later operations skip the keychain and its wait. File work runs in the
 * background, under one lock for the whole process.
 */
#include "platform/secure_storage.h"

#include <QCoroSignal>
#include <QObject>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "log/diagnostic_log.h"
#include "json/checked_json.h"
#include "platform/cross_thread_call.h"
#include "platform/timer_source.h"

namespace vellumo {
namespace {

using Status = KeychainBackend::Status;
using Values = std::map<std::string, std::string>;

// One keychain answer, or the time-out, whichever comes first.
class KeychainReply final : public QObject {
  Q_OBJECT

 public:
  // The first result wins: an answer after the time-out, or a time-out after the answer, is
  // ignored. Both fields are set before the signal, because the waiting coroutine may read them as
  // soon as it is emitted.
  void finish(KeychainBackend::Result result) {
    if (done) return;
    done = true;
    value = std::move(result);
    emit finished();
  }
  bool done = false;
  KeychainBackend::Result value;

 signals:
  void finished();
};

// Every read-modify-write of the fallback file runs under this lock, so two
// writes never lose one another's key.
std::mutex& fileMutex() {
  static std::mutex mutex;
  return mutex;
}

// A missing or damaged file reads as empty: its values are replaced by the
// next write.
Values readValues(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  Values values;
  const nlohmann::json json = CheckedJson::readUnordered(text.str(), "secure_storage");
  if (!json.is_object()) return {};
  for (const auto& [key, value] : json.items()) {
    // Entries that are not strings are skipped, so the next write drops them from the file.
    if (value.is_string()) values[key] = value.get<std::string>();
  }
  return values;
}

// Writes the values to a temporary file that only the user may read (its
// mode is set before any value is in it), then renames it into place.
void writeValues(const std::filesystem::path& file, const Values& values) {
  std::filesystem::create_directories(file.parent_path());
  const std::filesystem::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw SecureStorageFailure("cannot write " + temporary.string());
    std::filesystem::permissions(temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
    out << nlohmann::json(values).dump();
    out.flush();
    // Checked after the flush, so that a full disk shows here, before the rename, and the old file
    // stays as it was.
    if (!out) throw SecureStorageFailure("cannot write " + temporary.string());
  }
  // The inner block has closed the stream by now, so the file that takes the old one's place is
  // complete.
  std::filesystem::rename(temporary, file);
}

std::optional<std::string> fileRead(const std::filesystem::path& file, const std::string& key) {
  const std::lock_guard lock(fileMutex());
  const Values values = readValues(file);
  const auto found = values.find(key);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

// Without a value, removes the key. One lock spans the read and the write. With a and b stored,
// removing a rewrites the file with b alone; removing c returns early and leaves the disk
// untouched.
void fileWrite(const std::filesystem::path& file, const std::string& key, const std::optional<std::string>& value) {
  const std::lock_guard lock(fileMutex());
  Values values = readValues(file);
  if (value) {
    values[key] = *value;
  } else if (values.erase(key) == 0) {
    return;
  }
  writeValues(file, values);
}

}  // namespace

// Held by shared pointer so that a running askKeychain() can keep it alive. Once set, neither flag
// is cleared again: the keychain stays skipped for as long as this state lives.
struct SecureStorage::State {
  std::unique_ptr<KeychainBackend> keychain;
  bool keychainAbsent = false;
  bool fallbackLogged = false;
};

SecureStorage::SecureStorage(std::unique_ptr<KeychainBackend> keychain, std::filesystem::path supportFolder,
                             TimerSource& timers)
    : state_(std::make_shared<State>()), supportFolder_(std::move(supportFolder)), timers_(timers) {
  state_->keychain = std::move(keychain);
}

SecureStorage::~SecureStorage() = default;

QCoro::Task<KeychainBackend::Result> SecureStorage::askKeychain(Op op, std::string key, std::string value) {
  auto reply = std::make_shared<KeychainReply>();
  auto done = [reply](KeychainBackend::Result result) { reply->finish(std::move(result)); };
  const auto timeout = timers_.start(kKeychainTimeout, [reply] {
    // A time-out counts as unavailable, so one unanswered request is enough to send later
    // operations to the file.
    reply->finish({Status::unavailable, {}, "timeout"});
  });
  // The backend lives as long as the state; the reply outlives a late answer.
  const std::shared_ptr<State> state = state_;
  switch (op) {
    case Op::read:
      state->keychain->read(key, done);
      break;
    case Op::write:
      state->keychain->write(key, value, done);
      break;
    case Op::remove:
      state->keychain->remove(key, done);
      break;
  }
  // The backend may have answered inside the call above. The signal has then already gone out, and
  // waiting for it would never end.
  if (!reply->done) {
    auto answered = qCoro(reply.get(), &KeychainReply::finished);
    co_await std::move(answered);
  }
  // Goes through the local pointer, which keeps the state alive across the wait.
  if (reply->value.status == Status::unavailable) state->keychainAbsent = true;
  co_return reply->value;
}

// Stands before file access whenever the keychain is out of use: it throws for a caller that
// refuses the file, and otherwise logs the change once per state.
void SecureStorage::useFallback(FileFallback fallback) {
  if (fallback == FileFallback::refused) throw SecureStorageUnavailable();
  if (state_->fallbackLogged) return;
  state_->fallbackLogged = true;
  DiagnosticLog::info("secure_storage", "no keychain answered; values are kept in a user-only file in the support folder");
}

// The result names the place the value came from. An ok answer ends the search, a failed one
// throws, and an unavailable one falls through to the file.
QCoro::Task<SecureStorage::Read> SecureStorage::read(std::string key, FileFallback fallback) {
  const std::filesystem::path file = fallbackFile();
  if (!state_->keychainAbsent) {
    auto asking = askKeychain(Op::read, key, {});
    const KeychainBackend::Result answer = co_await std::move(asking);
    if (answer.status == Status::ok) co_return Read{answer.value, SecureBackend::keychain};
    if (answer.status == Status::failed) throw SecureStorageFailure(answer.error);
    if (answer.status == Status::notFound) {
      // A value kept in the file on an earlier run without a keychain still
      // counts, for a caller that accepts the file.
      if (fallback == FileFallback::refused) co_return Read{std::nullopt, SecureBackend::keychain};
      auto reading = runInBackground([file, key] { return fileRead(file, key); });
      std::optional<std::string> kept = co_await std::move(reading);
      // With nothing in either place, the keychain is named, since it did answer.
      const SecureBackend from = kept ? SecureBackend::file : SecureBackend::keychain;
      co_return Read{std::move(kept), from};
    }
  }
  useFallback(fallback);
  auto reading = runInBackground([file, key] { return fileRead(file, key); });
  std::optional<std::string> value = co_await std::move(reading);
  co_return Read{std::move(value), SecureBackend::file};
}

QCoro::Task<SecureBackend> SecureStorage::write(std::string key, std::string value, FileFallback fallback) {
  if (!state_->keychainAbsent) {
    auto asking = askKeychain(Op::write, key, value);
    const KeychainBackend::Result answer = co_await std::move(asking);
    if (answer.status == Status::ok) co_return SecureBackend::keychain;
    // Only an unavailable keychain leads on to the file. One that is there but reports an error
    // makes the write throw, so the value is not quietly stored elsewhere.
    if (answer.status != Status::unavailable) throw SecureStorageFailure(answer.error);
  }
  useFallback(fallback);
  const std::filesystem::path file = fallbackFile();
  auto writing = runInBackground([file, key, value] { fileWrite(file, key, value); });
  co_await std::move(writing);
  co_return SecureBackend::file;
}

QCoro::Task<SecureBackend> SecureStorage::remove(std::string key, FileFallback fallback) {
  const std::filesystem::path file = fallbackFile();
  if (!state_->keychainAbsent) {
    auto asking = askKeychain(Op::remove, key, {});
    const KeychainBackend::Result answer = co_await std::move(asking);
    if (answer.status == Status::failed) throw SecureStorageFailure(answer.error);
    if (answer.status != Status::unavailable) {
      // The file may hold a copy from a run without a keychain. If it stayed, the next read() that
      // allows the file would get notFound from the keychain, look in the file and bring the
      // removed value back.
      if (fallback == FileFallback::allowed) {
        auto removing = runInBackground([file, key] { fileWrite(file, key, std::nullopt); });
        co_await std::move(removing);
      }
      co_return SecureBackend::keychain;
    }
  }
  // Reached with the keychain unavailable, so the file is the only place left to remove from.
  useFallback(fallback);
  auto removing = runInBackground([file, key] { fileWrite(file, key, std::nullopt); });
  co_await std::move(removing);
  co_return SecureBackend::file;
}

}  // namespace vellumo

#include "secure_storage.moc"
