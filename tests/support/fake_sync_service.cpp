/*
 * Serves sync, blob storage and a live websocket feed from memory, with faults a test can switch
 * on. handleRequest records each HTTP request, then tries the broken download, the streamed
 * download and the breakage hook in that order before sending a scripted or built-in answer. push
 * appends changes to a space's log under rising sequence numbers, pull reads that log from a
 * cursor, and snapshot reads the newest version of each record through an index into it. A push
 * that adds changes is also announced on the feeds. Tokens have to be registered with addToken
 * before the sync routes, blob routes or feeds accept them.
 */
#include "support/fake_sync_service.h"

#include <QtCore/QTimer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtNetwork/QTcpSocket>
#include <QtWebSockets/QWebSocket>

#include <algorithm>
#include <random>

namespace vellumo::testing {

namespace {

constexpr const char* kSyncPrefix = "/v1/sync/";
// No trailing slash, because a plain upload posts to this bare path. Code that wants the id after
// it skips one character more.
constexpr const char* kBlobPrefix = "/v1/blobs/vellumo";
// How much of a streamed download waits in the socket at most.
constexpr qint64 kStreamPiece = 1024 * 1024;

std::string tokenOf(const FakeSyncService::Request& request) { return request.bearerToken().value_or(""); }

}  // namespace

FakeSyncService::FakeSyncService() {
  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] { acceptFeed(); });
  listenOnLoopback("the fake sync service");
}

FakeSyncService::~FakeSyncService() = default;

QString FakeSyncService::baseUrl() const { return "http://127.0.0.1:" + QString::number(port()); }

// Registering a token again replaces its holder but does not lift an expiry set on it.
void FakeSyncService::addToken(const std::string& token, const std::string& userId, const std::string& deviceId) {
  tokens_[token] = Holder{userId, deviceId};
}

void FakeSyncService::broadcast(const QString& frame) {
  for (const auto& feed : feeds_) {
    // Closed feeds stay in feeds_, so the state decides who is sent to. Feeds are not split by
    // user or space: all connected ones get the frame.
    if (feed->state() == QAbstractSocket::ConnectedState) feed->sendTextMessage(frame);
  }
}

std::size_t FakeSyncService::openFeeds() const {
  return std::count_if(feeds_.begin(), feeds_.end(),
                       [](const auto& feed) { return feed->state() == QAbstractSocket::ConnectedState; });
}

void FakeSyncService::closeFeeds() {
  for (const auto& feed : feeds_) feed->close();
}

void FakeSyncService::acceptFeed() {
  // Takes connections until none is pending, so several that arrived together are not left
  // waiting.
  while (hasPendingWebSocketConnections()) {
    std::unique_ptr<QWebSocket> feed = nextPendingWebSocketConnection();
    QWebSocket* socket = feed.get();
    const std::string token = bearerOf(socket->request().rawHeader("Authorization")).value_or("");
    if (!tokens_.contains(token) || expired_.contains(token)) {
      // The handshake is over by now, so the refusal is a websocket close with the policy code,
      // not an HTTP 401.
      socket->close(QWebSocketProtocol::CloseCodePolicyViolated, "unauthorized");
      socket->deleteLater();
      // Ownership passes to deleteLater. Otherwise the unique_ptr would destroy the socket at the
      // end of this pass, right after close was asked for.
      feed.release();
      continue;
    }
    // The raw pointer is good here because the lambda runs when that same socket emits, and feeds_
    // owns it.
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& frame) {
      feedFrames.push_back(frame);
      // With answerPings off the ping is still recorded but gets no reply, as from a server gone
      // silent.
      if (frame == "ping" && answerPings) socket->sendTextMessage("pong");
    });
    const nlohmann::json hello{{"type", "hello"},
                               {"seq", spaces_["vellumo"].seq},
                               {"server_time", serverTimeMs},
                               {"max_schema_version", maxSchemaVersion}};
    socket->sendTextMessage(QString::fromStdString(hello.dump()));
    // The feed joins feeds_ after its hello is sent, so no broadcast can come before the hello.
    feeds_.push_back(std::move(feed));
  }
}

bool FakeSyncService::handleRequest(const QHttpServerRequest& incoming, QTcpSocket* socket) {
  // The server hands a websocket handshake to acceptFeed after this; an
  // answer written here would reach the client before the upgrade.
  if (incoming.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) return true;
  // The status line, headers and body go out as separate writes: without
  // this each reply would wait for the client's delayed acknowledgement.
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  Request request = readRequest(incoming);
  const bool isBlob = request.path.startsWith(kBlobPrefix);
  if (isBlob) {
    // Encoded, so that a segment's own "/" stays apart from the separators.
    request.path = incoming.url().path(QUrl::FullyEncoded);
    // The size is noted and the bytes dropped, so that requests does not hold large uploads. The
    // handlers below get the bytes from incoming.body() instead.
    request.headers["x-body-size"] = QByteArray::number(incoming.body().size());
    request.body.clear();
  }
  // Recorded before any fault is applied, so a request whose connection is dropped still shows up.
  requests.push_back(request);
  // Runs before the answer is worked out, so what it changes in the service already counts for
  // this request.
  if (onRequest) onRequest(request);
  // A broken download mode wins even over a scripted answer; the two checks below give way to a
  // script.
  if (isBlob && serveBrokenDownload(request, socket)) return true;
  if (isBlob && !hasScriptFor(request) && serveStreamedDownload(request, socket)) return true;
  if (!isBlob && breakage && !hasScriptFor(request) && serveBroken(incoming, request, socket)) return true;

  // An unscripted blob request goes straight to blob with the real body, since the one in request
  // was cleared.
  send(incoming, socket, isBlob && !hasScriptFor(request) ? blob(request, incoming.body()) : answer(request));
  return true;
}

// An empty result means the request may go on. An unregistered token answers invalid_token even if
// it is also marked expired.
std::optional<FakeSyncService::Answer> FakeSyncService::unauthorized(const Request& request) const {
  const std::string token = tokenOf(request);
  if (!tokens_.contains(token)) return Answer::error(401, "unauthorized", "invalid_token");
  if (expired_.contains(token)) return Answer::error(401, "unauthorized", "token_expired");
  return std::nullopt;
}

FakeSyncService::Answer FakeSyncService::builtIn(const Request& request) {
  const QString prefix = kSyncPrefix;
  if (!request.path.startsWith(prefix)) {
    // Paths outside the sync prefix skip the token check here; otherRoutes has to do its own.
    return otherRoutes ? otherRoutes(request) : Answer::error(404, "not_found", "not_found");
  }
  // "/v1/sync/vellumo/push" leaves "vellumo" and "push"; any other number of segments is a 404.
  const QStringList rest = request.path.mid(prefix.size()).split('/');
  if (rest.size() != 2) return Answer::error(404, "not_found", "not_found");
  if (auto refused = unauthorized(request)) return *refused;
  // The subscript creates a space on first use, so even a pull from an unknown name works on an
  // empty one. The token check above keeps refused requests from creating any.
  Space& space = spaces_[rest[0].toStdString()];
  std::optional<Answer> answered;
  if (request.method == "POST" && rest[1] == "push") answered = push(space, request);
  if (request.method == "GET" && rest[1] == "pull") answered = pull(space, request);
  if (request.method == "GET" && rest[1] == "snapshot") answered = snapshot(space, request);
  if (!answered) return Answer::error(404, "not_found", "not_found");
  // The delay covers what push, pull and snapshot answer, their errors included, but not the
  // refusals returned above.
  answered->delay = answerDelay;
  return *answered;
}

FakeSyncService::Answer FakeSyncService::push(Space& space, const Request& request) {
  const nlohmann::json body = request.json();
  if (!body.is_object() || !body.contains("batch_id") || !body["batch_id"].is_string() ||
      !body.contains("changes") || !body["changes"].is_array()) {
    return Answer::error(400, "bad_request", "bad_body");
  }
  const std::string batchId = body["batch_id"];
  // A known batch adds nothing to the log: the stored reply goes out again with replayed set on a
  // copy. A client that lost the first answer can therefore resend without doubling its changes.
  if (auto replayed = space.batches.find(batchId); replayed != space.batches.end()) {
    nlohmann::json reply = replayed->second;
    reply["replayed"] = true;
    return Answer::json(200, reply);
  }
  const std::string deviceId = tokens_.at(tokenOf(request)).deviceId;
  // With seq at 5, a batch of three gets 6, 7 and 8, so first_seq is 6 and accepted_until_seq is
  // 8.
  const std::int64_t firstSeq = space.seq + 1;
  for (const auto& change : body["changes"]) {
    space.log.push_back(Stored{change, ++space.seq, deviceId});
    const auto key = std::make_pair(change.value("entity", ""), change.value("uid", ""));
    // The index holds positions in the log, which stay right as the log grows at its end.
    const auto [found, added] = space.latest.try_emplace(key, space.log.size() - 1);
    // The clocks are compared as text, so they must sort as text in time order. On a tie the
    // change that arrived first stays the latest; the log keeps both either way.
    if (!added && space.log[found->second].change.value("hlc", "") < change.value("hlc", "")) {
      found->second = space.log.size() - 1;
    }
  }
  nlohmann::json reply{{"accepted_until_seq", space.seq},
                       {"first_seq", firstSeq},
                       {"server_time", serverTimeMs},
                       {"max_schema_version", maxSchemaVersion},
                       {"replayed", false},
                       {"rejected", nlohmann::json::array()}};
  space.batches[batchId] = reply;
  // An empty batch leaves seq below firstSeq, say 5 against 6, and nothing is announced.
  if (space.seq >= firstSeq) {
    broadcast(QString::fromStdString(
        nlohmann::json{{"type", "changed"}, {"seq", space.seq}, {"server_time", serverTimeMs}}.dump()));
  }
  return Answer::json(200, reply);
}

FakeSyncService::Answer FakeSyncService::pull(Space& space, const Request& request) {
  bool sinceOk = false;
  bool limitOk = false;
  const std::int64_t since = request.query.queryItemValue("since").toLongLong(&sinceOk);
  const std::int64_t limit = request.query.queryItemValue("limit").toLongLong(&limitOk);
  if (!sinceOk || !limitOk || limit <= 0) return Answer::error(400, "bad_request", "bad_query");
  // A cursor equal to the horizon is still good: with a horizon of 10, since=9 is refused and
  // since=10 reads from 11.
  if (since < space.horizon) return Answer::error(410, "gone", "cursor_too_old");
  nlohmann::json changes = nlohmann::json::array();
  std::int64_t next = since;
  bool more = false;
  // The log is in seq order.
  const auto from = std::upper_bound(space.log.begin(), space.log.end(), since,
                                     [](std::int64_t seq, const Stored& stored) { return seq < stored.seq; });
  for (auto at = from; at != space.log.end(); ++at) {
    const Stored& stored = *at;
    // Tested before adding, so has_more means that a further change really exists: three changes
    // with a limit of 3 give false. With changes 1 to 5, since=1 and limit=2 return 2 and 3,
    // cursor 3 and true.
    if (static_cast<std::int64_t>(changes.size()) == limit) {
      more = true;
      break;
    }
    // Copied, so that seq and device_id go into the answer and not into the stored change.
    nlohmann::json change = stored.change;
    change["seq"] = stored.seq;
    change["device_id"] = stored.deviceId;
    changes.push_back(std::move(change));
    next = stored.seq;
  }
  // On the last page the cursor moves up to the space's own seq, even if no change was returned.
  // It never falls below since.
  if (!more) next = std::max(next, space.seq);
  return Answer::json(200, {{"changes", changes},
                            {"next_cursor", next},
                            {"has_more", more},
                            {"max_schema_version", maxSchemaVersion}});
}

FakeSyncService::Answer FakeSyncService::snapshot(Space& space, const Request& request) {
  bool limitOk = false;
  const std::int64_t limit = request.query.queryItemValue("limit").toLongLong(&limitOk);
  if (!limitOk || limit <= 0) return Answer::error(400, "bad_request", "bad_query");
  // The latest version of every record by clock, in (entity, uid) order;
  // a page goes on after the key its predecessor ended with.
  auto at = space.latest.begin();
  if (request.query.hasQueryItem("after")) {
    const std::string after = request.query.queryItemValue("after").toStdString();
    const std::size_t cut = after.find('/');
    if (cut == std::string::npos) return Answer::error(400, "bad_request", "bad_query");
    // The page starts after the given key whether or not that key exists. The key is split at its
    // first slash, so a uid may contain slashes but an entity may not.
    at = space.latest.upper_bound(std::make_pair(after.substr(0, cut), after.substr(cut + 1)));
  }
  nlohmann::json state = nlohmann::json::array();
  std::string last;
  for (; at != space.latest.end() && static_cast<std::int64_t>(state.size()) < limit; ++at) {
    state.push_back(space.log[at->second].change);
    last = at->first.first + "/" + at->first.second;
  }
  // The loop ended either at the limit or at the end of the index; a record left over means
  // another page, and next_after is null otherwise.
  const bool more = at != space.latest.end();
  // The cursor is the seq at the time of this page, so a push between two pages raises it.
  return Answer::json(200, {{"state", state},
                            {"next_after", more ? nlohmann::json(last) : nlohmann::json()},
                            {"has_more", more},
                            {"cursor", space.seq},
                            {"max_schema_version", maxSchemaVersion}});
}

// Returns true once it has dealt with the socket itself, and false to let handleRequest answer
// normally.
bool FakeSyncService::serveBroken(const QHttpServerRequest& incoming, const Request& request, QTcpSocket* socket) {
  const Breakage kind = breakage(request);
  if (kind == Breakage::none) return false;
  // Dropped before answer runs, so the request has no effect on the service.
  if (kind == Breakage::dropBefore) {
    socket->abort();
    return true;
  }
  // The request takes full effect here. With dropAfter a push is therefore stored though the
  // client hears nothing, and its resend comes back as replayed.
  Answer reply = answer(request);
  switch (kind) {
    case Breakage::dropAfter:
      socket->abort();
      return true;
    // The head promises the whole body but half is sent: of 101 bytes, 50 go out and the client
    // waits for the rest until the abort.
    case Breakage::stalledBody: {
      socket->write("HTTP/1.1 " + QByteArray::number(reply.status) +
                    " OK\r\nContent-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(reply.body.size()) + "\r\n\r\n");
      socket->write(reply.body.left(reply.body.size() / 2));
      socket->flush();
      // The client may be gone before the timer fires, so the socket is held by a QPointer that
      // turns null with it.
      QTimer::singleShot(breakageDelay, this, [held = QPointer<QTcpSocket>(socket)] {
        if (held) held->abort();
      });
      return true;
    }
    case Breakage::delayed:
      reply.delay = breakageDelay;
      break;
    case Breakage::shuffled: {
      nlohmann::json body = nlohmann::json::parse(reply.body.toStdString(), nullptr, false);
      if (body.is_object() && body.contains("changes") && body["changes"].is_array()) {
        // The seed goes up with each shuffle, so answers differ from one another while the same
        // starting seed repeats the sequence. Only the order changes; next_cursor stays as pull
        // set it.
        std::mt19937 random(shuffleSeed_++);
        std::shuffle(body["changes"].begin(), body["changes"].end(), random);
        reply.body = QByteArray::fromStdString(body.dump());
      }
      break;
    }
    default:
      break;
  }
  send(incoming, socket, reply);
  return true;
}

bool FakeSyncService::serveBrokenDownload(const Request& request, QTcpSocket* socket) {
  // These two modes are served elsewhere: whole by serveStreamedDownload, corrupted by blob.
  if (request.method != "GET" || blobServing == BlobServing::whole || blobServing == BlobServing::corrupted) {
    return false;
  }
  const QByteArray* found = requestedBlob(request);
  // A missing blob or a refused token falls through to blob, which forms the 404 or 401.
  if (!found) return false;
  const QByteArray& content = *found;
  writeDownloadHead(socket, content.size());
  socket->write(content.left(content.size() / 2));
  // Flushed first because abort throws away what still waits in the socket's buffer.
  socket->flush();
  if (blobServing == BlobServing::dropped) socket->abort();
  // The second half starts at the same rounded-down middle, so 101 bytes split into 50 and 51 with
  // none lost.
  if (blobServing == BlobServing::held) held_.emplace_back(socket, content.mid(content.size() / 2));
  return true;
}

// Gives a pointer into blobs, good while that entry stays, or null both for an unknown id and for
// a refused token.
const QByteArray* FakeSyncService::requestedBlob(const Request& request) const {
  const QString id = QUrl::fromPercentEncoding(request.path.mid(QString(kBlobPrefix).size() + 1).toUtf8());
  const auto found = blobs.find(id.toStdString());
  if (found == blobs.end() || unauthorized(request)) return nullptr;
  return &found->second;
}

// Written by hand, since the callers send the body themselves in pieces or leave it incomplete.
void FakeSyncService::writeDownloadHead(QTcpSocket* socket, qint64 size) {
  socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                QByteArray::number(size) + "\r\n\r\n");
}

bool FakeSyncService::serveStreamedDownload(const Request& request, QTcpSocket* socket) {
  if (request.method != "GET" || blobServing != BlobServing::whole) return false;
  const QByteArray* found = requestedBlob(request);
  if (!found) return false;
  // A mebibyte at a time as the socket drains: the service's own memory
  // stays small however large the blob, so a client's shows.
  const QByteArray content = *found;
  writeDownloadHead(socket, content.size());
  // Shared because the lambda is copied into the slot, and both copies have to advance the same
  // count.
  auto sent = std::make_shared<qint64>(0);
  auto more = [socket, content, sent] {
    while (*sent < content.size() && socket->bytesToWrite() < kStreamPiece) {
      const qint64 n = std::min<qint64>(kStreamPiece, content.size() - *sent);
      socket->write(content.constData() + *sent, n);
      *sent += n;
    }
  };
  // The slot needs the connection in order to end it, but connect returns it only after the lambda
  // is made; the shared holder is filled in between.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(socket, &QTcpSocket::bytesWritten, socket, [more, sent, connection, size = content.size()] {
    more();
    // Once all bytes are handed to the socket the slot goes, so later bytesWritten signals do no
    // work.
    if (*sent >= size) QObject::disconnect(*connection);
  });
  // Starts the transfer, and bytesWritten carries it on: a blob of 2.5 MiB is handed over as 1, 1
  // and 0.5 MiB.
  more();
  return true;
}

void FakeSyncService::releaseHeldDownloads() {
  for (auto& [socket, rest] : held_) {
    // An entry whose socket has become null is passed over.
    if (!socket) continue;
    socket->write(rest);
    socket->flush();
  }
  // Emptied so that a second call does not send the same halves again.
  held_.clear();
}

// Handles uploads in one piece or in parts, and those downloads that the streaming path left
// alone. The body comes separately because handleRequest cleared the one in request.
FakeSyncService::Answer FakeSyncService::blob(const Request& request, const QByteArray& body) {
  if (auto refused = unauthorized(request)) return *refused;
  const QString rest = request.path.mid(QString(kBlobPrefix).size());
  const std::string sha = request.header("x-blob-sha256").toStdString();
  const auto hex = [](const QByteArray& bytes) {
    // toHex gives lowercase, so the digest in x-blob-sha256 has to be lowercase too.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
  };
  if (request.method == "POST" && rest.isEmpty()) {
    // The limit is 100 MiB, and a body of exactly that size still passes.
    if (body.size() > 104857600) return Answer::error(413, "too_large", "blob_too_large");
    if (hex(body) != sha) return Answer::error(400, "bad_request", "sha256_mismatch");
    const std::string id = "blob-" + std::to_string(++nextBlob_);
    blobs[id] = body;
    return Answer::json(200, {{"blob_id", id}, {"size", body.size()}});
  }
  if (request.method == "POST" && rest == "/multipart") {
    const std::string id = "blob-" + std::to_string(++nextBlob_);
    // A slash and a space, which only an encoded segment carries.
    const std::string uploadId = "up/" + std::to_string(nextBlob_) + " x";
    // The digest of the whole blob is announced at the start and checked when the upload
    // completes.
    uploads[uploadId] = Upload{id, sha, {}, false};
    return Answer::json(200, {{"blob_id", id},
                              {"upload_id", uploadId},
                              {"part_size", partSize ? nlohmann::json(*partSize) : nlohmann::json()}});
  }
  // Split while still encoded, then decoded segment by segment: "/multipart/blob-1/up%2F1%20x/2"
  // gives four segments, the third being "up/1 x". Decoding first would cut the upload id in two.
  const QStringList segments = rest.split('/', Qt::SkipEmptyParts);
  if (segments.size() >= 3 && segments[0] == "multipart") {
    const std::string uploadId = QUrl::fromPercentEncoding(segments[2].toUtf8()).toStdString();
    auto found = uploads.find(uploadId);
    // The upload has to belong to the blob named in the path, not merely exist.
    if (found == uploads.end() || found->second.blobId != segments[1].toStdString()) {
      return Answer::error(404, "not_found", "unknown_upload");
    }
    Upload& upload = found->second;
    if (request.method == "DELETE" && segments.size() == 3) {
      // The entry stays in uploads with its flag set.
      upload.aborted = true;
      return Answer::json(200, nlohmann::json::object());
    }
    if (request.method == "PUT" && segments.size() == 4) {
      // Parts must come in order, as they feed one running hash: after two parts only "3" is
      // accepted, and sending "2" again is refused.
      const auto number = static_cast<std::int64_t>(upload.partSizes.size()) + 1;
      if (segments[3] != QString::number(number)) return Answer::error(400, "bad_request", "part_out_of_order");
      // Just the size and the hash are kept, not the part's bytes.
      upload.partSizes.push_back(body.size());
      upload.hash->addData(body);
      return Answer::json(200, {{"part", number}, {"etag", "etag-" + std::to_string(number)}});
    }
    if (request.method == "POST" && segments.size() == 4 && segments[3] == "complete") {
      const nlohmann::json parts = nlohmann::json::parse(body.toStdString(), nullptr, false).value("parts", nlohmann::json());
      if (!parts.is_array() || parts.size() != upload.partSizes.size()) return Answer::error(400, "bad_request", "bad_parts");
      for (std::size_t i = 0; i < parts.size(); ++i) {
        // An exact comparison: the first part has to be {"part":1,"etag":"etag-1"}, and an extra
        // field or another order is refused.
        if (parts[i] != nlohmann::json{{"part", i + 1}, {"etag", "etag-" + std::to_string(i + 1)}}) {
          return Answer::error(400, "bad_request", "bad_parts");
        }
      }
      if (upload.hash->result().toHex().toStdString() != upload.sha256) {
        return Answer::error(400, "bad_request", "sha256_mismatch");
      }
      std::int64_t size = 0;
      for (const auto part : upload.partSizes) size += part;
      return Answer::json(200, {{"blob_id", upload.blobId}, {"size", size}});
    }
  }
  if (request.method == "GET" && segments.size() == 1) {
    const auto found = blobs.find(QUrl::fromPercentEncoding(segments[0].toUtf8()).toStdString());
    if (found == blobs.end()) return Answer::error(404, "not_found", "blob_not_found");
    QByteArray content = found->second;
    // Flips the lowest bit of the first byte in a copy. The length stays the same, so a size check
    // cannot tell, while the digest differs and the stored blob is untouched.
    if (blobServing == BlobServing::corrupted && !content.isEmpty()) content[0] = static_cast<char>(content[0] ^ 1);
    return Answer{200, content, {{"Content-Type", "application/octet-stream"}}, {}};
  }
  return Answer::error(404, "not_found", "not_found");
}

}  // namespace vellumo::testing
