// The data tools commands over a real workspace, offscreen: the password
// dialog's rules, the backup command from the lock to its notice, its
// refusals and cancels, the erase dialog and the erase command.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backup/backup_archive.h"
#include "backup/backup_free_space.h"
#include "backup/backup_service.h"
#include "backup/data_tools_erase.h"
#include "backup/ui/backup_password_dialog.h"
#include "backup/ui/data_tools_controller.h"
#include "backup/ui/erase_all_dialog.h"
#include "backup/ui/progress_dialog_handle.h"
#include "backup/ui/qt_backup_save_panel.h"
#include "backup/ui/restore_dialogs.h"
#include "backup_workspace_fixture.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "l10n/localization_scope.h"
#include "platform/external_links.h"
#include "support/fake_preference_store.h"
#include "support/find_widget.h"
#include "support/temp_folder.h"
#include "support/manual_gate.h"

namespace vellumo::testing {
namespace {

// Keeps the text and kind of each notice in order, so a test compares whole pairs, and drops the
// parent and the action. The returned number is the count so far: 1 for the first notice, and 1
// again after a test clears the list.
class RecordingNotices final : public NoticeSink {
 public:
  int push(QObject*, const QString& text, NoticeKind kind, NoticeAction) override {
    shown.emplace_back(text.toStdString(), kind);
    return int(shown.size());
  }
  std::vector<std::pair<std::string, NoticeKind>> shown;
};

// Answers each confirmation with the scripted value at once. The reason is noted before the answer
// is given, so a refused or cancelled prompt still shows up in the list.
class ScriptedLock final : public DataToolsLock {
 public:
  QCoro::Task<LockConfirmation> confirmIfEnabled(QString reason) override {
    reasons.push_back(reason.toStdString());
    co_return answer;
  }
  std::shared_ptr<void> suppress() override {
    ++suppressions;
    // The handle must not be null for a caller that checks it. Its release is not recorded, just
    // the number of requests.
    return std::make_shared<int>(0);
  }
  LockConfirmation answer = LockConfirmation::done;
  std::vector<std::string> reasons;
  int suppressions = 0;
};

// Stands in for the user at the save panel: a path means that place was picked, an empty optional
// means the panel was cancelled.
class ScriptedSavePanel final : public BackupSavePanel {
 public:
  QCoro::Task<std::optional<std::filesystem::path>> pickSaveLocation(QWidget*, QString suggestedName) override {
    suggestions.push_back(suggestedName.toStdString());
    co_return chosen;
  }
  std::optional<std::filesystem::path> chosen;
  std::vector<std::string> suggestions;
};

// Runs the erase work directly and does not close the database around it, so a test that reaches
// the work must close its database first. With refuse set it throws before the work starts, which
// leaves the files as they were.
class ScriptedEraser final : public EraseAllData {
 public:
  QCoro::Task<void> eraseAll(std::function<QCoro::Task<void>()> work) override {
    ++calls;
    if (refuse) throw std::runtime_error("close failed");
    // The callable is taken by value, so whatever it captures lives in this coroutine's frame
    // until the awaited task ends.
    auto running = work();
    co_await std::move(running);
  }
  bool refuse = false;
  int calls = 0;
};

// Notes what was handed over and restores nothing. The optional is stored as given, so a command
// without a file can be told from one with a file.
class ScriptedRestoreCommands final : public BackupRestoreCommands {
 public:
  QCoro::Task<void> restore(QWidget*, std::optional<std::filesystem::path> file) override {
    files.push_back(file);
    co_return;
  }
  QCoro::Task<void> undoLastRestore(QWidget*) override {
    ++undos;
    co_return;
  }
  std::vector<std::optional<std::filesystem::path>> files;
  int undos = 0;
};

class RecordingUrls final : public ExternalLinks {
 public:
  bool open(const QUrl& url) override {
    // toLocalFile() gives an empty string for a URL that is not a local file, so a wrong scheme
    // would show up here as an empty entry.
    opened.push_back(url.toLocalFile().toStdString());
    return answer;
  }
  std::vector<std::string> opened;
  bool answer = true;
};

// Records how a trace ends. A span that is dropped without finish() keeps finished at false, which
// is how a test recognises an abandoned trace; child spans are not recorded.
class RecordingSpan final : public PerfSpan {
 public:
  std::shared_ptr<PerfSpan> child(PerfSegment) override { return NoopPerfSpan::instance(); }
  void finish(PerfOutcome how, const PerfAttributes& given) override {
    finished = true;
    outcome = how;
    attributes = given;
  }
  bool finished = false;
  PerfOutcome outcome = PerfOutcome::error;
  PerfAttributes attributes;
};

// Turns the event loop a fixed number of times without waiting, which suits events already queued
// on this thread and the ones they post in turn. A result that comes from a worker thread needs
// waitUntil() instead.
void settle() {
  for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

// Holds a backup's worker at its first question (the free space) while
// held, so that what the test does meanwhile lands before the backup ends.
class WorkerHold {
 public:
  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    // Notified after the mutex is free, so the woken worker does not run straight into a lock
    // still held here.
    released_.notify_all();
  }
  void pass() {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wakeups and a release that came before the worker arrived:
    // when nothing is held, the call returns at once.
    released_.wait(lock, [this] { return !held_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
};

// Puts a controller with scripted lock, panels, notices and eraser over a real database and backup
// service. A test starts a command with start(), acts on the dialogs as they appear, then waits
// for finished and looks at what the collaborators recorded.
class DataToolsControllerTest : public BackupWorkspaceTest {
 protected:
  void SetUp() override {
    // Has to come first: it creates the folders and opens the database that the collaborators
    // below refer to.
    BackupWorkspaceTest::SetUp();
    kits::TyKitTime::install(&clock, &timers);
    LocalizationScope::install(&window, Locale{"en"});
    window.resize(1000, 700);
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A file already lies at the default save place, so a test can tell a replaced backup from an
    // untouched one by its bytes.
    writeBytes(kept(), "the previous backup");
    savePanel->chosen = kept();
    DataToolsController::Collaborators with;
    with.backupService = [this] {
      return BackupService({database(), attachments(), tmp(), &clock,
                            [hold = workerHold](const std::filesystem::path& folder) {
                              hold->pass();
                              return systemFreeSpace(folder);
                            }});
    };
    with.safetyCopies = [this] {
      return SafetyCopyService({support() / "safety", attachments(), tmp(), &clock, BackupService::kAppVersion});
    };
    with.lock = lock;
    with.savePanel = savePanel;
    with.notices = notices;
    with.urls = urls;
    with.restore = restoreFlow;
    with.eraser = eraser;
    // Uses the same folder and preferences as the test, so the effects of an erase can be read
    // from the disk and from prefs.values.
    with.eraseWork = [this] { return std::make_shared<EraseAllWork>(support(), prefs, nullptr); };
    // Counts the call before it may wait. With holdFlush set, the coroutine is suspended at the
    // gate and the event loop stays free, unlike WorkerHold, which blocks a thread.
    with.flushEditors = [this]() -> QCoro::Task<void> {
      ++flushes;
      if (holdFlush) {
        auto waiting = flushGate.wait();
        co_await std::move(waiting);
      }
    };
    with.startTrace = [this](PerfTrace trace) -> std::shared_ptr<PerfSpan> {
      // The span is shared between the controller and the list, so its end can be read after the
      // command is over.
      auto span = std::make_shared<RecordingSpan>();
      traces.emplace_back(trace, span);
      return span;
    };
    with.recordBackup = [this](Clock::TimePoint at) -> QCoro::Task<void> {
      recorded.push_back(at);
      co_return;
    };
    with.supportFolder = support();
    with.tmpFolder = tmp();
    with.clock = &clock;
    with.platform = "linux";
    tools = DataToolsController::create(std::move(with));
  }
  void TearDown() override {
    // A test that failed halfway may have left a worker blocked in pass(). It is let go before
    // anything else, since the later steps take away what it works on.
    workerHold->release();
    settle();
    // The kit was given pointers to the fixture's clock and timers, so they are withdrawn while
    // both still exist.
    kits::TyKitTime::install(nullptr, nullptr);
    BackupWorkspaceTest::TearDown();
  }
  // The date in this name is fixed and need not match the clock. A backup lands here because the
  // scripted panel returns this path, not because the suggested name is the same.
  std::filesystem::path kept() const { return temp.path() / "Documents" / "Vellumo 2026-01-15.vellumo"; }

  // Runs the event loop until `done` holds (at most 60 s).
  void waitUntil(const std::function<bool()>& done) {
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 60000) {
      // This handles pending events for up to 20 ms and does not sleep when there are none, so the
      // loop polls the condition.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      // Closed dialogs go by deleteLater, which a nested processEvents()
      // does not carry out by itself.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A failed ASSERT returns from this helper alone: the test is marked as failed, but its caller
    // runs on.
    ASSERT_TRUE(done());
  }
  // Returns the first widget of the type found under the window, which keeps owning it. When the
  // same kind of dialog opens twice in a test, call dialogGone() in between, or the one being
  // closed may be found again.
  template <typename T>
  T* dialogShown() {
    T* found = nullptr;
    waitUntil([&] {
      found = findWidget<T>(&window);
      return found != nullptr;
    });
    return found;
  }
  // Waits until no dialog of type T is left (a closed one goes on a later
  // turn of the event loop).
  template <typename T>
  void dialogGone() {
    waitUntil([&] { return findWidget<T>(&window) == nullptr; });
  }
  // Starts `task`, whose end sets `finished`.
  template <typename T>
  void start(QCoro::Task<T> task) {
    finished = false;
    // The task and the flag are parameters rather than captures: captures would die with the
    // temporary lambda at the end of this statement, while parameters move into the coroutine's
    // frame. If the inner task throws, the flag stays false and the wait for it runs to its limit.
    running.emplace_back([](QCoro::Task<T> inner, bool& flag) -> QCoro::Task<void> {
      co_await std::move(inner);
      flag = true;
    }(std::move(task), finished));
  }

  ManualTimerSource timers{clock};
  QWidget window;
  std::shared_ptr<ScriptedLock> lock = std::make_shared<ScriptedLock>();
  std::shared_ptr<ScriptedSavePanel> savePanel = std::make_shared<ScriptedSavePanel>();
  std::shared_ptr<RecordingNotices> notices = std::make_shared<RecordingNotices>();
  std::shared_ptr<RecordingUrls> urls = std::make_shared<RecordingUrls>();
  std::shared_ptr<ScriptedRestoreCommands> restoreFlow = std::make_shared<ScriptedRestoreCommands>();
  std::shared_ptr<ScriptedEraser> eraser = std::make_shared<ScriptedEraser>();
  FakePreferenceStore prefs;
  std::shared_ptr<WorkerHold> workerHold = std::make_shared<WorkerHold>();
  int flushes = 0;
  bool holdFlush = false;
  ManualGate<bool> flushGate;
  std::vector<Clock::TimePoint> recorded;
  std::vector<std::pair<PerfTrace, std::shared_ptr<RecordingSpan>>> traces;
  std::shared_ptr<DataToolsController> tools;
  bool finished = false;
  // Declared last and so destroyed first, while the flag and the controller that the tasks refer
  // to still exist.
  std::vector<QCoro::Task<void>> running;
};

// Drives the dialog without a controller. The length is checked before the match, and both errors
// appear at the confirmation field.
TEST_F(DataToolsControllerTest, PasswordDialogAsksForEightCharactersTypedTwice) {
  auto* dialog = new BackupPasswordDialog(&window);
  kits::TyDialog::open(&window, dialog);
  settle();
  EXPECT_FALSE(dialog->passwordField()->isVisible());
  dialog->choosePassword(true);
  settle();
  EXPECT_TRUE(dialog->passwordField()->isVisible());
  EXPECT_TRUE(dialog->withPasswordChoice()->isSelected());

  struct Case {
    QString password, confirmation;
    const char* error;
  };
  // "seven77" has 7 characters, one too few, although both entries agree. The emoji case shows
  // that characters are counted, not UTF-16 units, which would pass as 8. "eight888" and
  // "eight889" are long enough, so the mismatch is what gets reported.
  for (const Case& c : {Case{"seven77", "seven77", "Use at least 8 characters."},
                        // Four characters outside the basic plane: eight UTF-16 units.
                        Case{QString::fromUtf8("😀😀😀😀"), QString::fromUtf8("😀😀😀😀"), "Use at least 8 characters."},
                        Case{"eight888", "eight889", "The passwords don't match."}}) {
    dialog->passwordField()->setText(c.password);
    dialog->confirmationField()->setText(c.confirmation);
    dialog->confirm();
    EXPECT_EQ(dialog->confirmationField()->errorText().toStdString(), c.error);
    EXPECT_FALSE(dialog->choice()->has_value());
    // Typing clears the error.
    dialog->passwordField()->setText(c.password + "x");
    EXPECT_TRUE(dialog->confirmationField()->errorText().isEmpty());
  }
  dialog->passwordField()->setText("eight888");
  dialog->confirmationField()->setText("eight888");
  // The handle is taken before confirm() closes the dialog, and the result is read through it
  // afterwards. The outer optional stays empty until the dialog is confirmed; the inner one is
  // empty for a backup without a password.
  const auto choice = dialog->choice();
  dialog->confirm();
  ASSERT_TRUE(choice->has_value());
  ASSERT_TRUE((*choice)->password.has_value());
  EXPECT_EQ((*choice)->password->utf8(), "eight888");
}

// Follows one plain backup from start to end and checks what each collaborator saw, what lies on
// the disk and what the user is told.
TEST_F(DataToolsControllerTest, BackupCommandSavesOverThePreviousFileAndTellsIt) {
  writeWorkspace();
  start(tools->backup(&window));
  auto* passwordDialog = dialogShown<BackupPasswordDialog>();
  EXPECT_FALSE(tools->current().busy);  // dialogs ask before the work
  passwordDialog->confirm();            // no password
  waitUntil([&] { return finished; });

  EXPECT_EQ(lock->reasons, std::vector<std::string>{"To back up"});
  // The expected date comes from the manual clock in local time, so it is the day in the
  // computer's time zone, not the UTC day.
  EXPECT_EQ(savePanel->suggestions, std::vector<std::string>{"Vellumo " + QDateTime::fromMSecsSinceEpoch(clock.nowMs())
                                                                               .date()
                                                                               .toString("yyyy-MM-dd")
                                                                               .toStdString() +
                                                             ".vellumo"});
  EXPECT_EQ(lock->suppressions, 1);
  EXPECT_EQ(flushes, 1);
  // A plain zip under the chosen name, in place of the previous file.
  EXPECT_EQ(runTool("unzip", {"-tq", pathArg(kept())}).exitCode, 0);
  // The workspace has four rows in the pages table, but the collection "c1" and its entry "e1" are
  // not counted as pages, which leaves p1 and p2.
  EXPECT_EQ(BackupArchive::readManifest(kept()).counts.pages, 2);
  // The previous file was replaced and no partial or temporary file stayed beside it.
  EXPECT_EQ(filesUnder(kept().parent_path()), std::vector<std::string>{kept().filename().string()});
  EXPECT_TRUE(std::filesystem::is_empty(tmp()));
  EXPECT_EQ(recorded.size(), 1u);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].first, PerfTrace::backupCreate);
  EXPECT_TRUE(traces[0].second->finished);
  // The two pictures hold 3005 and 5006 bytes, so with the small database the archive stays far
  // below the 10 MB limit of its bucket.
  EXPECT_EQ(traces[0].second->attributes,
            (PerfAttributes{{PerfAttribute::encrypted, YesNo::no}, {PerfAttribute::sizeBucket, SizeBucket::upTo10Mb}}));
  ASSERT_EQ(notices->shown.size(), 1u);
  EXPECT_EQ(notices->shown[0], std::make_pair(std::string("Backup ready. Keep a copy off this computer."),
                                              NoticeKind::success));
  // The command is no longer busy and has raised the revision from 0 to 1.
  EXPECT_EQ(tools->current(), (DataToolsState{false, 1}));
}

// Stops the command at each question in turn: the lock, the password dialog, the save panel. A
// cancel gives no notice, while a lock that cannot confirm gives an error. The state stays at its
// default, so none of these ends raises the revision.
TEST_F(DataToolsControllerTest, CancellingBeforeTheProgressEndsSilently) {
  struct Case {
    const char* what;
    LockConfirmation lockAnswer;
    bool closePasswordDialog;
    bool choosePlace;
    std::vector<std::pair<std::string, NoticeKind>> notices;
  };
  const std::string noSecurity =
      "This computer has no password or biometrics to authenticate with. Set one up in the system settings and try "
      "again.";
  for (const Case& c :
       {Case{"lock cancelled", LockConfirmation::cancelled, false, true, {}},
        Case{"lock without authentication", LockConfirmation::deviceNotSecured, false, true, {{noSecurity, NoticeKind::error}}},
        Case{"lock failed", LockConfirmation::failed, false, true, {{"Something went wrong.", NoticeKind::error}}},
        Case{"password dialog cancelled", LockConfirmation::done, true, true, {}},
        Case{"save panel cancelled", LockConfirmation::done, false, false, {}}}) {
    SCOPED_TRACE(c.what);
    lock->answer = c.lockAnswer;
    savePanel->chosen = c.choosePlace ? std::optional(kept()) : std::nullopt;
    notices->shown.clear();
    start(tools->backup(&window));
    // The password dialog comes after the lock. Waiting for it after a refused lock would run to
    // the time limit.
    if (c.lockAnswer == LockConfirmation::done) {
      auto* dialog = dialogShown<BackupPasswordDialog>();
      // An empty QVariant is what a dismissed dialog hands back, so this is the cancel.
      if (c.closePasswordDialog) dialog->finish(QVariant());
      else dialog->confirm();
    }
    waitUntil([&] { return finished; });
    // The closed dialog must be gone before the next case, which would otherwise pick it up as its
    // own.
    dialogGone<BackupPasswordDialog>();
    EXPECT_EQ(notices->shown, c.notices);
    EXPECT_EQ(tools->current(), DataToolsState{});
    EXPECT_EQ(readBytes(kept()), "the previous backup");
  }
}

TEST_F(DataToolsControllerTest, CancelFromTheProgressDialogKeepsThePreviousFile) {
  writeWorkspace();
  // Held before the command starts, so the worker cannot finish before the cancel is clicked. The
  // click must come before the release for the same reason.
  workerHold->hold();
  start(tools->backup(&window));
  dialogShown<BackupPasswordDialog>()->confirm();
  auto* progress = dialogShown<kits::TyProgressDialog>();
  QTest::mouseClick(progress->actionButtons().at(0), Qt::LeftButton);
  workerHold->release();
  waitUntil([&] { return finished; });
  EXPECT_EQ(readBytes(kept()), "the previous backup");
  EXPECT_TRUE(std::filesystem::is_empty(tmp()));
  ASSERT_EQ(traces.size(), 1u);
  // A cancelled backup leaves its trace open instead of ending it with an outcome.
  EXPECT_FALSE(traces[0].second->finished);
  ASSERT_EQ(notices->shown.size(), 1u);
  EXPECT_EQ(notices->shown[0], std::make_pair(std::string("Cancelled. Nothing changed."), NoticeKind::info));
  // The revision rises here although nothing was saved, because the work had begun; a cancel
  // during the earlier questions leaves it at 0.
  EXPECT_EQ(tools->current(), (DataToolsState{false, 1}));
}

// The panel returns a path whose folder does not exist, so the failure comes when the finished
// archive is to be put in place. No time is recorded, so a failed backup does not pass for the
// last one.
TEST_F(DataToolsControllerTest, BackupThatCannotBeSavedThereSaysSo) {
  writeWorkspace();
  savePanel->chosen = temp.path() / "missing-folder" / "backup.vellumo";
  start(tools->backup(&window));
  dialogShown<BackupPasswordDialog>()->confirm();
  waitUntil([&] { return finished; });
  ASSERT_EQ(notices->shown.size(), 1u);
  // The comparison is exact down to the apostrophes: the first sentence has a straight one, the
  // second a typographic one.
  EXPECT_EQ(notices->shown[0].first, "Couldn't back up. Couldn’t save the file there. Choose another folder.");
  EXPECT_TRUE(std::filesystem::is_empty(tmp()));
  EXPECT_TRUE(recorded.empty());
}

// The word counts in either case and with spaces around it, as " erase " shows. It must be the
// whole word: "ERAS" is too short and "ERASED" too long.
TEST_F(DataToolsControllerTest, EraseButtonWaitsForTheWord) {
  auto* dialog = new EraseAllDialog(&window);
  kits::TyDialog::open(&window, dialog);
  settle();
  EXPECT_EQ(dialog->wordField()->editor()->placeholderText(), "Type ERASE to confirm");
  for (const auto& [typed, enabled] : std::vector<std::pair<QString, bool>>{
           {"", false}, {"ERAS", false}, {" erase ", true}, {"ERASE", true}, {"ERASED", false}}) {
    dialog->wordField()->setText(typed);
    EXPECT_EQ(dialog->eraseButton()->isEnabled(), enabled) << typed.toStdString();
    // It also looks so: the kit's disabled colours, not the primary ones.
    const kits::TyButtonColors look = dialog->eraseButton()->colors();
    const kits::FwTheme& theme = kits::FwTheme::of(dialog);
    EXPECT_EQ(look.background == theme.accent, enabled) << typed.toStdString();
    EXPECT_EQ(look.background == theme.buttonDisabledBackground, !enabled) << typed.toStdString();
  }
}

// Takes the detour through a backup inside one erase command: erase dialog, backup, erase dialog
// again, then the work itself.
TEST_F(DataToolsControllerTest, EraseAfterBackingUpFirstRunsTheSwapWithTheWork) {
  writeWorkspace();
  prefs.values["theme_mode"] = "ThemeMode.dark";
  prefs.values["recent_searches"] = "[]";
  start(tools->eraseAll(&window));
  QTest::mouseClick(dialogShown<EraseAllDialog>()->backupFirstButton(), Qt::LeftButton);
  // Waits for the first erase dialog to go, so that the later search finds the second one.
  dialogGone<EraseAllDialog>();
  // The backup runs and ends; the erase dialog comes back.
  dialogShown<BackupPasswordDialog>()->confirm();
  // The finished flag belongs to the whole erase command and is still false here, so the end of
  // the inner backup is read from the revision.
  waitUntil([&] { return tools->current().revision == 1; });
  auto* again = dialogShown<EraseAllDialog>();
  EXPECT_EQ(runTool("unzip", {"-tq", pathArg(kept())}).exitCode, 0);
  again->wordField()->setText("erase");
  awaitTask(db->closeQuietly());  // what the swap does first
  // With the pointer empty, TearDown() does not try to close the database a second time.
  db.reset();
  QTest::mouseClick(again->eraseButton(), Qt::LeftButton);
  waitUntil([&] { return finished; });
  EXPECT_EQ(eraser->calls, 1);
  EXPECT_FALSE(std::filesystem::exists(database()));
  EXPECT_TRUE(std::filesystem::is_empty(attachments()));
  // The theme belongs to the computer and stays, while the recent searches go with the workspace.
  EXPECT_EQ(prefs.values, (std::map<std::string, std::string>{{"theme_mode", "ThemeMode.dark"}}));
  // The backup raised the revision to 1 and the erase to 2.
  EXPECT_EQ(tools->current(), (DataToolsState{false, 2}));
}

// The eraser throws before it runs the work, so the database file is still there. The command
// catches the failure, logs it under "erase", tells the user and still raises the revision.
TEST_F(DataToolsControllerTest, FailedEraseTellsWhereToUndo) {
  eraser->refuse = true;
  start(tools->eraseAll(&window));
  auto* dialog = dialogShown<EraseAllDialog>();
  dialog->wordField()->setText("ERASE");
  QTest::mouseClick(dialog->eraseButton(), Qt::LeftButton);
  waitUntil([&] { return finished; });
  ASSERT_EQ(notices->shown.size(), 1u);
  EXPECT_EQ(notices->shown[0], std::make_pair(std::string("Something went wrong. Use Undo last restore in Backup and data."),
                                              NoticeKind::error));
  EXPECT_TRUE(std::filesystem::exists(database()));
  EXPECT_FALSE(log->codes("erase").empty());
  EXPECT_EQ(tools->current(), (DataToolsState{false, 1}));
}

TEST_F(DataToolsControllerTest, RestoreCommandsHandTheFileToTheRestoreFlow) {
  // This path need not exist: the controller passes it on without opening it. The second call has
  // no file and must arrive as an empty optional, not as an empty path.
  awaitTask(tools->restore(&window, std::filesystem::path("/x/opened.vellumo")));
  awaitTask(tools->restore(&window));
  awaitTask(tools->undoRestore(&window));
  EXPECT_EQ(restoreFlow->files, (std::vector<std::optional<std::filesystem::path>>{"/x/opened.vellumo", std::nullopt}));
  EXPECT_EQ(restoreFlow->undos, 1);
  EXPECT_EQ(tools->current(), (DataToolsState{false, 3}));
}

TEST_F(DataToolsControllerTest, NothingStartsWhileABackupRuns) {
  writeWorkspace();
  // Set before the start, because the flush is reached soon after the password dialog is
  // confirmed.
  holdFlush = true;  // the backup stays at its first step until the gate opens
  start(tools->backup(&window));
  dialogShown<BackupPasswordDialog>()->confirm();
  waitUntil([&] { return flushGate.waiting() == 1; });
  EXPECT_TRUE(tools->current().busy);
  // Each of these calls has to return at once while the gate is closed. A command that queued
  // behind the backup would never end here, since the gate opens further down.
  awaitTask(tools->restore(&window));
  awaitTask(tools->undoRestore(&window));
  awaitTask(tools->eraseAll(&window));
  EXPECT_FALSE(awaitTask(tools->backup(&window)));
  EXPECT_TRUE(restoreFlow->files.empty());
  EXPECT_EQ(restoreFlow->undos, 0);
  EXPECT_EQ(findWidget<EraseAllDialog>(&window), nullptr);
  flushGate.open(true);
  waitUntil([&] { return finished; });
  // Checked after the backup has ended, so it also shows that the refused erase was not kept for
  // later.
  EXPECT_EQ(eraser->calls, 0);
}

TEST_F(DataToolsControllerTest, SafetyCopyExportAsksTheLockThenSavesAPlainArchive) {
  writeWorkspace();
  std::filesystem::create_directories(support() / "safety");
  // VACUUM INTO writes a complete copy of the open database, including what is still in its
  // write-ahead log. SQLite does not create the folder, so it has to exist by now.
  sql("VACUUM INTO ?", {(support() / "safety" / "vellumo-3-4-20260101090000.sqlite").string()});
  lock->answer = LockConfirmation::cancelled;
  awaitTask(tools->exportSafetyCopy(&window));
  EXPECT_EQ(readBytes(kept()), "the previous backup");
  // The lock is asked before the save panel, so a cancelled lock never gets as far as a suggested
  // name.
  EXPECT_TRUE(savePanel->suggestions.empty());

  lock->answer = LockConfirmation::done;
  awaitTask(tools->exportSafetyCopy(&window));
  EXPECT_EQ(lock->reasons, (std::vector<std::string>{"To export", "To export"}));
  EXPECT_EQ(runTool("unzip", {"-tq", pathArg(kept())}).exitCode, 0);
  EXPECT_EQ(BackupArchive::readManifest(kept()).schemaVersion, 4);  // the file's own version
  EXPECT_TRUE(std::filesystem::is_empty(tmp()));
  ASSERT_EQ(notices->shown.size(), 1u);
  EXPECT_EQ(notices->shown[0].first, "Backup ready. Keep a copy off this computer.");
  // An export changes nothing in the workspace, so the revision stays at 0, unlike after a backup.
  EXPECT_EQ(tools->current(), DataToolsState{});
}

// There is no safety folder at all here. The failure must come before the chosen file is touched,
// so the earlier backup keeps its bytes.
TEST_F(DataToolsControllerTest, SafetyCopyExportWithoutACopySaysSoAndKeepsThePlace) {
  awaitTask(tools->exportSafetyCopy(&window));
  EXPECT_EQ(readBytes(kept()), "the previous backup");
  ASSERT_EQ(notices->shown.size(), 1u);
  EXPECT_EQ(notices->shown[0], std::make_pair(std::string("Couldn't put the copy together. Try again."), NoticeKind::error));
  EXPECT_FALSE(log->codes("safety_copy").empty());
  EXPECT_TRUE(std::filesystem::is_empty(tmp()));
}

// A folder that opens gives no notice, and one that the system refuses gives an error. The path is
// compared as a local file path, not as a URL.
TEST_F(DataToolsControllerTest, DataFolderOpensInTheFileManagerOrSaysItCannot) {
  awaitTask(tools->openDataFolder(&window));
  EXPECT_EQ(urls->opened, std::vector<std::string>{support().string()});
  EXPECT_TRUE(notices->shown.empty());
  urls->answer = false;
  awaitTask(tools->openDataFolder(&window));
  ASSERT_EQ(notices->shown.size(), 1u);
  EXPECT_EQ(notices->shown[0], std::make_pair(std::string("Couldn’t open the folder."), NoticeKind::error));
}

}  // namespace
}  // namespace vellumo::testing

namespace vellumo::testing {
namespace {

// The system's save panel itself: its type filter and suggestion, its answer,
// and an end without one when its window goes while it is open.
TEST(QtBackupSavePanelTest, GivesTheChosenPathOrNoneWhenItsWindowGoes) {
  auto* window = new QWidget;
  window->show();
  QtBackupSavePanel panel;
  bool ended = false;
  std::optional<std::filesystem::path> chosen;
  // A lambda without captures: everything the coroutine uses after it is suspended comes in as a
  // parameter, and the referenced locals outlive it.
  auto waiting = [](QtBackupSavePanel& shown, QWidget* context, bool& flag,
                    std::optional<std::filesystem::path>& into) -> QCoro::Task<void> {
    auto picking = shown.pickSaveLocation(context, "Vellumo 2026-01-15.vellumo");
    into = co_await std::move(picking);
    flag = true;
  }(panel, window, ended, chosen);
  // The coroutine runs at once up to its first wait, so the dialog is already a child of the
  // window here.
  auto* dialog = window->findChild<QFileDialog*>("backup-save-panel");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->nameFilters(), QStringList{"Vellumo (*.vellumo *.zip)"});
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  // Takes the dialog, its child, with it. The waiting coroutine must still be resumed, with no
  // path, instead of hanging.
  delete window;
  QElapsedTimer limit;
  limit.start();
  while (!ended && limit.elapsed() < 20000) QCoreApplication::processEvents();
  EXPECT_TRUE(ended);
  EXPECT_EQ(chosen, std::nullopt);
}

}  // namespace
}  // namespace vellumo::testing

namespace vellumo::testing {
namespace {

// Writes through the references after it resumes, so the caller's variables must live until ended
// is true.
QCoro::Task<void> pickInto(QWidget* context, bool& ended, std::optional<std::filesystem::path>& into) {
  auto picking = BackupFilePicker::pick(context);
  into = co_await std::move(picking);
  ended = true;
}

// The open panel for a backup: the file chosen, and an end without one when
// its window goes while it is open.
TEST(BackupFilePickerTest, GivesTheChosenFileOrNoneWhenItsWindowGoes) {
  TempFolder folder;
  const std::filesystem::path backup = folder / "Vellumo 2026-01-15.vellumo";
  // The temporary stream closes at the end of the statement, so the file is complete. It has to
  // exist, because the dialog accepts existing files.
  std::ofstream(backup, std::ios::binary) << "zip";
  for (const bool windowGoes : {false, true}) {
    SCOPED_TRACE(windowGoes ? "window goes" : "file chosen");
    auto* window = new QWidget;
    window->show();
    bool ended = false;
    std::optional<std::filesystem::path> chosen;
    auto waiting = pickInto(window, ended, chosen);
    auto* dialog = window->findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(), QStringList{BackupFilePicker::filter()});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    if (windowGoes) {
      delete window;
      // Makes the delete at the end of the loop do nothing in this case.
      window = nullptr;
    } else {
      dialog->setDirectory(QString::fromStdString(folder.path().string()));
      dialog->selectFile(QString::fromStdString(backup.string()));
      // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
      // file dialog's own version still runs.
      static_cast<QDialog*>(dialog)->accept();
    }
    QElapsedTimer limit;
    limit.start();
    while (!ended && limit.elapsed() < 20000) QCoreApplication::processEvents();
    EXPECT_TRUE(ended);
    if (windowGoes) {
      EXPECT_EQ(chosen, std::nullopt);
    } else {
      ASSERT_TRUE(chosen);
      // The dialog may spell the path differently, for example when the temporary folder is
      // reached through a symbolic link, so both sides are resolved first.
      EXPECT_EQ(std::filesystem::canonical(*chosen), std::filesystem::canonical(backup));
    }
    delete window;
  }
}

}  // namespace
}  // namespace vellumo::testing
