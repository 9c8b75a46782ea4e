/*
 * Turns the program's services into the dependencies of the settings dialog, and makes the factory
 * of the backup reminder notice. The command from opener checks the view, the open dialogs and the
 * lock each time it runs, then has depsFor build a new set of closures for that one dialog. Those
 * closures make the section models, start longer work on the task scope and report through a
 * weakly held action host. Inputs that are null or empty leave the matching commands unset instead
 * of failing.
 */
#include "startup/ui/settings_dialog_launcher.h"

#include <filesystem>

#include "backup/restore_undo.h"
#include "backup/ui/data_tools_controller.h"
#include "log/app_folders.h"
#include "diagnostics/telemetry.h"
#include "diagnostics/ui/telemetry_info_view.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "l10n/app_localizations.h"
#include "l10n/vellumo_core_localizations.h"
#include "pages/sidebar_tree_controller.h"
#include "platform/clock.h"
#include "platform/cross_thread_call.h"
#include "platform/task_scope.h"
#include "platform/timer_source.h"
#include "settings/app_preferences.h"
#include "settings/app_settings_model.h"
#include "settings/fields/appearance_model.h"
#include "settings/fields/backup_reminder_model.h"
#include "settings/fields/privacy_model.h"
#include "settings/lock/app_lock_activity.h"
#include "settings/lock/app_lock_controller.h"
#include "settings/reminder/backup_reminder.h"
#include "settings/reminder/backup_reminder_store.h"
#include "settings/settings_store.h"
#include "settings/ui/dialog/licenses_dialog.h"
#include "settings/ui/reminder/backup_reminder_notice.h"
#include "startup/app_root_state.h"
#include "startup/ui/account_page.h"
#include "store/engine/app_database.h"
#include "store/pages/page_list_queries.h"
#include "ui_services/action_host.h"
#include "ui_services/ui/app_dialogs.h"

namespace vellumo::SettingsDialogLauncher {
namespace {

// The crash-report switch of the privacy section, as telemetry keeps it.
class TelemetrySwitch final : public DiagnosticsSwitch {
 public:
  // Keeps a share of telemetry and no value of its own: each read asks the current settings, so a
  // change made elsewhere shows at the next read.
  explicit TelemetrySwitch(std::shared_ptr<Telemetry> telemetry) : telemetry_(std::move(telemetry)) {}
  bool enabled() const override { return telemetry_->settings().diagnosticsEnabled; }
  QCoro::Task<void> setEnabled(bool enabled) override { return telemetry_->setDiagnosticsEnabled(enabled); }

 private:
  std::shared_ptr<Telemetry> telemetry_;
};

// Runs a no-argument command for the page that asked.
std::function<void(QWidget*)> command(const std::function<void()>& run) {
  // An empty command stays empty, so the page can still test for it. Wrapped in a closure it would
  // look present and throw std::bad_function_call when run.
  if (!run) return {};
  return [run](QWidget*) { run(); };
}

QString communityPath(const QUrl& community) {
  // Drops the leading, trailing and doubled slashes: a path of "/a//b/" becomes "a/b", and a bare
  // "/" becomes an empty string.
  QStringList parts = community.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return parts.join(QLatin1Char('/'));
}

QCoro::Task<void> resetDiagnostics(QPointer<QWidget> page, std::shared_ptr<Telemetry> telemetry,
                                   std::weak_ptr<ActionHost> notices) {
  if (!page) co_return;
  // A copy, since the success text is read after the waits, when the page may already be gone.
  const AppLocalizations t = AppLocalizations::of(page.data());
  const kits::TessaryTexts& kit = kits::TessaryTexts::of(page.data());
  auto asking = AppDialogs::confirm(page, kit.cancel(), t.deleteForeverConfirm(), t.deleteDiagnosticData(),
                                 VellumoCoreLocalizations::of(page.data()).resetInstallationIdHint());
  const bool confirmed = co_await std::move(asking);
  if (!confirmed) co_return;
  auto resetting = telemetry->resetIdentity();
  co_await std::move(resetting);
  // Locked only after both waits, so an open question holds no share of the host. Once confirmed,
  // the reset runs even if the page has closed meanwhile; only the notice is skipped.
  const std::shared_ptr<ActionHost> host = notices.lock();
  if (page && host) host->notify(page, t.privacyDiagnosticsErased(), NoticeKind::success);
}

// Every page row counts, trashed ones too; none without pages.
QCoro::Task<std::optional<Clock::TimePoint>> firstPageCreatedAt(std::shared_ptr<AppDatabase> database) {
  const std::optional<std::int64_t> ms = co_await OldestPage::createdAt(*database);
  if (!ms) co_return std::nullopt;
  // The stored number counts milliseconds from the clock's epoch: 1500 becomes the point 1.5
  // seconds after it.
  co_return Clock::TimePoint(std::chrono::milliseconds(*ms));
}

// The newest restore-undo copy's time, read off the UI thread. The task is
// built as a named local: a closure holding `undo` made inside the co_await
// expression is destroyed twice by GCC 12, which took one share of the
// undo's count too many each time the data page loaded, and the undo and
// the restore service behind it went while the container still held them.
QCoro::Task<std::optional<Clock::TimePoint>> newestUndoAt(std::shared_ptr<RestoreUndo> undo) {
  auto finding = undo->newestInBackground();
  const std::optional<RestoreUndo::Time> newest = co_await std::move(finding);
  if (!newest) co_return std::nullopt;
  // Only the tick length is converted; the distance from the epoch is carried over as it stands,
  // so the result is right only while both clocks count from the same epoch.
  co_return Clock::TimePoint(std::chrono::duration_cast<Clock::TimePoint::duration>(newest->time_since_epoch()));
}

// A parameter, not a capture: the coroutine outlives the closure that starts it.
QCoro::Task<std::string> loadInstallationId(std::shared_ptr<Telemetry> telemetry) {
  // Built as a named task: a closure made inside the co_await would be
  // destroyed twice (GCC 12), and with it a share of the telemetry's count.
  auto reading = runInBackground([telemetry] { return telemetry->installationId(); });
  co_return co_await std::move(reading);
}

// What is sent, over the settings; the id is read off the UI thread.
void showWhatIsSent(QWidget* page, std::shared_ptr<Telemetry> telemetry, std::weak_ptr<ActionHost> notices) {
  TelemetryInfoView::Actions actions;
  actions.loadId = [telemetry] { return loadInstallationId(telemetry); };
  // The information dialog may call this after the page or the host has gone, so both are held
  // weakly and the text is then dropped.
  actions.notify = [notices, page = QPointer<QWidget>(page)](const QString& text, kits::TyToastKind kind) {
    const std::shared_ptr<ActionHost> host = notices.lock();
    if (!host || !page) return;
    // Success and error keep their meaning; any other toast kind is shown as info.
    const NoticeKind notice = kind == kits::TyToastKind::success ? NoticeKind::success
                              : kind == kits::TyToastKind::error ? NoticeKind::error
                                                                   : NoticeKind::info;
    host->notify(page, text, notice);
  };
  auto* dialog = new kits::TyDialog(VellumoCoreLocalizations::of(page).privacyWhatIsSent(), kits::TyDialogSize::large);
  dialog->setContent(new TelemetryInfoView(std::move(actions)));
  dialog->setShowClose(true);
  dialog->setDismissible(true);
  kits::TyDialog::open(page, dialog);
}

// Runs once for each dialog opened, so the providers asked here give the services of that moment.
// The caller must have checked that the services and the scope are set, because both are used
// below without a test.
SettingsDialogDeps depsFor(const Inputs& in) {
  const Services& services = *in.services;
  SettingsDialogDeps deps;
  auto window = services.window();
  auto store = services.store();
  auto lock = services.lock();
  auto activity = services.activity();
  auto telemetry = services.telemetry();
  auto reminders = services.reminders();
  auto clock = services.clock();
  // Weak: a dialog left open at quit goes with the window, after the
  // program's services, and must not be what keeps the toasts alive then.
  std::weak_ptr<ActionHost> notices = services.notices();
  TimerSource& timers = QtTimerSource::instance();

  deps.settings = window->model.get();
  // The model is given references, not shares. The closure holds the store and the preferences for
  // it, so a model must not outlive the dependencies it was made from.
  deps.appearance = [&timers, store, preferences = services.preferences()] {
    return std::make_unique<AppearanceModel>(timers, *store, *preferences);
  };
  deps.editor = [&timers, store] { return std::make_unique<EditorPrefsModel>(timers, *store); };
  // One switch serves each privacy model this dialog makes; the closure below owns it, as the
  // model only borrows it.
  auto diagnostics = std::make_shared<TelemetrySwitch>(telemetry);
  deps.privacy = [&timers, lock, diagnostics] { return std::make_unique<PrivacyModel>(timers, *lock, *diagnostics); };
  deps.saved = [model = window->model, activity, scope = in.scope] {
    // Every screen reads the saved values; a new timeout counts at once.
    scope->start(model->send(AppSettingsReloaded{}), "settings");
    activity->rearm();
  };
  deps.notify = [notices](QObject* context, const QString& text, NoticeKind kind) {
    if (const std::shared_ptr<ActionHost> host = notices.lock()) host->notify(context, text, kind);
  };
  // Read once at opening; the dialog does not see a later change through this field.
  deps.lockAvailable = lock->available();
  deps.account = AccountPage::maker(services.account, in.afterSignOut);
  deps.privacy_.showWhatIsSent = [telemetry, notices](QWidget* page) { showWhatIsSent(page, telemetry, notices); };
  deps.privacy_.resetDiagnostics = [telemetry, notices, scope = in.scope](QWidget* page) {
    scope->start(resetDiagnostics(page, telemetry, notices), "telemetry");
  };

  DataSectionDeps& data = deps.data;
  const std::filesystem::path support = services.folders()->supportFolder();
  std::function<QCoro::Task<std::optional<Clock::TimePoint>>()> newestUndo;
  if (in.restoreUndo) {
    // The undo is fetched now and its share kept in the closure, so later loads ask the same
    // object. Without a restoreUndo input the function stays empty and is passed on that way.
    newestUndo = [undo = in.restoreUndo()] { return newestUndoAt(undo); };
  }
  data.loadOverview = [reminders, support, newestUndo] { return loadDataOverview(*reminders, support, newestUndo); };
  data.clock = clock.get();
  if (in.app) {
    // The commands are copied at opening, so a command replaced later is not seen by a dialog
    // already open.
    data.commands.backup = command(in.app->backup);
    data.commands.restore = command(in.app->restore);
    data.commands.exportAll = command(in.app->exportAll);
  }
  if (in.scope) {
    const Provider<DataToolsController> dataTools = services.dataTools;
    const TaskScope* scope = in.scope;
    using Run = QCoro::Task<void> (DataToolsController::*)(QWidget*);
    // Makes a page command from a member function of the data tools. The provider is captured
    // rather than the controller, so each click asks for the current one, calls the chosen member
    // with the page and starts its task on the scope under the given name.
    const auto tool = [dataTools, scope](Run run, const char* name) {
      return [dataTools, scope, run, name](QWidget* page) {
        auto tools = dataTools();
        scope->start(((*tools).*run)(page), name);
      };
    };
    data.commands.undoRestore = tool(&DataToolsController::undoRestore, "restore");
    data.commands.eraseAll = tool(&DataToolsController::eraseAll, "erase");
    data.commands.openDataFolder = tool(&DataToolsController::openDataFolder, "data_folder");
    data.watchCommands = [dataTools](std::function<void()> changed) {
      // The state itself is dropped: the page learns only that something changed and has to read
      // again what it needs.
      return dataTools()->subscribe(
          [changed](const DataToolsState&) { changed(); });
    };
  }
  if (SidebarTreeController* sidebar = in.sidebar) {
    // The order is trash first, then archive. With 3 pages in the trash and 5 archived the pair is
    // (3, 5), and swapping the two would still compile.
    data.counts = [sidebar] { return std::make_pair(sidebar->state().trashCount, sidebar->state().archivedCount); };
    data.watchCounts = [sidebar](std::function<void()> changed) {
      return sidebar->subscribe([changed](const auto&) { changed(); });
    };
  }
  data.openReminder = [&timers, reminders, notify = deps.notify](QWidget* page, std::function<void()> closed) {
    // The dialog takes over the model, while the store the model refers to is kept by this
    // closure.
    BackupReminderDialog::open(page, std::make_unique<BackupReminderModel>(timers, *reminders), notify,
                               std::move(closed));
  };
  if (AppRootState* root = in.root) {
    data.showTrash = [root] { root->openTrash(); };
    data.showArchive = [root] { root->openArchive(); };
    SettingsDialogActions& more = deps.more;
    more.about = [root] { root->about(); };
    more.releaseNotes = [root] { root->releaseNotes(); };
    more.credits = [root] { root->credits(); };
    more.licenses = [view = in.view] { LicensesDialog::open(view); };
    const AppLinks links = AppLinks::fromBuild();
    // The command and the text beside it are set together, so the dialog never gets a community
    // path without an action to go with it. The contact address below follows the same rule.
    if (root->canOpenCommunity()) {
      more.community = [root] { root->openCommunity(); };
      more.communityPath = communityPath(links.community);
    }
    if (root->canSendFeedback()) {
      more.reportProblem = [root] { root->sendFeedback(); };
      more.contactAddress = links.contactAddress;
    }
  }
  return deps;
}

}  // namespace

std::function<void()> opener(const Inputs& inputs, SettingsSectionId first) {
  // An empty function tells the caller that there is no settings command to offer, in contrast to
  // a command that does nothing when run.
  if (!inputs.services || !inputs.scope) return {};
  // The inputs are copied, but the services, root, sidebar and scope inside them are still bare
  // pointers. The lock is fetched once here, while its state is read at each run.
  return [inputs, first, lock = inputs.services->lock()] {
    // Nothing opens behind the lock screen.
    if (!inputs.view || SettingsDialog::openCount() > 0 || lock->state().locked) return;
    SettingsDialog::open(inputs.view, depsFor(inputs), first);
  };
}

std::function<QWidget*()> backupReminder(const Inputs& inputs) {
  if (!inputs.services) return {};
  const Services& services = *inputs.services;
  auto store = services.reminders();
  auto clock = services.clock();
  auto database = services.database();
  // Made once and shared by every notice the returned factory makes. The query closure owns the
  // database, and the factory below keeps the store and the clock, which the reminder takes by
  // reference.
  auto reminder = std::make_shared<BackupReminder>(*store, *clock, [database] { return firstPageCreatedAt(database); });
  const AppCommands* app = inputs.app;
  // `clock` stays with the closure: the reminder borrows it.
  return [store, clock, reminder, app]() -> QWidget* {
    BackupReminderNoticeDeps deps{reminder, store, {}};
    // Whether there is a backup command is decided when the notice is made, but the command is
    // read again at the click through the pointer, so the one set at that time runs.
    if (app && app->backup) deps.backup = [app](QWidget*) { app->backup(); };
    return new BackupReminderNotice(std::move(deps));
  };
}

}  // namespace vellumo::SettingsDialogLauncher
