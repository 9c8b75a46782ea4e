// ActionHost: the notice operations that the action services share (the page
// actions, the trash screen's actions, guarded UI actions).
//
//   ActionHost host(noticeCenter);
//   host.notify(view, texts.pageMoved(), NoticeKind::success, undo);
//   host.notifyError(view);   // "That didn't work. Please try again in a moment."
//
// A view that is gone (a null context) gets no notice. The app root sets the
// live-context getter, so a service whose own view went away can still
// speak through the root.
//
// UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui_services/notice.h"

namespace vellumo {

class ActionHost {
 public:
  // `notices` must outlive the host.
  explicit ActionHost(NoticeSink& notices) : notices_(&notices) {}
  virtual ~ActionHost() = default;
  ActionHost(const ActionHost&) = delete;
  ActionHost& operator=(const ActionHost&) = delete;

  // Pushes a notice for `context`; nothing when `context` is null.
  virtual void notify(QObject* context, const QString& text, NoticeKind kind = NoticeKind::info,
                      NoticeAction action = {});
  // An error notice without an action; the text defaults to the app
  // catalogue's "That didn't work" and "Please try again in a moment."
  // joined with ". ", in the language of `context`. Nothing when `context`
  // is null.
  virtual void notifyError(QObject* context, std::optional<std::string> text = std::nullopt);

  // The getter's context while it answers one, else `fallback`.
  QObject* liveContext(QObject* fallback) const;
  // The getter answers the app root's context, or null once it is gone.
  void setLiveContextGetter(std::function<QObject*()> getter) { liveContext_ = std::move(getter); }

  // The generic error text of `context`'s language.
  static QString defaultErrorText(const QObject* context);

 protected:
  // Test doubles that record what they are asked to show.
  ActionHost() = default;

 private:
  NoticeSink* notices_ = nullptr;
  std::function<QObject*()> liveContext_;
};

}  // namespace vellumo
