// FakeSyncService: the sync endpoints of the account service (push, pull,
// snapshot and the live feed) on a real HTTP and websocket server bound to
// 127.0.0.1, started by a test.
//
// It keeps one record store per space: a seq-ordered log for pulls and the
// latest version of each record by clock for snapshots. Access tokens map
// to a user and a device (pulled records name the device that pushed
// them). Every accepted push is announced to the open feed sockets of the
// space with a "changed" frame; a new socket gets "hello" and every "ping"
// a "pong". A test scripts the next answers of a route (they come before
// the built-in behaviour, each used once), makes a token expire, moves the
// current seq or the pull horizon, and reads every request received.
#pragma once

#include <QtCore/QCryptographicHash>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/scripted_http_server.h"

class QTcpSocket;
class QWebSocket;

namespace vellumo::testing {

class FakeSyncService final : public ScriptedHttpServer {
 public:
  struct Stored {
    nlohmann::json change;
    std::int64_t seq = 0;
    std::string deviceId;
  };

  FakeSyncService();
  ~FakeSyncService() override;

  QString baseUrl() const;

  void addToken(const std::string& token, const std::string& userId, const std::string& deviceId);
  // The token is answered 401 "token_expired" from now on.
  void expireToken(const std::string& token) { expired_.insert(token); }

  // The service's latest seq of a space; a restarted box may report a
  // lower one.
  void setCurrentSeq(const std::string& space, std::int64_t seq) { spaces_[space].seq = seq; }
  std::int64_t currentSeq(const std::string& space) { return spaces_[space].seq; }
  // Pulls from a cursor below this answer 410.
  void setPullHorizon(const std::string& space, std::int64_t seq) { spaces_[space].horizon = seq; }
  std::int64_t maxSchemaVersion = 1;
  // Open feed sockets answer nothing to ping while set.
  bool answerPings = true;

  const std::vector<Stored>& log(const std::string& space) { return spaces_[space].log; }
  // Sends a text frame to every open feed socket.
  void broadcast(const QString& frame);
  std::size_t openFeeds() const;
  // Closes every feed socket from the service's side.
  void closeFeeds();

  // Blobs, by id. Uploads are checked against their X-Blob-Sha256.
  std::map<std::string, QByteArray> blobs;
  enum class BlobServing { whole, corrupted, stalled, dropped, held };
  // How downloads are answered: stalled sends half the body and then
  // nothing, dropped sends half and closes the connection, held sends half
  // and the rest at releaseHeldDownloads().
  BlobServing blobServing = BlobServing::whole;
  // The part size a multipart start answers; none answers null.
  std::optional<std::int64_t> partSize = 10485760;
  struct Upload {
    std::string blobId;
    std::string sha256;
    std::vector<std::int64_t> partSizes;
    bool aborted = false;
    std::shared_ptr<QCryptographicHash> hash = std::make_shared<QCryptographicHash>(QCryptographicHash::Sha256);
  };
  // Sends the rest of every held download.
  void releaseHeldDownloads();
  std::size_t heldDownloads() const { return held_.size(); }
  // Called with every request as it is received, before it is answered.
  std::function<void(const Request&)> onRequest;
  // How a push, pull or snapshot that no script answers is broken on its
  // way back: the connection dropped before the service handles it, or
  // after (a push is then stored though its sender never hears so); the
  // reply's body cut in half and the connection closed a while later; the
  // reply sent late; a pulled page's changes in a shuffled order.
  enum class Breakage { none, dropBefore, dropAfter, stalledBody, delayed, shuffled };
  std::function<Breakage(const Request&)> breakage;
  // How long a stalled body waits before its connection closes, and a
  // delayed reply before it goes.
  std::chrono::milliseconds breakageDelay{1500};
  // How long push, pull and snapshot answers wait before they go out.
  std::chrono::milliseconds answerDelay{0};
  // Answers the requests outside the sync and blob routes (the account
  // routes of a service that serves both); none: they are answered 404.
  std::function<Answer(const Request&)> otherRoutes;
  // Multipart uploads by upload id.
  std::map<std::string, Upload> uploads;

  // Blob bodies are not kept here, only their size in "x-body-size"; blob
  // paths are kept percent-encoded (in `requests`).
  // Feed frames received from clients, in order.
  std::vector<QString> feedFrames;
  std::int64_t serverTimeMs = 1768478400000;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  struct Space {
    std::int64_t seq = 0;
    std::int64_t horizon = 0;
    std::vector<Stored> log;
    // (entity, uid) → the place in `log` of its latest version by clock.
    std::map<std::pair<std::string, std::string>, std::size_t> latest;
    // batch id → the reply first given to it
    std::map<std::string, nlohmann::json> batches;
  };
  struct Holder {
    std::string userId;
    std::string deviceId;
  };

  Answer builtIn(const Request& request) override;
  std::optional<Answer> unauthorized(const Request& request) const;
  Answer push(Space& space, const Request& request);
  Answer pull(Space& space, const Request& request);
  Answer snapshot(Space& space, const Request& request);
  void acceptFeed();
  Answer blob(const Request& request, const QByteArray& body);
  // Writes a download by hand when it is to stall or break; true if so.
  bool serveBrokenDownload(const Request& request, QTcpSocket* socket);
  // Writes a whole download as the socket drains; true if so.
  bool serveStreamedDownload(const Request& request, QTcpSocket* socket);
  // Answers a sync request the way `breakage` says; false when it says none.
  bool serveBroken(const QHttpServerRequest& incoming, const Request& request, QTcpSocket* socket);
  // The blob a download asks for; none when there is no such blob or the
  // token is refused (the ordinary answer says which).
  const QByteArray* requestedBlob(const Request& request) const;
  static void writeDownloadHead(QTcpSocket* socket, qint64 size);
  int nextBlob_ = 0;
  std::uint32_t shuffleSeed_ = 1;
  std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> held_;

  std::map<std::string, Holder> tokens_;
  std::set<std::string> expired_;
  std::map<std::string, Space> spaces_;
  std::vector<std::unique_ptr<QWebSocket>> feeds_;
};

}  // namespace vellumo::testing
