// BlobClient: attachment files to and from the account's blob storage.
//
// A download streams into "<file>.part" while hashing and is moved into
// place only when its SHA-256 is the one the record names; any failure
// leaves no file behind. An upload streams from the file: in one request
// up to 104,857,600 bytes, in parts (10,485,760 bytes unless the service
// names a positive size) above that, and an unfinished multipart upload is
// aborted on the service. Blob ids, hashes and extensions come from other
// devices: an id is sent only as one encoded path segment of safe
// characters, a hash must be 64 lower-case hex digits and an extension one
// the attachment naming allows, so no name reaches another address or a
// file outside the attachments folder.
//
// Every transfer runs with the session's token through SyncApi::withToken;
// 503 "blobs_unavailable" fails with BlobsUnavailableException. A transfer
// belongs to the user signed in when it started: when another user (or
// none) is signed in at any step, it ends with SyncSignedOutException, and
// a download removes what it wrote.
//
// UI thread only; the network stays here, while the files are read,
// written, hashed and moved on the background pool. Borrows the api and
// the timers.
#pragma once

#include <QCoroTask>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace vellumo {

class SyncApi;
class TimerSource;

// The user a transfer belongs to: the one signed in when it started.
struct BlobTransferTicket {
  std::optional<std::string> userId;
};

class BlobClient {
 public:
  static constexpr std::int64_t kSingleUploadLimit = 104857600;
  static constexpr std::int64_t kDefaultPartSize = 10485760;
  static constexpr std::chrono::milliseconds kHeadTimeout{600000};
  static constexpr std::chrono::milliseconds kReadTimeout{30000};
  static constexpr std::chrono::milliseconds kRequestTimeout{30000};

  BlobClient(SyncApi& api, TimerSource& timers, QNetworkAccessManager* http = nullptr);
  BlobClient(const BlobClient&) = delete;
  BlobClient& operator=(const BlobClient&) = delete;
  ~BlobClient();

  // The blob into `folder` as "<sha256>.<ext>"; false when the service had
  // nothing to send (304).
  QCoro::Task<bool> downloadTo(std::string blobId, std::string sha256, std::string ext, std::filesystem::path folder);
  // The blob id the service gave the file's content. A mime that is empty
  // or no plain header text goes as "application/octet-stream".
  QCoro::Task<std::string> uploadFile(std::filesystem::path file, std::string mime);

  BlobTransferTicket currentTicket() const;
  // Whether someone other than the ticket's user is signed in now.
  bool userChanged(const BlobTransferTicket& ticket) const;
  // SyncSignedOutException when userChanged.
  void ensureSameUser(const BlobTransferTicket& ticket) const;

  // One path segment of letters, digits, "-", "_" and "." (not "." or
  // ".."), at most 200 characters.
  static bool isSafeBlobId(const std::string& blobId);
  // Lower-case hex; blocking, read as a stream.
  static std::string sha256OfFile(const std::filesystem::path& file);

 private:
  template <typename T>
  QCoro::Task<T> runTransfer(std::function<QCoro::Task<T>(std::string, BlobTransferTicket)> request);
  QCoro::Task<bool> downloadOnce(std::string token, BlobTransferTicket ticket, std::string blobId, std::string sha256,
                                 std::filesystem::path target);
  QCoro::Task<std::string> uploadSingle(std::string token, BlobTransferTicket ticket, std::filesystem::path file,
                                        std::int64_t size, std::string mime, std::string sha256);
  QCoro::Task<std::string> uploadMultipart(std::string token, BlobTransferTicket ticket, std::filesystem::path file,
                                           std::int64_t size, std::string mime, std::string sha256);
  QCoro::Task<void> abortMultipart(std::string token, std::string blobId, std::string uploadId);

  SyncApi& api_;
  TimerSource& timers_;
  std::unique_ptr<QNetworkAccessManager> ownHttp_;
  QNetworkAccessManager* http_;
};

}  // namespace vellumo
