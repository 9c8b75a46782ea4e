/*
 * Fetches account photos and keeps them as files named by a hash of their address. get() answers
 * from the registered files, else joins a fetch already running for that address, else starts one;
 * fetch() looks on disk before download() goes to the network. Disk work runs in the background,
 * and the generation is compared again before a file is registered, since clear() may have run
 * during a wait. A failed fetch is logged and gives an empty result.
 */
#include "account/account_photo_cache.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>

#include <system_error>

#include "account/http_exchange.h"
#include "store/sync/sync_log.h"
#include "platform/cross_thread_call.h"
#include "platform/durable_writes.h"

namespace vellumo {

namespace {

void logFailure(const std::string& reason) { SyncLog::log("account_photo_failed", {{"reason", reason}}); }

// A file already there and not empty.
bool usableFile(const std::filesystem::path& path) {
  std::error_code error;
  // file_size() returns the largest possible number on failure, which would pass as greater than
  // zero, so the error is tested last.
  return std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) > 0 && !error;
}

// Writes the ".part" file durably, renames it over the photo and removes
// everything else of the folder, so that one photo stays on disk.
bool storePhoto(const std::filesystem::path& folder, const std::filesystem::path& file, const QByteArray& body) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  const auto part = file.string() + ".part";
  {
    QFile out(QString::fromStdString(part));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // The data must be on disk before the rename: otherwise a crash could leave a cut-off photo
    // under the final name, and usableFile() would accept it because it is not empty.
    if (out.write(body) != body.size() || !out.flush() || !durable::syncData(out.handle())) return false;
  }
  std::filesystem::rename(part, file, error);
  if (error) return false;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path() == file) continue;
    // The photo is already in place, so a leftover that cannot be removed does not make the store
    // fail.
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
  return true;
}

}  // namespace

AccountPhotoCache::AccountPhotoCache(std::filesystem::path folder, TimerSource& timers,
                                     std::optional<QSslConfiguration> tls)
    : folder_(std::move(folder)), timers_(timers), tls_(std::move(tls)) {}

// Gives 64 hex digits whatever the address holds, so its slashes and its length never reach the
// file system.
std::string AccountPhotoCache::fileNameOf(const std::string& address) {
  return QCryptographicHash::hash(QByteArray::fromStdString(address), QCryptographicHash::Sha256).toHex().toStdString();
}

AccountPhotoCache::File AccountPhotoCache::cached(const std::string& address) const {
  const auto found = files_.find(address);
  if (found == files_.end()) return std::nullopt;
  return found->second;
}

QCoro::Task<AccountPhotoCache::File> AccountPhotoCache::get(std::string address) {
  if (auto file = cached(address)) co_return file;
  const auto pending = inFlight_.find(address);
  if (pending != inFlight_.end()) {
    // A copy, because clear() may empty the map while this call waits. Copies share one outcome,
    // so the fetch that settles its own copy still wakes this caller.
    const SharedOutcome<File> joined = pending->second;
    auto waiting = joined.wait();
    File file = co_await waiting;
    co_return file;
  }
  const int generation = generation_;
  SharedOutcome<File> outcome;
  inFlight_.emplace(address, outcome);
  auto fetching = fetch(address, generation);
  File file = co_await std::move(fetching);
  // After a clear, the entry under this address may belong to a newer fetch and must stay.
  // Removing the entry before settling keeps later callers from joining a finished fetch.
  if (generation_ == generation) inFlight_.erase(address);
  outcome.settle(file);
  co_return file;
}

QCoro::Task<AccountPhotoCache::File> AccountPhotoCache::fetch(std::string address, int generation) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != "https" || url.host().isEmpty()) {
    logFailure("bad_url");
    co_return std::nullopt;
  }
  const auto file = folder_ / fileNameOf(address);
  auto probing = runInBackground([file] { return usableFile(file); });
  const bool onDisk = co_await std::move(probing);
  if (onDisk) {
    // clear() may have run while the disk was probed; registering the file now would bring back a
    // forgotten photo.
    if (generation_ != generation) co_return std::nullopt;
    files_[address] = file;
    co_return file;
  }
  auto downloading = download(address, generation);
  File stored = co_await std::move(downloading);
  co_return stored;
}

QCoro::Task<AccountPhotoCache::File> AccountPhotoCache::download(std::string address, int generation) {
  QNetworkRequest request{QUrl(QString::fromStdString(address))};
  if (tls_) request.setSslConfiguration(*tls_);
  // A fresh client per download, gone with this frame, also on failure.
  QNetworkAccessManager http;
  auto exchange = HttpExchange::run(http, request, "GET", std::nullopt, kTimeout, kMaxBytes, timers_);
  const HttpOutcome outcome = co_await std::move(exchange);
  if (outcome.failure) {
    logFailure(*outcome.failure == "timeout" || *outcome.failure == "too_large" ? *outcome.failure : "network");
    co_return std::nullopt;
  }
  if (outcome.status != 200) {
    logFailure("status_" + std::to_string(outcome.status));
    co_return std::nullopt;
  }
  // The type is lower-cased first, so "IMAGE/PNG" passes, while an HTML page sent with status 200
  // is turned away before anything is written.
  if (!outcome.header("content-type").toLower().startsWith("image/")) {
    logFailure("not_image");
    co_return std::nullopt;
  }
  if (outcome.body.isEmpty()) {
    logFailure("empty");
    co_return std::nullopt;
  }
  if (generation_ != generation) co_return std::nullopt;
  const auto folder = folder_;
  const auto file = folder_ / fileNameOf(address);
  const QByteArray body = outcome.body;
  auto storing = runInBackground([folder, file, body] { return storePhoto(folder, file, body); });
  const bool stored = co_await std::move(storing);
  if (!stored) {
    logFailure("network");
    co_return std::nullopt;
  }
  // The file may have been written after clear() removed the folder, so it is taken away again
  // here.
  if (generation_ != generation) {
    auto removing = runInBackground([file] {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    });
    co_await std::move(removing);
    co_return std::nullopt;
  }
  // storePhoto() removes the other files of the folder, so older entries would point at nothing.
  files_.clear();
  files_[address] = file;
  SyncLog::log("account_photo_saved", {{"bytes", std::to_string(body.size())}});
  co_return file;
}

QCoro::Task<void> AccountPhotoCache::clear() {
  // Done before the first wait, so cached() finds nothing at once and running downloads can tell
  // that they are outdated.
  ++generation_;
  files_.clear();
  inFlight_.clear();
  const auto folder = folder_;
  auto removing = runInBackground([folder] {
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) return false;
    std::filesystem::remove_all(folder, error);
    return !error;
  });
  const bool removed = co_await std::move(removing);
  if (removed) SyncLog::log("account_photo_cleared");
}

}  // namespace vellumo
