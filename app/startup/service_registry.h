// ServiceRegistry: the two registration modules that fill the container at
// start, the UI module first, which ends by running the data module.
//
// The modules register recipes under fixed kinds (lazy singleton, factory,
// factory with a parameter). Nothing is built while registering. The
// services bound to the open database are the parts of the current
// Workspace, built at the first lookup of one of them; building it opens no
// database file (the connection opens at the first statement) and starts
// nothing: the engine starts once the start-up gate has the database ready.
//
// The numbers in the recipes' comments are the places of the entries in the
// two modules' full lists (49 UI entries, 113 data entries). The entries not
// registered here live elsewhere or have no service of their own:
//   - built by the composition root over the window: the window's close
//     guard (UI 14), the restore's services and flow (data 26, 75, 95), the
//     data tools with the backup, the safety copies and the erase (data 27,
//     40, 53, UI 20), the export services of the export commands (data 52,
//     56, 62, 72);
//   - parts of another service: the account's client, session store, photo
//     cache and sign-in provider inside AccountServices (data 4, 5, 6, UI 22),
//     the account actions of each account page (UI 4), the settings fields
//     of each settings dialog (UI 30, 31), the data overview of the data
//     page (data 104), the search state of each search palette (UI 41);
//   - no service on this platform: the client identity and the link plugin
//     (UI 1, 2), the shortcut catalogue, window controller, pasteboard,
//     Apple sign-in, save and import panels, file panels and lock hook
//     (UI 5, 6, 10-13, 18, 19), the crypto provider (data 3), the toggle,
//     settings and layout models and the editor cache handle (UI 32, 38, 39,
//     45; UI 43, the properties panel's holder, comes with 23), the data change bus, plain text, asset, settings access and
//     cipher services (data 9, 20, 23-25), release notes, preferences view,
//     attachment queries, link index, relation targets, legacy-value pages
//     and the block, page, entry-loader and page-open services (data 29, 32,
//     47, 50, 67, 69, 76-80, 99, 102, 106, 107);
//   - the sync engine's network side, which the sync engine builds (data 34,
//     35, 36, UI 57).
// A recipe looks its collaborators up only when it builds, so the order of
// the registrations never decides what a service is built over.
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
  // The database, stores, use cases, telemetry and settings. Alone (without
  // the UI module) there are no open editors: the workspace and the
  // sign-out have none to save first.
  static void registerModuleData(ServiceLocator& services, const Platform& platform);
};

}  // namespace vellumo
