// A network reply owned by the coroutine that awaits it, and its abort
// from a timer or one of its own signals.
#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkReply>

#include <QCoroTask>

#include <memory>

#include "platform/signal_or_destroyed.h"

namespace vellumo {

// The reply may be inside one of its own signals when the request ends.
struct LaterDeleteReply {
  void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using OwnedReply = std::unique_ptr<QNetworkReply, LaterDeleteReply>;

// Aborting makes the reply finish at once, and the awaiting coroutine would
// resume inside the timer or signal that aborted it: abort on a later turn.
// A time-out may fire after the reply went with its network manager: then
// there is nothing to abort.
inline void abortOnNextTurn(const QPointer<QNetworkReply>& reply) {
  if (!reply) return;
  QMetaObject::invokeMethod(
      reply.data(),
      [reply] {
        if (reply) reply->abort();
      },
      Qt::QueuedConnection);
}

// Waits until the reply has finished. A reply deleted with its network
// manager never finishes: its end ends the wait as well, and then the reply
// is let go of (it is deleted already) and the answer is false.
inline QCoro::Task<bool> finishedOrGone(OwnedReply& reply) {
  const QPointer<QNetworkReply> kept(reply.get());
  if (!reply->isFinished()) {
    auto finishing = untilSignalOrDestroyed(reply.get(), &QNetworkReply::finished);
    co_await std::move(finishing);
  }
  if (kept) co_return true;
  reply.release();
  co_return false;
}

}  // namespace vellumo
