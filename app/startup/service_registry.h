// ServiceRegistry: the two registration modules that fill the container at
// start, the UI module first, which ends by running the data module.
//
// The modules register recipes, in a fixed numbered order, under fixed kinds
// (lazy singleton, factory, factory with a parameter, the one eager
// singleton). Nothing is built while registering except the StoreContext
// over the database object, the sync change sink (with the sync engine and
// its clock behind it) and the clock. Building it opens no database file
// (the connection opens at the first statement) and starts nothing: the
// engine starts once the start-up gate has the database ready.
//
// A numbered entry whose service does not exist in this build is left out,
// with nothing in its place; the order of the rest stays as numbered. A
// recipe looks its collaborators up only when it builds, so an entry whose
// collaborators are not all in this build (the page duplicator) is
// registered all the same and resolves once they are.
//
// UI thread only; each module runs once per container.
#pragma once

#include <functional>
#include <memory>

#include "l10n/app_languages.h"

namespace vellumo {

class AppFolders;
class ChannelMessenger;
class Clock;
class DeepLinkSource;
class DeviceInfo;
class KeychainBackend;
class NoticeSink;
class PlatformPreferences;
class ServiceLocator;
class TimerSource;

class ServiceRegistry {
 public:
  // What the recipes build on from outside the container. Everything must
  // outlive the container's services.
  struct Platform {
    std::shared_ptr<AppFolders> folders;
    std::shared_ptr<PlatformPreferences> preferences;
    Clock* clock = nullptr;
    TimerSource* timers = nullptr;
    // Holds "vellumo/files", the channel of the opened files.
    ChannelMessenger* messenger = nullptr;
    // The deep-link plugin's shared instance.
    DeepLinkSource* links = nullptr;
    SystemLanguages system;
    // This computer's description for the account's device list; none: the
    // system's.
    std::shared_ptr<DeviceInfo> device;
    // Makes the keychain behind the secure storage; empty: the Secret Service.
    std::function<std::unique_ptr<KeychainBackend>()> keychain;
    // Makes the notices' toasts (the desktop kit's, over widgets); empty:
    // the notices are dropped.
    std::function<std::shared_ptr<NoticeSink>()> notices;
  };

  // The UI services, then registerModuleData.
  static void registerModuleUi(ServiceLocator& services, const Platform& platform);
  // The database, stores, use cases, telemetry and settings.
  static void registerModuleData(ServiceLocator& services, const Platform& platform);
};

}  // namespace vellumo
