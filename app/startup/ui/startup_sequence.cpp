/*
 * Takes the process from its environment to a started window, with each step leaving in members
 * what later ones read. Registration yields the preferences and telemetry; the preferences yield
 * the seeds, which choose font, theme and language; the window preferences yield the layout and
 * its saved frame. startUi() then combines them and leaves a callback for the first frame. What
 * the log, the error hooks and that callback keep of telemetry is weak, so they never prolong its
 * life.
 */
#include "startup/ui/startup_sequence.h"

#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPalette>

#include "log/app_folders.h"
#include "log/diagnostic_log.h"
#include "log/file_log_sink.h"
#include "diagnostics/telemetry.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_fonts.h"
#include "kits/fenwyk/ui/fw_kit_root.h"
#include "kits/runtime/license_registry.h"
#include "kits/tessary/workspace/ty_window.h"
#include "kits/tessary/workspace/ui/ty_qt_window_bridge.h"
#include "l10n/date_formats.h"
#include "l10n/localization_scope.h"
#include "platform/deep_link_source.h"
#include "platform/device_info.h"
#include "platform/method_channel.h"
#include "platform/service_locator.h"
#include "settings/app_preferences.h"
#include "settings/theme_schedule.h"
#include "shell/window_prefs_store.h"
#include "startup/error_hooks.h"
#include "startup/kit_catalogues.h"
#include "startup/service_registry.h"
#include "startup/ui/compose_table_warmup.h"
#include "startup/ui/first_frame_watch.h"
#include "ui_services/ui/notice_center.h"

namespace vellumo {

// What the sequence builds and keeps for the rest of the process.
struct StartupSequence::Services {
  std::shared_ptr<AppPreferences> appPreferences;
  std::shared_ptr<WindowPrefsStore> windowPrefs;
  std::unique_ptr<kits::FwKitRoot> kitRoot;
  std::unique_ptr<kits::TyWindow> kitWindow;
  // Copied from the stored layout by setUpWindow() and handed to the kit window at the end of
  // startUi().
  std::optional<TyWindowBounds> savedBounds;
  DesktopLayout desktopLayout;
};

namespace {

// The schedule first turns the mode and the present time into light, dark or system; only system
// goes on to the palette. Lightness runs from 0 to 255 and below 128 counts as dark: a window
// colour of #202020 has lightness 32 and gives dark, #f0f0f0 has 240 and gives light.
kits::FwBrightness brightnessFor(kits::FwThemeMode mode, const Clock& clock) {
  switch (ThemeSchedule::modeFor(mode, clock.nowMs())) {
    case ToolkitThemeMode::light: return kits::FwBrightness::light;
    case ToolkitThemeMode::dark: return kits::FwBrightness::dark;
    case ToolkitThemeMode::system: break;
  }
  // Qt 6.4 has no colour-scheme query: the desktop's palette tells.
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? kits::FwBrightness::dark
                                                                              : kits::FwBrightness::light;
}

}  // namespace

StartupSequence::StartupSequence(Environment environment)
    : env_(std::move(environment)), services_(std::make_unique<Services>()) {}

StartupSequence::~StartupSequence() {
  // The log holds this hook for the whole process, so it would stay set after the sequence is gone
  // unless it is cleared here.
  DiagnosticLog::setTelemetryHook(nullptr);
}

const DesktopLayout& StartupSequence::desktopLayout() const { return services_->desktopLayout; }

kits::FwKitRoot* StartupSequence::kitRoot() const { return services_->kitRoot.get(); }

void StartupSequence::readComputerName() {
  try {
    computerName_ = env_.device->computerName();
  } catch (...) {
    // `computerName_` stays empty after a failure, which is how callers of computerName() can tell
    // that there is none.
    DiagnosticLog::record("device", std::current_exception());
  }
}

void StartupSequence::registerServices() {
  ServiceLocator& services = *env_.services;
  ServiceRegistry::Platform platform{env_.folders, env_.platformPreferences, env_.clock, env_.timers,
                                     &ChannelMessenger::instance(), &DeepLinkSource::instance(), env_.system};
  // The pointer is copied into the lambda because `platform` is a local and the notice centre may
  // be made after this method has returned.
  platform.notices = [timers = env_.timers] { return std::make_shared<NoticeCenter>(*timers); };
  platform.device = env_.device;
  ServiceRegistry::registerModuleUi(services, platform);
  // These can be fetched only once the registry has run. Telemetry, the seeds, the window
  // preferences and the lock flag are all read through them in the steps that follow.
  services_->appPreferences = services.get<AppPreferences>();
  services_->windowPrefs = services.get<WindowPrefsStore>();
  telemetry_ = services.get<Telemetry>();
}

QCoro::Task<void> StartupSequence::startTelemetry() {
  auto initializing = telemetry_->initialize();
  co_await std::move(initializing);
  // Started only after initialisation has completed, and kept as a member because the span is
  // finished much later, in the first-frame callback.
  appStart_ = telemetry_->startTrace(PerfTrace::appStart);
}

void StartupSequence::attachFileLog() {
  DiagnosticLog::attachSink(std::make_shared<FileLogSink>(env_.folders));
  // The hook outlives this call, so it holds telemetry weakly: an entry logged after telemetry has
  // gone skips the hook's work.
  std::weak_ptr<Telemetry> telemetry = telemetry_;
  DiagnosticLog::setTelemetryHook([telemetry](const LogEntry& entry) {
    if (auto alive = telemetry.lock()) alive->onLogEntry(entry);
  });
}

void StartupSequence::registerFontLicenses() {
  kits::FwFonts::registerLicenses();
  kits::LicenseRegistry::addSource([] {
    // The static runs its initialiser on the first request for licences and keeps the result, so
    // the file is read once. A missing file is logged once and still gives an entry, with empty
    // text.
    static const std::vector<kits::LicenseEntry> entries = [] {
      QFile file(QStringLiteral(":/assets/fonts/OFL.txt"));
      QString text;
      if (file.open(QIODevice::ReadOnly)) text = QString::fromUtf8(file.readAll());
      else DiagnosticLog::warn("kits", "font-license-missing");
      return std::vector<kits::LicenseEntry>{{{QStringLiteral("Noto Sans Mono")}, text}};
    }();
    return entries;
  });
}

void StartupSequence::loadFonts() {
  // Every face comes from the application's own resources; nothing is
  // downloaded. Only the chosen family is loaded before the first frame;
  // without its faces the UI cannot be drawn, so a missing one ends start-up.
  kits::FwFonts::preload(seeds_.fontFamily);
}

void StartupSequence::setUpWindow(QMainWindow& window, const DesktopLayout& layout) {
  // The kit window sets the main window up when it is first shown: title,
  // minimum size, the saved frame where it can still be seen (else the
  // default size, centred), maximised when it was.
  services_->kitWindow = std::make_unique<kits::TyWindow>(std::make_shared<kits::TyQtWindowBridge>(&window));
  services_->savedBounds = layout.bounds;
}

QCoro::Task<void> StartupSequence::readLock() {
  try {
    auto reading = services_->appPreferences->readAppLockEnabled();
    lockOn_ = co_await std::move(reading);
  } catch (...) {
    DiagnosticLog::record("lock", std::current_exception());
  }
}

// Needs the seeds, the fonts, the kit window and the saved bounds, so it must come after all the
// other steps. Theme, configuration and texts are set on the root before the kit window starts, so
// that they are in place when it does.
void StartupSequence::startUi(QMainWindow& window) {
  services_->kitRoot = std::make_unique<kits::FwKitRoot>(&window, *env_.clock, *env_.timers, *env_.motion);
  const kits::FwBrightness brightness = brightnessFor(seeds_.themeMode, *env_.clock);
  const kits::FwTheme& theme =
      brightness == kits::FwBrightness::dark ? kits::FwTheme::defaultDark() : kits::FwTheme::defaultLight();
  services_->kitRoot->setAppTheme(kits::AppTheme::data(brightness, theme, seeds_.fontFamily));
  services_->kitRoot->setConfig(kits::FwConfig::appRoot(seeds_.fontFamily));
  LocalizationScope::install(&window, appLanguageLocale(seeds_.language));
  provideKitTexts(&window, appLanguageLocale(seeds_.language));
  // The trace ends once the window has been drawn for the first time.
  std::weak_ptr<PerfSpan> span = appStart_;
  // Copied because the callback runs after this method has returned.
  const bool lockOn = lockOn_;
  // The span is finished before the caller's hook and the warm-up run, so neither adds to the
  // measured start time.
  FirstFrameWatch::install(window, [&window, span, lockOn, firstFrame = env_.firstFrame] {
    if (auto alive = span.lock()) {
      alive->finish(PerfOutcome::ok, {{PerfAttribute::start, StartKind::cold},
                                      {PerfAttribute::lockOn, lockOn ? YesNo::yes : YesNo::no}});
    }
    if (firstFrame) firstFrame();
    ComposeTableWarmup::start(&window);
  });
  services_->kitWindow->start({.saved = services_->savedBounds});
}

QCoro::Task<void> StartupSequence::run(QMainWindow& window) {
  readComputerName();
  registerServices();
  auto telemetry = startTelemetry();
  co_await std::move(telemetry);
  // Follows telemetry's initialisation because the hook set here passes log entries on to it.
  attachFileLog();
  ErrorHooks::install([weak = std::weak_ptr<Telemetry>(telemetry_)](const std::string& area, std::exception_ptr error,
                                                                     std::optional<std::string> stack, bool fatal) {
    if (auto alive = weak.lock()) alive->reportError(area, error, std::move(stack), fatal);
  });
  registerFontLicenses();
  registerEsperantoDateFormats();
  // Must come before loadFonts(), which preloads the family named in the seeds, and before
  // startUi(), which takes theme mode and language from them.
  auto seeds = AppSeeds::read(*services_->appPreferences, appLanguageFromSystem(env_.system));
  seeds_ = co_await std::move(seeds);
  loadFonts();
  auto layout = services_->windowPrefs->load();
  services_->desktopLayout = co_await std::move(layout);
  setUpWindow(window, services_->desktopLayout);
  auto lock = readLock();
  co_await std::move(lock);
  startUi(window);
}

}  // namespace vellumo
