#include "startup/ui/account_page.h"

#include <QtCore/QObject>

#include <memory>

#include "account/account_services.h"
#include "account/sign_out_flow.h"
#include "account/ui/account_actions.h"
#include "account/ui/account_section.h"
#include "sync/engine/sync_runner.h"
#include "ui_services/action_host.h"
#include "ui_services/notice.h"

namespace vellumo::AccountPage {
namespace {

// The program's notices while they last. A section left open at quit
// goes with the window, after the program's services: it must not be what keeps the
// toasts (widgets of the window being taken down) alive.
class WeakNotices final : public NoticeSink {
 public:
  explicit WeakNotices(std::weak_ptr<NoticeSink> notices) : notices_(std::move(notices)) {}
  int push(QObject* context, const QString& text, NoticeKind kind, NoticeAction action) override {
    const std::shared_ptr<NoticeSink> notices = notices_.lock();
    return notices ? notices->push(context, text, kind, std::move(action)) : 0;
  }

 private:
  std::weak_ptr<NoticeSink> notices_;
};

// What one section borrows, kept by the section itself: its children go
// after its own members, so the actions outlive every use. The sync runner
// is the current workspace's when the section opens; it answers the
// account switch and runs "Sync now".
class SectionParts final : public QObject {
 public:
  SectionParts(std::shared_ptr<AccountServices> account, std::shared_ptr<SignOutFlow> flow,
               std::weak_ptr<NoticeSink> notices, std::shared_ptr<SyncRunner> runner)
      : account_(std::move(account)), flow_(std::move(flow)), runner_(std::move(runner)), notices_(std::move(notices)),
        host_(notices_), actions_(account_->session(), *flow_, host_, runner_.get()) {}

  void setAfterSignOut(std::function<void()> reopen) { actions_.setAfterSignOut(std::move(reopen)); }

  AccountSection::Parts parts() {
    AccountSection::Parts made{account_->session(), actions_, &account_->photos(), {}};
    if (runner_) made.syncNow = [runner = runner_]() { return syncNow(runner); };
    return made;
  }

 private:
  // A cycle asked of the runner; it does nothing while signed out.
  static QCoro::Task<void> syncNow(std::shared_ptr<SyncRunner> runner) {
    auto cycle = runner->requestCycle();
    co_await std::move(cycle);
  }

  std::shared_ptr<AccountServices> account_;
  std::shared_ptr<SignOutFlow> flow_;
  std::shared_ptr<SyncRunner> runner_;
  WeakNotices notices_;
  ActionHost host_;
  AccountActions actions_;
};

}  // namespace

std::function<QWidget*(QWidget* parent)> maker(Services services, std::function<void()> afterSignOut) {
  return [services = std::move(services), afterSignOut](QWidget* parent) -> QWidget* {
    auto held = std::make_unique<SectionParts>(services.account(), services.signOut(), services.notices(),
                                               services.runner());
    held->setAfterSignOut(afterSignOut);
    QWidget* section = makeAccountSection(held->parts(), parent);
    held.release()->setParent(section);
    return section;
  };
}

}  // namespace vellumo::AccountPage
