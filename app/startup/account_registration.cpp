#include "startup/account_registration.h"

#include "account/account_services.h"
#include "account/account_session.h"
#include "account/local_data_watch.h"
#include "account/sign_out_flow.h"
#include "log/app_folders.h"
#include "editor/engine/open_editor_cache.h"
#include "platform/clock.h"
#include "platform/device_info.h"
#include "platform/preference_store.h"
#include "platform/secure_storage.h"
#include "platform/service_locator.h"
#include "platform/url_opener.h"
#include "startup/database_bound_services.h"
#include "startup/held_service.h"
#include "store/engine/app_database.h"
#include "store/sync/sync_engine.h"
#include "store/sync/unsent_changes.h"

namespace vellumo {
namespace {

using L = ServiceLocator;

std::shared_ptr<AccountServices> accountServicesOver(L& l, const AccountRegistration::Inputs& inputs) {
  auto folders = l.get<AppFolders>();
  auto storage = l.get<SecureStorage>();
  auto opener = l.get<UrlOpener>();
  auto clock = l.get<Clock>();
  std::shared_ptr<DeviceInfo> device = inputs.device ? inputs.device : std::make_shared<SystemDeviceInfo>();
  auto timers = unowned(inputs.timers);
  AccountServices::Borrowed borrowed{*storage, *device, *opener, *clock, *timers};
  return holding(std::make_unique<AccountServices>(AccountConfig::fromEnvironment(folders->supportFolder()), borrowed),
                 folders, storage, opener, clock, device);
}

// Both run over the database registered when the sign-out asks, and keep
// what they use until they end (a swap may replace it meanwhile).
// What was just typed is saved first, so it counts as unsent.
QCoro::Task<int> countUnsent(std::shared_ptr<OpenEditorCache> editors, std::shared_ptr<AppDatabase> database,
                             std::shared_ptr<SyncEngine> engine) {
  if (editors) {
    auto saving = editors->flushAll();
    co_await std::move(saving);
  }
  auto counting = UnsentChanges::count(*database, engine->store());
  co_return co_await std::move(counting);
}
QCoro::Task<void> clearThrough(std::shared_ptr<LocalDataWatch> watch) {
  auto clearing = watch->clear().clear();
  co_await std::move(clearing);
}

std::shared_ptr<SignOutFlow> signOutFlowOver(L& l) {
  auto account = l.get<AccountServices>();
  L* container = &l;
  SessionSignOutFlow::Count count = [container] {
    return countUnsent(container->get<OpenEditorCache>(), container->get<AppDatabase>(), container->get<SyncEngine>());
  };
  SessionSignOutFlow::Clear clear = [container] { return clearThrough(container->get<LocalDataWatch>()); };
  return holding(std::make_unique<SessionSignOutFlow>(account->session(), std::move(count), std::move(clear)), account);
}

std::shared_ptr<LocalDataWatch> localDataWatchOver(L& l) {
  auto folders = l.get<AppFolders>();
  auto account = l.get<AccountServices>();
  auto database = l.get<AppDatabase>();
  auto engine = l.get<SyncEngine>();
  auto preferences = l.get<PreferenceStore>();
  LocalDataWatch::Parts parts{*database,         engine->store(), *preferences, account->session(),
                              folders->subfolder("attachments"), folders->subfolder("thumbs")};
  return holding(std::make_unique<LocalDataWatch>(std::move(parts)), account, database, engine, preferences);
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
  services.registerFactory<SignOutFlow>(signOutFlowOver);
  services.registerLazySingleton<LocalDataWatch>(localDataWatchOver);
}

void bind(DatabaseBoundServices& bound) {
  bound.addDependent([](ServiceLocator& l) -> QCoro::Task<void> {
    l.resetLazySingleton<LocalDataWatch>();
    co_return;
  });
}

std::shared_ptr<void> start(L& services, std::function<void()> changed) {
  auto follower = services.get<AccountStart>()->follow(std::move(changed));
  services.get<LocalDataWatch>();
  return follower;
}

bool signedIn(L& services) {
  return services.get<AccountSession>()->currentSession().has_value();
}

void releaseDatabase(L& services) {
  services.resetLazySingleton<LocalDataWatch>();
}

void resumeDatabase(L& services) {
  services.get<LocalDataWatch>();
}

void close(L& services) {
  releaseDatabase(services);
  services.resetLazySingleton<AccountStart>();
  services.resetLazySingleton<AccountSession>();
  services.resetLazySingleton<AccountServices>();
}

}  // namespace AccountRegistration
}  // namespace vellumo
