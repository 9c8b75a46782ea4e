/*
 * Builds the backup and data page once and fills in its changing texts from two sources. The
 * overview is loaded asynchronously: reload() starts load(), which stores the result in overview_
 * and calls show(). The trash and archive counts are read directly by showCounts(). Everything the
 * page needs from outside comes as functions in deps_, and the optional ones are checked before
 * use. Callbacks that can arrive later are bound to scope_, which the destructor ends.
 */
#include "settings/ui/dialog/data_section.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <exception>

#include "log/diagnostic_log.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_form_row.h"
#include "l10n/app_localizations.h"
#include "l10n/date_formats.h"
#include "l10n/file_sizes.h"
#include "l10n/relative_time.h"
#include "l10n/vellumo_core_localizations.h"
#include "platform/clock.h"
#include "settings/ui/dialog/settings_rows.h"

namespace vellumo {
namespace {

namespace Rows = SettingsRows;
using Kind = kits::TyButtonKind;

// Turns a command that takes the page into a button handler without arguments. An empty command
// has to give an empty handler: wrapping it would make a function that looks callable but throws
// std::bad_function_call when the button is pressed.
std::function<void()> run(const std::function<void(QWidget*)>& command, QWidget* page) {
  if (!command) return {};
  return [command, page] { command(page); };
}

// The tick count is passed on as milliseconds, so this depends on Clock::TimePoint counting in
// them. Converting to local time decides the day shown: 23:30 UTC on 1 March is 2 March at UTC+2.
QString undoDate(const AppLocalizations& t, Clock::TimePoint time) {
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(time.time_since_epoch().count()).toLocalTime();
  return DateFormats::shared().formatSkeleton(local, "yMMMMd", t.localeName());
}

}  // namespace

// Rows created with an empty label or description get their text from show() or showCounts(), so
// both must run once before the page is complete.
DataSettingsSection::DataSettingsSection(DataSectionDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("settings-data"));
  const AppLocalizations t = AppLocalizations::of(parent ? static_cast<QObject*>(parent) : this);
  // Refers to the member, because the `deps` parameter has already been moved from at this point.
  const DataCommands& c = deps_.commands;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Rows::caption(t.backupIntro(), this));
  Rows::addGap(*layout, 16);
  layout->addWidget(Rows::heading(t.backupHeading(), this));
  Rows::addGap(*layout, 4);
  backupRow_ = Rows::row(t.backUpAction(), t.noBackupYet(),
                         Rows::button("settings-data-backup", t.backUpButton(), Kind::primary, run(c.backup, this), this),
                         this);
  layout->addWidget(backupRow_);
  layout->addWidget(Rows::divider(16, this));
  // Stays empty when there is no reminder dialog to open, so the button gets no handler, as with
  // run(). Otherwise the overview is loaded again once the dialog reports that it closed, since
  // the reminder may have been switched.
  std::function<void()> reminder;
  if (deps_.openReminder) {
    reminder = [this] {
      deps_.openReminder(this, scope_.bind([this] { reload(); }));
    };
  }
  reminderRow_ = Rows::row(t.backupReminder(), QString(),
                           Rows::button("settings-data-reminder", t.changeButton(), Kind::secondary, reminder, this), this);
  layout->addWidget(reminderRow_);
  layout->addWidget(Rows::divider(24, this));
  layout->addWidget(Rows::heading(t.restoreAndExportHeading(), this));
  Rows::addGap(*layout, 4);
  layout->addWidget(Rows::row(
      t.restoreBackupAction(), t.restoreHint(),
      Rows::button("settings-data-restore", t.restoreButton(), Kind::secondary, run(c.restore, this), this), this));
  // The divider and the undo row share one box so that they appear and disappear together; hiding
  // the row alone would leave two dividers in a row. The box stays hidden until an overview
  // reports an undo copy.
  undoBox_ = new QWidget(this);
  auto* undoLayout = new QVBoxLayout(undoBox_);
  undoLayout->setContentsMargins(0, 0, 0, 0);
  undoLayout->setSpacing(0);
  undoLayout->addWidget(Rows::divider(16, undoBox_));
  undoRow_ = Rows::row(t.undoLastRestoreAction(), QString(),
                       Rows::button("settings-data-undo", t.undoRestoreButton(), Kind::secondary,
                                    run(c.undoRestore, this), undoBox_),
                       undoBox_);
  undoLayout->addWidget(undoRow_);
  undoBox_->setVisible(false);
  layout->addWidget(undoBox_);
  layout->addWidget(Rows::divider(16, this));
  layout->addWidget(Rows::row(
      t.exportMarkdownCsv(), t.exportMarkdownCsvHint(),
      Rows::button("settings-data-export", t.exportEllipsis(), Kind::secondary, run(c.exportAll, this), this), this));
  layout->addWidget(Rows::divider(16, this));
  // showTrash and showArchive take no page, so they are passed to their buttons directly, without
  // run(). The labels are empty here because they contain the counts.
  trashRow_ = Rows::row(QString(), QString(),
                        Rows::button("settings-data-trash", t.showButton(), Kind::secondary, deps_.showTrash, this), this);
  layout->addWidget(trashRow_);
  layout->addWidget(Rows::divider(16, this));
  archiveRow_ = Rows::row(
      QString(), QString(),
      Rows::button("settings-data-archived", t.showButton(), Kind::secondary, deps_.showArchive, this), this);
  layout->addWidget(archiveRow_);
  layout->addWidget(Rows::divider(24, this));
  layout->addWidget(Rows::heading(t.thisComputerLabel(), this));
  Rows::addGap(*layout, 4);
  storage_ = static_cast<QLabel*>(Rows::body(QString(), this));
  storage_->setObjectName(QStringLiteral("settings-data-storage"));
  storage_->setWordWrap(false);
  layout->addWidget(Rows::row(t.storageUsed(), QString(), storage_, this));
  layout->addWidget(Rows::divider(16, this));
  layout->addWidget(Rows::row(
      t.dataFolderLabel(), t.dataFolderHint(),
      Rows::button("settings-data-folder", t.showButton(), Kind::secondary, run(c.openDataFolder, this), this), this));
  layout->addWidget(Rows::divider(16, this));
  layout->addWidget(Rows::row(
      t.eraseEverythingAction(), t.eraseAllHint(),
      Rows::button("settings-data-erase", t.eraseEverythingButton(), Kind::secondary, run(c.eraseAll, this), this),
      this));

  // The watchers are registered once all rows exist, because their callbacks write to those rows.
  if (deps_.watchCommands) commandsChanged_ = deps_.watchCommands(scope_.bind([this] { reload(); }));
  if (deps_.watchCounts) countsChanged_ = deps_.watchCounts(scope_.bind([this] { showCounts(); }));
  // This is the class's own show(), which hides QWidget::show(): it fills in the rows and does not
  // make the page visible. With no overview yet it sets the starting texts, which remain until the
  // load finishes.
  show();
  showCounts();
  reload();
}

// Ends the scope before any member is destroyed, so pending loads and bound callbacks do not meet
// a half-destroyed page.
DataSettingsSection::~DataSettingsSection() { scope_.end(); }

// Returns at once; the rows change when the load completes. Without a loader the page keeps its
// starting texts.
void DataSettingsSection::reload() {
  if (deps_.loadOverview) scope_.start(load(), kLogArea);
}

QCoro::Task<void> DataSettingsSection::load() {
  try {
    // If the load throws, the assignment never happens, so overview_ keeps its earlier value and
    // the handler can return without redrawing.
    overview_ = co_await scope_.await([&] { return deps_.loadOverview(); });
  } catch (const std::exception& error) {
    // The page keeps what it showed.
    DiagnosticLog::record(kLogArea, error);
    co_return;
  }
  show();
}

// Redraws everything that depends on overview_, and has to work while it is still empty. The age
// of the last backup is computed here, so it does not advance until the next call.
void DataSettingsSection::show() {
  const AppLocalizations t = AppLocalizations::of(this);
  const VellumoCoreLocalizations core = VellumoCoreLocalizations::of(this);
  const std::optional<Clock::TimePoint> last = overview_ ? overview_->lastBackupAt : std::nullopt;
  if (last && deps_.clock) {
    backupRow_->setDescription(t.lastBackupAt(RelativeTime::format(core, deps_.clock->now(), *last)));
  } else {
    backupRow_->setDescription(t.noBackupYet());
  }
  // There are three cases: blank while nothing has been loaded, then on or off. An unknown setting
  // is not shown as off.
  reminderRow_->setDescription(overview_ ? (overview_->reminderEnabled ? t.switchOn() : t.switchOff()) : QString());
  const std::optional<Clock::TimePoint> undo = overview_ ? overview_->newestUndoAt : std::nullopt;
  undoBox_->setVisible(undo.has_value());
  if (undo) undoRow_->setDescription(t.undoRestoreBodyShort(undoDate(t, *undo)));
  if (!overview_) {
    storage_->clear();
    return;
  }
  const std::string locale = core.localeName();
  const StorageSizes& sizes = overview_->sizes;
  // The total comes first, followed by its two parts: 3 MB of database and 5 MB of attachments are
  // shown as 8 MB, 3 MB and 5 MB.
  storage_->setText(t.storageUsedDetails(FileSizes::format(sizes.databaseBytes + sizes.attachmentsBytes, core, locale),
                                         FileSizes::format(sizes.databaseBytes, core, locale),
                                         FileSizes::format(sizes.attachmentsBytes, core, locale)));
}

// Kept apart from show() so that a change in the counts updates two labels without loading the
// overview. The pair holds trash first and archive second, and both count as 0 when no source is
// given.
void DataSettingsSection::showCounts() {
  const AppLocalizations t = AppLocalizations::of(this);
  const auto [trash, archived] = deps_.counts ? deps_.counts() : std::pair<std::int64_t, std::int64_t>{0, 0};
  trashRow_->setLabel(t.trashWithCount(int(trash)));
  archiveRow_->setLabel(t.archivedWithCount(int(archived)));
}

}  // namespace vellumo
