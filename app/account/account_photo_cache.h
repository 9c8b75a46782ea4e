// AccountPhotoCache: the account photo on disk, one file at a time, in
// "orbisk_sync/account_photo" of the support folder.
//
// A photo is fetched over https only, with a fresh HTTP client per
// download, a 20 s limit and a 5,242,880-byte cap counted while the body
// arrives: a larger body is cut off there and never written. Each clear
// starts a new generation; a download of an older generation never
// registers, and leaves no file behind.
//
// UI thread only; the file work runs on a background thread. Borrows
// `timers`, which must outlive the cache.
#pragma once

#include <QCoroTask>
#include <QtNetwork/QSslConfiguration>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "account/shared_outcome.h"

namespace vellumo {

class TimerSource;

class AccountPhotoCache {
 public:
  static constexpr std::chrono::milliseconds kTimeout{20000};
  static constexpr qint64 kMaxBytes = 5242880;
  using File = std::optional<std::filesystem::path>;

  // `folder` is where photos go (created when needed). `tls` replaces the
  // system's TLS settings, for a test server's own authority.
  AccountPhotoCache(std::filesystem::path folder, TimerSource& timers,
                    std::optional<QSslConfiguration> tls = std::nullopt);
  AccountPhotoCache(const AccountPhotoCache&) = delete;
  AccountPhotoCache& operator=(const AccountPhotoCache&) = delete;

  // The registered file of `address`, at once.
  File cached(const std::string& address) const;
  // The file of `address`, downloaded when needed; none on any failure.
  QCoro::Task<File> get(std::string address);
  // Forgets every file and download and removes the folder; never fails.
  QCoro::Task<void> clear();

  // The lower-case SHA-256 hex of the address: its file's name.
  static std::string fileNameOf(const std::string& address);
  const std::filesystem::path& folder() const { return folder_; }

 private:
  QCoro::Task<File> fetch(std::string address, int generation);
  QCoro::Task<File> download(std::string address, int generation);

  std::filesystem::path folder_;
  TimerSource& timers_;
  std::optional<QSslConfiguration> tls_;
  std::map<std::string, std::filesystem::path> files_;
  std::map<std::string, SharedOutcome<File>> inFlight_;
  int generation_ = 0;
};

}  // namespace vellumo
