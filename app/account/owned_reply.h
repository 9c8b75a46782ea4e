// A network reply owned by the coroutine that awaits it, and its abort
// from a timer or one of its own signals.
#pragma once

#include <QtCore/QMetaObject>
#include <QtNetwork/QNetworkReply>

#include <memory>

namespace vellumo {

// The reply may be inside one of its own signals when the request ends.
struct LaterDeleteReply {
  void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using OwnedReply = std::unique_ptr<QNetworkReply, LaterDeleteReply>;

// Aborting makes the reply finish at once, and the awaiting coroutine would
// resume inside the timer or signal that aborted it: abort on a later turn.
inline void abortOnNextTurn(QNetworkReply* reply) {
  QMetaObject::invokeMethod(reply, [reply] { reply->abort(); }, Qt::QueuedConnection);
}

}  // namespace vellumo
