#include "sync/wire/blob_client.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/account_api_client.h"
#include "account/account_errors.h"
#include "attachments/attachment_names_rules.h"
#include "platform/cross_thread_call.h"
#include "sync/wire/blob_errors.h"
#include "sync/wire/blob_exchange.h"
#include "sync/wire/file_range_device.h"
#include "sync/wire/sync_api.h"

namespace vellumo {

namespace {

using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

constexpr std::size_t kMaxBlobIdLength = 200;
constexpr qint64 kMaxReplyBody = 64 * 1024;

std::string blobsPath() { return std::string("/v1/blobs/") + SyncApi::kDataSpace; }

std::string encodedSegment(const std::string& text) {
  return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

std::optional<int> retryAfterOf(const BlobOutcome& outcome) {
  for (const auto& [name, value] : outcome.headers) {
    if (name != "retry-after") continue;
    bool ok = false;
    const int seconds = value.trimmed().toInt(&ok);
    if (ok) return seconds;
  }
  return std::nullopt;
}

[[noreturn]] void throwErrorReply(const BlobOutcome& outcome) {
  auto body = nlohmann::json::parse(outcome.errorBody.toStdString(), nullptr, false);
  if (body.is_discarded() || !body.is_object()) body = nlohmann::json::object();
  const auto text = [&](const char* key, const char* fallback) {
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string(fallback);
  };
  std::string error = text("error", "internal");
  std::string message = text("message", "bad_response");
  body.erase("error");
  body.erase("message");
  if (outcome.status == 503 && message == "blobs_unavailable") throw BlobsUnavailableException();
  throw SyncApiException(outcome.status, std::move(error), std::move(message), std::move(body), retryAfterOf(outcome));
}

// One blob request whose reply is a JSON object: the body streams from
// `body` when given. Error replies and transport failures throw.
QCoro::Task<nlohmann::json> exchangeJson(QNetworkAccessManager& http, TimerSource& timers, QUrl url,
                                         QByteArray method, std::string token, Headers headers,
                                         std::unique_ptr<QIODevice> body,
                                         std::chrono::milliseconds headTimeout) {
  QNetworkRequest request(url);
  request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(token));
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  if (body) request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
  QByteArray reply;
  bool tooLarge = false;
  auto exchanging = BlobExchange::run(http, request, method, std::move(body), headTimeout, BlobClient::kReadTimeout, timers,
                                      [&reply, &tooLarge](const QByteArray& chunk) {
                                        reply += chunk;
                                        tooLarge = reply.size() > kMaxReplyBody;
                                        return !tooLarge;
                                      });
  const BlobOutcome outcome = co_await std::move(exchanging);
  if (outcome.failure) throw SyncNetworkException(tooLarge ? "bad_response" : *outcome.failure);
  if (outcome.status >= 400) throwErrorReply(outcome);
  if (reply.trimmed().isEmpty()) co_return nlohmann::json::object();
  auto json = nlohmann::json::parse(reply.toStdString(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) throw SyncNetworkException("bad_response");
  co_return json;
}

std::string requiredText(const nlohmann::json& reply, const char* key) {
  const auto found = reply.find(key);
  if (found == reply.end() || !found->is_string()) throw SyncNetworkException("bad_response");
  return found->get<std::string>();
}

void requireInteger(const nlohmann::json& reply, const char* key) {
  const auto found = reply.find(key);
  if (found == reply.end() || !found->is_number_integer()) throw SyncNetworkException("bad_response");
}

void removeQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

BlobClient::BlobClient(SyncApi& api, TimerSource& timers, QNetworkAccessManager* http)
    : api_(api), timers_(timers), ownHttp_(http ? nullptr : std::make_unique<QNetworkAccessManager>()),
      http_(http ? http : ownHttp_.get()) {}

BlobClient::~BlobClient() = default;

bool BlobClient::isSafeBlobId(const std::string& blobId) {
  if (blobId.empty() || blobId.size() > kMaxBlobIdLength || blobId == "." || blobId == "..") return false;
  return std::all_of(blobId.begin(), blobId.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
  });
}

std::string BlobClient::sha256OfFile(const std::filesystem::path& file) {
  QFile input(QString::fromStdString(file.string()));
  if (!input.open(QIODevice::ReadOnly)) throw BlobFileException("the file to upload cannot be read");
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&input)) throw BlobFileException("the file to upload cannot be read");
  return hash.result().toHex().toStdString();
}

QCoro::Task<bool> BlobClient::downloadTo(std::string blobId, std::string sha256, std::string ext,
                                         std::filesystem::path folder) {
  if (!isSafeBlobId(blobId)) throw UnreadableBlobReference("blob id");
  const auto name = AttachmentNaming::storedName(sha256, ext);
  if (!name) throw UnreadableBlobReference("blob hash or extension");
  const std::filesystem::path target = folder / *name;
  // The name is one plain segment; this only guards the rule itself.
  if (target.parent_path() != folder || target.filename() != *name) throw UnreadableBlobReference("blob file name");
  auto downloading = api_.withToken<bool>([this, blobId, sha256, target](std::string token) {
    return downloadOnce(std::move(token), blobId, sha256, target);
  });
  co_return co_await std::move(downloading);
}

QCoro::Task<bool> BlobClient::downloadOnce(std::string token, std::string blobId, std::string sha256,
                                           std::filesystem::path target) {
  const QUrl url = api_.client().addressOf({"GET", blobsPath() + "/" + encodedSegment(blobId), {}, {}, {}, {}});
  QNetworkRequest request(url);
  request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(token));

  std::error_code made;
  std::filesystem::create_directories(target.parent_path(), made);
  std::filesystem::path part = target;
  part += ".part";
  removeQuietly(part);
  QFile file(QString::fromStdString(part.string()));
  // Unbuffered: the chunks arrive in pieces of up to a mebibyte already.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw BlobFileException("the download cannot be written");
  QCryptographicHash hash(QCryptographicHash::Sha256);
  bool writeFailed = false;
  auto exchanging = BlobExchange::run(*http_, request, "GET", nullptr, kHeadTimeout, kReadTimeout, timers_,
                                      [&](const QByteArray& chunk) {
                                        hash.addData(chunk);
                                        writeFailed = file.write(chunk) != chunk.size();
                                        return !writeFailed;
                                      });
  const BlobOutcome outcome = co_await std::move(exchanging);
  const bool flushed = file.flush();
  file.close();
  if (outcome.failure || outcome.status >= 300 || !flushed) removeQuietly(part);
  if (writeFailed || !flushed) throw BlobFileException("the download cannot be written");
  if (outcome.failure) throw SyncNetworkException(*outcome.failure);
  if (outcome.status == 304) co_return false;
  if (outcome.status >= 400) throwErrorReply(outcome);
  if (outcome.status >= 300) throw SyncNetworkException("client");
  if (hash.result().toHex().toStdString() != sha256) {
    removeQuietly(part);
    throw BlobHashMismatchException();
  }
  std::error_code moved;
  std::filesystem::rename(part, target, moved);
  if (moved) {
    removeQuietly(part);
    throw BlobFileException("the download cannot be moved into place");
  }
  co_return true;
}

QCoro::Task<std::string> BlobClient::uploadFile(std::filesystem::path file, std::string mime) {
  std::error_code sized;
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, sized));
  if (sized) throw BlobFileException("the file to upload cannot be read");
  if (mime.empty()) mime = "application/octet-stream";
  auto hashing = runInBackground([file] { return sha256OfFile(file); });
  const std::string sha256 = co_await std::move(hashing);
  auto uploading = api_.withToken<std::string>([this, file, size, mime, sha256](std::string token) {
    return size > kSingleUploadLimit ? uploadMultipart(std::move(token), file, size, mime, sha256)
                                     : uploadSingle(std::move(token), file, size, mime, sha256);
  });
  co_return co_await std::move(uploading);
}

QCoro::Task<std::string> BlobClient::uploadSingle(std::string token, std::filesystem::path file, std::int64_t size,
                                                  std::string mime, std::string sha256) {
  auto body = std::make_unique<FileRangeDevice>(QString::fromStdString(file.string()), 0, size);
  if (!body->isOpen()) throw BlobFileException("the file to upload cannot be read");
  const QUrl url = api_.client().addressOf({"POST", blobsPath(), {}, {}, {}, {}});
  auto sending = exchangeJson(*http_, timers_, url, "POST", token,
                              {{"Content-Type", QByteArray::fromStdString(mime)},
                               {"X-Blob-Sha256", QByteArray::fromStdString(sha256)}},
                              std::move(body), kHeadTimeout);
  const nlohmann::json reply = co_await std::move(sending);
  requireInteger(reply, "size");
  co_return requiredText(reply, "blob_id");
}

QCoro::Task<std::string> BlobClient::uploadMultipart(std::string token, std::filesystem::path file,
                                                     std::int64_t size, std::string mime, std::string sha256) {
  const std::string base = blobsPath() + "/multipart";
  auto starting = exchangeJson(*http_, timers_, api_.client().addressOf({"POST", base, {}, {}, {}, {}}), "POST",
                               token,
                               {{"Accept", "application/json"},
                                {"Content-Type", QByteArray::fromStdString(mime)},
                                {"X-Blob-Sha256", QByteArray::fromStdString(sha256)}},
                               nullptr, kRequestTimeout);
  const nlohmann::json started = co_await std::move(starting);
  const std::string blobId = requiredText(started, "blob_id");
  const std::string uploadId = requiredText(started, "upload_id");
  if (!isSafeBlobId(blobId)) throw UnreadableBlobReference("blob id");
  // A part size of zero or less would never advance: take the default.
  std::int64_t partSize = kDefaultPartSize;
  if (const auto given = started.find("part_size"); given != started.end() && given->is_number_integer()) {
    partSize = given->get<std::int64_t>() > 0 ? given->get<std::int64_t>() : kDefaultPartSize;
  }
  const std::string uploadPath = base + "/" + encodedSegment(blobId) + "/" + encodedSegment(uploadId);

  std::optional<std::string> failure;
  std::exception_ptr failed;
  nlohmann::json parts = nlohmann::json::array();
  try {
    for (std::int64_t offset = 0, number = 1; offset < size; ++number) {
      const std::int64_t end = std::min(size, offset + partSize);
      auto body = std::make_unique<FileRangeDevice>(QString::fromStdString(file.string()), offset, end);
      if (!body->isOpen()) throw BlobFileException("the file to upload cannot be read");
      const QUrl url = api_.client().addressOf({"PUT", uploadPath + "/" + std::to_string(number), {}, {}, {}, {}});
      auto sending = exchangeJson(*http_, timers_, url, "PUT", token, {{"Content-Type", "application/octet-stream"}},
                                  std::move(body), kHeadTimeout);
      const nlohmann::json reply = co_await std::move(sending);
      parts.push_back({{"part", reply.value("part", nlohmann::json())}, {"etag", reply.value("etag", nlohmann::json())}});
      offset = end;
    }
    auto completion = std::make_unique<QBuffer>();
    completion->setData(QByteArray::fromStdString(nlohmann::json{{"parts", parts}}.dump()));
    completion->open(QIODevice::ReadOnly);
    auto completing = exchangeJson(*http_, timers_, api_.client().addressOf({"POST", uploadPath + "/complete", {}, {}, {}, {}}),
                                   "POST", token,
                                   {{"Accept", "application/json"}, {"Content-Type", "application/json; charset=utf-8"}},
                                   std::move(completion), kRequestTimeout);
    const nlohmann::json done = co_await std::move(completing);
    requireInteger(done, "size");
    co_return requiredText(done, "blob_id");
  } catch (...) {
    failed = std::current_exception();
  }
  auto aborting = abortMultipart(token, blobId, uploadId);
  co_await std::move(aborting);
  std::rethrow_exception(failed);
}

QCoro::Task<void> BlobClient::abortMultipart(std::string token, std::string blobId, std::string uploadId) {
  const QUrl url = api_.client().addressOf(
      {"DELETE", blobsPath() + "/multipart/" + encodedSegment(blobId) + "/" + encodedSegment(uploadId), {}, {}, {}, {}});
  try {
    auto aborting = exchangeJson(*http_, timers_, url, "DELETE", token, {{"Accept", "application/json"}}, nullptr,
                                 kRequestTimeout);
    co_await std::move(aborting);
  } catch (const std::exception&) {
    // The service forgets an abandoned upload by itself; nothing more to do.
  }
}

}  // namespace vellumo
