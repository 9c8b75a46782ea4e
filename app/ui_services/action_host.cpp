/*
 * Turns what a service wants to tell the user into a push on the notice sink. notifyError picks
 * its text and then goes through the virtual notify, so a subclass that overrides notify receives
 * the errors too.
 */
#include "ui_services/action_host.h"

#include <QtCore/QObject>

#include "l10n/app_localizations.h"

namespace vellumo {

std::string toString(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::success: return "NoticeKind.success";
    case NoticeKind::error: return "NoticeKind.error";
    case NoticeKind::info: break;
  }
  return "NoticeKind.info";
}

QString noticeText(const QString& title, const QString& hint) { return title + QStringLiteral(". ") + hint; }

void ActionHost::notify(QObject* context, const QString& text, NoticeKind kind, NoticeAction action) {
  // A host made by the protected default constructor has no sink, so its notices end here as well.
  if (!context || !notices_) return;
  notices_->push(context, text, kind, std::move(action));
}

void ActionHost::notifyError(QObject* context, std::optional<std::string> text) {
  if (!context) return;
  notify(context, text ? QString::fromStdString(*text) : defaultErrorText(context), NoticeKind::error);
}

QObject* ActionHost::liveContext(QObject* fallback) const {
  // Asked anew on each call; an unset getter counts the same as one that answers null.
  QObject* live = liveContext_ ? liveContext_() : nullptr;
  return live ? live : fallback;
}

QString ActionHost::defaultErrorText(const QObject* context) {
  // Outside any language scope (a bare object in a test) the text is English.
  const AppLocalizations texts = AppLocalizations::maybeOf(context).value_or(AppLocalizations::load(Locale::parse("en")));
  return noticeText(texts.thatDidNotWork(), texts.tryAgainInAMoment());
}

}  // namespace vellumo
