#include "startup/account_registration.h"

#include "account/account_services.h"
#include "account/account_session.h"
#include "account/sign_out_flow.h"
#include "log/app_folders.h"
#include "editor/engine/open_editor_cache.h"
#include "platform/clock.h"
#include "platform/device_info.h"
#include "platform/secure_storage.h"
#include "platform/service_locator.h"
#include "platform/external_links.h"
#include "sync/engine/sync_runner.h"
#include "startup/held_service.h"

namespace vellumo {
namespace {

using L = ServiceLocator;

std::shared_ptr<AccountServices> accountServicesOver(L& l, const AccountRegistration::Inputs& inputs) {
  auto folders = l.get<AppFolders>();
  auto storage = l.get<SecureStorage>();
  auto opener = l.get<ExternalLinks>();
  auto clock = l.get<Clock>();
  std::shared_ptr<DeviceInfo> device = inputs.device ? inputs.device : std::make_shared<SystemDeviceInfo>();
  auto timers = unowned(inputs.timers);
  AccountServices::Borrowed borrowed{*storage, *device, *opener, *clock, *timers};
  return holding(std::make_unique<AccountServices>(AccountConfig::fromEnvironment(folders->supportFolder()), borrowed),
                 folders, storage, opener, clock, device);
}

// Saves what is being typed in the open editors, so that it counts as
// unsent and goes out with the push before the sign-out.
QCoro::Task<void> flushEditors(std::shared_ptr<OpenEditorCache> editors) {
  if (!editors) co_return;
  auto saving = editors->flushAll();
  co_await std::move(saving);
}

// The sign-out of this computer through the current workspace's sync
// runner (it pushes first, then clears), kept with the workspace until the
// flow goes: a swap meanwhile does not take the runner from under it.
std::shared_ptr<SignOutFlow> signOutFlowOver(L& l, const AccountRegistration::OpenEditorsOf& editors) {
  auto runner = l.get<SyncRunner>();
  L* container = &l;
  SavingSignOutFlow::Save save = [container, editors] {
    return flushEditors(editors ? editors(*container) : nullptr);
  };
  return holding(std::make_unique<SavingSignOutFlow>(*runner, std::move(save)), runner);
}

// Keeps a follower's connection to the session; the session may go first.
class UserFollower final : public QObject {
 public:
  UserFollower(AccountSession& session, std::function<void()> changed) {
    connect(&session, &AccountSession::userChanged, this, [changed = std::move(changed)] { changed(); });
  }
};

}  // namespace

AccountStart::AccountStart(AccountServices& account) : account_(account) {
  scope_.start(restore(), "sign_in");
}

QCoro::Task<void> AccountStart::restore() {
  AccountSession& session = account_.session();
  co_await scope_.await([&] { return session.restore(); });
}

std::shared_ptr<void> AccountStart::follow(std::function<void()> changed) {
  return std::make_shared<UserFollower>(account_.session(), std::move(changed));
}

namespace AccountRegistration {

void registerServices(L& services, const Inputs& inputs) {
  services.registerLazySingleton<AccountServices>([inputs](L& l) { return accountServicesOver(l, inputs); });
  services.registerLazySingleton<AccountSession>([](L& l) {
    const std::shared_ptr<AccountServices> account = l.get<AccountServices>();
    return std::shared_ptr<AccountSession>(account, &account->session());
  });
  services.registerLazySingleton<AccountStart>([](L& l) {
    auto account = l.get<AccountServices>();
    return holding(std::make_unique<AccountStart>(*account), account);
  });
  services.registerFactory<SignOutFlow>([editors = inputs.editors](L& l) { return signOutFlowOver(l, editors); });
}

std::shared_ptr<void> start(L& services, std::function<void()> changed) {
  return services.get<AccountStart>()->follow(std::move(changed));
}

bool signedIn(L& services) {
  return services.get<AccountSession>()->currentSession().has_value();
}

void close(L& services) {
  services.resetLazySingleton<AccountStart>();
  services.resetLazySingleton<AccountSession>();
  services.resetLazySingleton<AccountServices>();
}

}  // namespace AccountRegistration
}  // namespace vellumo
