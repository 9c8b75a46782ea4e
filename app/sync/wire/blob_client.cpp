/*
 * Moves attachment files between the disk and the account's blob storage over HTTP. The public
 * calls check their input or measure the file, then go through runTransfer, which ties the work to
 * the signed-in user, fetches a token and checks that user again before handing back the result. A
 * download streams through BlobExchange straight into a part file and is judged only once the
 * stream has ended. Uploads send ranges of the file through exchangeJson, which turns each reply
 * into a JSON object or an exception. Blocking file work runs in the background, so the user can
 * change at any await, which is why the ticket is compared again and again.
 */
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
#include "account/service_reply.h"
#include "attachments/attachment_names_rules.h"
#include "platform/cross_thread_call.h"
#include "sync/wire/blob_errors.h"
#include "sync/wire/blob_exchange.h"
#include "sync/wire/blob_part_writer.h"
#include "sync/wire/file_range_device.h"
#include "sync/wire/sync_api.h"

namespace vellumo {

namespace {

using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

constexpr std::size_t kMaxBlobIdLength = 200;
// A reply of exactly 65,536 bytes is still accepted; one byte more ends the exchange.
constexpr qint64 kMaxReplyBody = 64 * 1024;

// Has no trailing slash, so callers put "/" before whatever they append.
std::string blobsPath() {
  // Appended, not added to a temporary: GCC 12 at -O2 misreads the latter
  // as a copy out of bounds.
  std::string path = "/v1/blobs/";
  path += SyncApi::kDataSpace;
  return path;
}

// Encodes a slash too, so "a/b" becomes "a%2Fb" and stays one path segment. Letters, digits, "-",
// ".", "_" and "~" pass unchanged.
std::string encodedSegment(const std::string& text) {
  return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

// Only the 503 that carries this exact message gets a type of its own; any other error status,
// another 503 included, leaves as the general API exception.
[[noreturn]] void throwErrorReply(const BlobOutcome& outcome) {
  SyncApiException error = ServiceReply::errorOf(outcome.status, outcome.errorBody, outcome.headers);
  if (error.status() == 503 && error.message() == "blobs_unavailable") throw BlobsUnavailableException();
  throw error;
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
  if (body) {
    // With buffering off, Qt can't find the length of a sequential body by itself, so it is set
    // here, while `body` is still owned by this function.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
    // A body read as it is sent; never gathered whole first.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  }
  // The chunk callback writes to these two by reference. They live in this coroutine's frame,
  // which stays until the exchange has ended.
  QByteArray reply;
  bool tooLarge = false;
  auto exchanging = BlobExchange::run(http, request, method, std::move(body), headTimeout, BlobClient::kReadTimeout, timers,
                                      [&reply, &tooLarge](const QByteArray& chunk) {
                                        // Only bodies of replies below 300 arrive here; the
                                        // exchange gathers error bodies itself. Returning false
                                        // makes it abort and report "stopped", and `tooLarge` is
                                        // what later tells that apart from a transport failure.
                                        reply += chunk;
                                        tooLarge = reply.size() > kMaxReplyBody;
                                        return !tooLarge;
                                      });
  const BlobOutcome outcome = co_await std::move(exchanging);
  // Failure is asked before the status, because an exchange that timed out or was stopped returns
  // without filling in a status.
  if (outcome.failure) throw SyncNetworkException(tooLarge ? "bad_response" : *outcome.failure);
  if (outcome.status >= 400) throwErrorReply(outcome);
  co_return ServiceReply::objectOf(reply);
}

// A missing key and a value of another type fail alike, as "bad_response". An empty string passes.
std::string requiredText(const nlohmann::json& reply, const char* key) {
  const auto found = reply.find(key);
  if (found == reply.end() || !found->is_string()) throw SyncNetworkException("bad_response");
  return found->get<std::string>();
}

void requireInteger(const nlohmann::json& reply, const char* key) {
  const auto found = reply.find(key);
  if (found == reply.end() || !found->is_number_integer()) throw SyncNetworkException("bad_response");
}

// A row's type comes from whichever device made it and goes into a
// request header: only a printable "type/subtype" (with parameters) of
// ordinary length may, so no text can add a header line of its own.
bool isSendableMime(const std::string& mime) {
  constexpr std::size_t kMaxMimeLength = 255;
  if (mime.empty() || mime.size() > kMaxMimeLength || mime.find('/') == std::string::npos) return false;
  // Line breaks, tabs and DEL fall outside the range. Bytes from 0x80 up fail whether char is
  // signed or not: as negatives they are below 0x20, otherwise they are above 0x7e.
  return std::all_of(mime.begin(), mime.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// For cleanup on paths that already have an outcome to report: a file that is missing or cannot be
// removed must not replace it with an exception.
void removeQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

// `ownHttp_` is declared before `http_` and so is built first; swapping the two members would read
// the pointer before it exists. A manager passed in is borrowed and must outlive the client.
BlobClient::BlobClient(SyncApi& api, TimerSource& timers, QNetworkAccessManager* http)
    : api_(api), timers_(timers), ownHttp_(http ? nullptr : std::make_unique<QNetworkAccessManager>()),
      http_(http ? http : ownHttp_.get()) {}

// Defined here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the full type to delete it.
BlobClient::~BlobClient() = default;

BlobTransferTicket BlobClient::currentTicket() const { return {api_.currentUserId()}; }

// Two empty ids compare equal, so a ticket taken while nobody is signed in holds until somebody
// signs in.
bool BlobClient::userChanged(const BlobTransferTicket& ticket) const { return api_.currentUserId() != ticket.userId; }

void BlobClient::ensureSameUser(const BlobTransferTicket& ticket) const {
  if (userChanged(ticket)) throw SyncSignedOutException();
}

template <typename T>
QCoro::Task<T> BlobClient::runTransfer(std::function<QCoro::Task<T>(std::string, BlobTransferTicket)> request) {
  // Taken before the token is asked for, so a change of user during that wait is noticed as well.
  const BlobTransferTicket ticket = currentTicket();
  ensureSameUser(ticket);
  auto running = api_.withToken<T>([request, ticket](std::string token) { return request(std::move(token), ticket); });
  T result = co_await std::move(running);
  // The result of a transfer that outlived its user is dropped here, so an upload's blob id does
  // not reach the caller. A failure of the request itself passes through before this check.
  ensureSameUser(ticket);
  co_return result;
}

bool BlobClient::isSafeBlobId(const std::string& blobId) {
  // "." and ".." consist of allowed characters and percent-encoding leaves them alone, so they
  // have to be refused by name.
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
  // addData reads to the end of the file and returns false when it can't, so a partly read file
  // never yields a digest.
  if (!hash.addData(&input)) throw BlobFileException("the file to upload cannot be read");
  return hash.result().toHex().toStdString();
}

QCoro::Task<bool> BlobClient::downloadTo(std::string blobId, std::string sha256, std::string ext,
                                         std::filesystem::path folder) {
  // The reference is checked before runTransfer, so a bad one costs neither a token nor a request.
  if (!isSafeBlobId(blobId)) throw UnreadableBlobReference("blob id");
  const auto name = AttachmentNaming::storedName(sha256, ext);
  if (!name) throw UnreadableBlobReference("blob hash or extension");
  // Joining with an absolute name would replace `folder` altogether, which the parent check below
  // catches. That check also needs `folder` without a trailing separator: "files/" joined with "x"
  // gives "files/x", whose parent is "files", not "files/".
  const std::filesystem::path target = folder / *name;
  // The name is one plain segment; this only guards the rule itself.
  if (target.parent_path() != folder || target.filename() != *name) throw UnreadableBlobReference("blob file name");
  auto downloading = runTransfer<bool>([this, blobId, sha256, target](std::string token, BlobTransferTicket ticket) {
    return downloadOnce(std::move(token), std::move(ticket), blobId, sha256, target);
  });
  co_return co_await std::move(downloading);
}

// Streams into the part file, decides whether to keep it, reports failures in a fixed order, and
// only then renames it to its final name.
QCoro::Task<bool> BlobClient::downloadOnce(std::string token, BlobTransferTicket ticket, std::string blobId,
                                           std::string sha256, std::filesystem::path target) {
  const QUrl url = api_.client().addressOf({"GET", blobsPath() + "/" + encodedSegment(blobId), {}, {}, {}, {}});
  QNetworkRequest request(url);
  request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(token));

  std::filesystem::path part = target;
  // += appends to the file name without a separator, giving "<sha256>.<ext>.part" beside the
  // target, so the later rename stays within one folder.
  part += ".part";
  BlobPartWriter writer(part);
  auto opening = writer.open();
  co_await std::move(opening);
  // The exchange reports any refused chunk as plain "stopped"; this flag remembers that the reason
  // was a change of user.
  bool signedOut = false;
  // Not one byte more for a user who is no longer here.
  writer.refuseWhen([this, ticket, &signedOut] {
    signedOut = userChanged(ticket);
    return signedOut;
  });
  // The writer is passed as the sink itself, not as a callback, so it can hold back the reading
  // when it has no room.
  auto exchanging = BlobExchange::run(*http_, request, "GET", nullptr, kHeadTimeout, kReadTimeout, timers_, writer);
  const BlobOutcome outcome = co_await std::move(exchanging);
  const bool whole = !outcome.failure && outcome.status >= 200 && outcome.status < 300;
  std::optional<std::string> digest;
  if (whole) {
    auto closing = writer.close();
    digest = co_await std::move(closing);
  }
  const bool keep = digest && *digest == sha256 && !userChanged(ticket);
  // The part file is discarded before the checks below throw, so a failure is reported only after
  // the cleanup.
  if (!keep) {
    auto discarding = writer.discard();
    co_await std::move(discarding);
  }
  // A change of user and a failed write are asked first, since either could otherwise surface as a
  // network failure named "stopped".
  if (signedOut) throw SyncSignedOutException();
  if (writer.failed()) throw BlobFileException("the download cannot be written");
  if (outcome.failure) throw SyncNetworkException(*outcome.failure);
  if (outcome.status == 304) co_return false;
  if (outcome.status >= 400) throwErrorReply(outcome);
  // Redirects end up here, because the exchange does not follow them.
  if (outcome.status >= 300) throw SyncNetworkException("client");
  if (!digest) throw BlobFileException("the download cannot be written");
  if (*digest != sha256) throw BlobHashMismatchException();
  // Reached with a matching digest, so what prevented keeping the file was a user change seen
  // after the stream had ended.
  if (!keep) throw SyncSignedOutException();
  auto moving = runInBackground([part, target] {
    std::error_code failed;
    std::filesystem::rename(part, target, failed);
    if (failed) removeQuietly(part);
    return !failed;
  });
  const bool moved = co_await std::move(moving);
  // When the move failed and the user changed too, the sign-out below is what gets reported.
  if (!moved && !userChanged(ticket)) throw BlobFileException("the download cannot be moved into place");
  if (userChanged(ticket)) {
    // Noticed only once the file was in place: it goes again.
    auto removing = runInBackground([target] { removeQuietly(target); });
    co_await std::move(removing);
    throw SyncSignedOutException();
  }
  co_return true;
}

QCoro::Task<std::string> BlobClient::uploadFile(std::filesystem::path file, std::string mime) {
  if (!isSendableMime(mime)) mime = "application/octet-stream";
  auto hashing = runInBackground([file] {
    std::error_code sized;
    // On error file_size returns the largest unsigned value, which turns into -1 here, so `sized`
    // is checked before the size is used.
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, sized));
    if (sized) throw BlobFileException("the file to upload cannot be read");
    return std::make_pair(size, sha256OfFile(file));
  });
  const auto measured = co_await std::move(hashing);
  const std::int64_t size = measured.first;
  const std::string sha256 = measured.second;
  auto uploading =
      runTransfer<std::string>([this, file, size, mime, sha256](std::string token, BlobTransferTicket ticket) {
        // The limit itself still goes in one request: 104,857,600 bytes are sent whole,
        // 104,857,601 in parts.
        return size > kSingleUploadLimit ? uploadMultipart(std::move(token), std::move(ticket), file, size, mime, sha256)
                                         : uploadSingle(std::move(token), std::move(ticket), file, size, mime, sha256);
      });
  co_return co_await std::move(uploading);
}

// The ticket is unused because there is a single request; runTransfer compares the user once it is
// done.
QCoro::Task<std::string> BlobClient::uploadSingle(std::string token, BlobTransferTicket, std::filesystem::path file,
                                                  std::int64_t size, std::string mime, std::string sha256) {
  auto body = std::make_unique<FileRangeDevice>(file, 0, size);
  auto preparing = body->prepare();
  const bool readable = co_await std::move(preparing);
  if (!readable) throw BlobFileException("the file to upload cannot be read");
  const QUrl url = api_.client().addressOf({"POST", blobsPath(), {}, {}, {}, {}});
  auto sending = exchangeJson(*http_, timers_, url, "POST", token,
                              {{"Content-Type", QByteArray::fromStdString(mime)},
                               {"X-Blob-Sha256", QByteArray::fromStdString(sha256)}},
                              std::move(body), kHeadTimeout);
  const nlohmann::json reply = co_await std::move(sending);
  requireInteger(reply, "size");
  co_return requiredText(reply, "blob_id");
}

QCoro::Task<std::string> BlobClient::uploadMultipart(std::string token, BlobTransferTicket ticket,
                                                     std::filesystem::path file, std::int64_t size, std::string mime,
                                                     std::string sha256) {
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
  // This id comes from the reply and goes into the paths of the following requests, so it must
  // pass the same test as an id from a record.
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
    // Parts are numbered from 1 and sent one after another, each covering `offset` up to but not
    // including `end`. With the default part size, 104,857,601 bytes make ten full parts and an
    // eleventh of one byte.
    for (std::int64_t offset = 0, number = 1; offset < size; ++number) {
      ensureSameUser(ticket);
      const std::int64_t end = std::min(size, offset + partSize);
      auto body = std::make_unique<FileRangeDevice>(file, offset, end);
      auto preparing = body->prepare();
      const bool readable = co_await std::move(preparing);
      if (!readable) throw BlobFileException("the file to upload cannot be read");
      const QUrl url = api_.client().addressOf({"PUT", uploadPath + "/" + std::to_string(number), {}, {}, {}, {}});
      auto sending = exchangeJson(*http_, timers_, url, "PUT", token, {{"Content-Type", "application/octet-stream"}},
                                  std::move(body), kHeadTimeout);
      const nlohmann::json reply = co_await std::move(sending);
      // Both values go back to the service as it gave them; a missing one is stored as null.
      parts.push_back({{"part", reply.value("part", nlohmann::json())}, {"etag", reply.value("etag", nlohmann::json())}});
      offset = end;
    }
    ensureSameUser(ticket);
    auto completion = std::make_unique<QBuffer>();
    // The inner pair makes this an object, such as {"parts":[{"etag":"x","part":1}]}. The data is
    // set before opening, since QBuffer does not accept setData while open.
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
    // A handler may not contain co_await, so the exception is kept and the abort is awaited after
    // the catch block. Failures of the completing request come this way too.
    failed = std::current_exception();
  }
  auto aborting = abortMultipart(token, blobId, uploadId);
  co_await std::move(aborting);
  // The caller gets the failure that ended the upload, not anything that happened during the
  // abort.
  std::rethrow_exception(failed);
}

// Uses the token the upload ran with, even if the user has changed since. Its own request failures
// are swallowed, so that the caller can still rethrow the first one.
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
