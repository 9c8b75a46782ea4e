#include "startup/ui/account_page.h"

#include <QtCore/QObject>

#include <memory>

#include "account/account_services.h"
#include "account/sign_out_flow.h"
#include "account/ui/account_actions.h"
#include "account/ui/account_section.h"
#include "platform/service_locator.h"
#include "startup/sync_wake.h"
#include "ui_services/action_host.h"
#include "ui_services/notice.h"

namespace vellumo::AccountPage {
namespace {

// The container's notices while they last. A section left open at quit
// goes with the window, after the container: it must not be what keeps the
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
// after its own members, so the actions outlive every use.
class SectionParts final : public QObject {
 public:
  SectionParts(std::shared_ptr<AccountServices> account, std::shared_ptr<SignOutFlow> flow,
               std::weak_ptr<NoticeSink> notices, std::shared_ptr<SyncWake> sync)
      : account_(std::move(account)), flow_(std::move(flow)), sync_(std::move(sync)), notices_(std::move(notices)),
        host_(notices_), actions_(account_->session(), *flow_, host_) {}

  AccountSection::Parts parts() {
    AccountSection::Parts made{account_->session(), actions_, &account_->photos(), {}};
    if (sync_) made.syncNow = [sync = sync_]() { return syncNow(sync); };
    return made;
  }

 private:
  // A cycle asked of the engine; it does nothing while signed out.
  static QCoro::Task<void> syncNow(std::shared_ptr<SyncWake> sync) {
    sync->wake();
    co_return;
  }

  std::shared_ptr<AccountServices> account_;
  std::shared_ptr<SignOutFlow> flow_;
  std::shared_ptr<SyncWake> sync_;
  WeakNotices notices_;
  ActionHost host_;
  AccountActions actions_;
};

}  // namespace

std::function<QWidget*(QWidget* parent)> maker(ServiceLocator& services) {
  ServiceLocator* container = &services;
  return [container](QWidget* parent) -> QWidget* {
    std::shared_ptr<SyncWake> sync = container->get<SyncWake>();
    auto held = std::make_unique<SectionParts>(container->get<AccountServices>(), container->get<SignOutFlow>(),
                                               container->get<NoticeSink>(), std::move(sync));
    QWidget* section = makeAccountSection(held->parts(), parent);
    held.release()->setParent(section);
    return section;
  };
}

}  // namespace vellumo::AccountPage
