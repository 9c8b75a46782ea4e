// The restore's dialogs and its flow, offscreen over real files: what the
// preview says, the password prompt, and the flow's way through them —
// declined, cancelled, a wrong password asked again, and restored.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "backup/backup_crypto.h"
#include "backup/backup_opener.h"
#include "backup/restore_service.h"
#include "backup/restore_undo.h"
#include "backup/ui/restore_dialogs.h"
#include "backup/ui/restore_flow.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "l10n/app_localizations.h"
#include "l10n/locale.h"
#include "l10n/localization_scope.h"
#include "restore_test_tools.h"
#include "ui_services/action_host.h"
#include "store/swap/workspace_swap_steps.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;
using testing::sqliteValue;

// Runs the restore flow in a real window over files in a temporary folder and answers its dialogs
// as a user would. The flow works asynchronously, so a test starts it and then turns the event
// loop with settleUntil() until a dialog, a notice or a new revision shows how far it got. The
// fixture supplies the backup and swap steps as small coroutines. What happened is then read from
// the recorded notices, the uid in the live database and the tmp and safety folders.
void settleFlow() {
  for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

// Waits, with a generous limit, until `done` holds.
bool settleUntil(const std::function<bool()>& done) {
  // A round takes at least the 1 ms of qWait, so an idle wait gives up after some 3 seconds at the
  // earliest. `done` runs before each round and once more at the return, so it must have no side
  // effects, and a condition met in the last round still counts.
  for (int i = 0; i < 3000 && !done(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(1);
  }
  return done();
}

// Keeps the text and kind of each notice at the same index and drops its action, so an empty
// `texts` proves that nothing was told.
class RecordingSink final : public NoticeSink {
 public:
  int push(QObject*, const QString& text, NoticeKind kind, NoticeAction) override {
    texts.push_back(text);
    kinds.push_back(kind);
    return int(texts.size());
  }
  std::vector<QString> texts;
  std::vector<NoticeKind> kinds;
};

std::vector<QString> labelTexts(QWidget* dialog) {
  std::vector<QString> texts;
  for (auto* label : dialog->findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) texts.push_back(label->text());
  }
  return texts;
}

bool hasText(QWidget* dialog, const QString& text) {
  const auto texts = labelTexts(dialog);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The flow is built from the parts declared above it, so the order of the members matters: it is
// made after them and destroyed before them.
class RestoreFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the kit at this fixture's own clock and timers, which die with it; TearDown() must
    // therefore put nullptr back before the members go.
    kits::TyKitTime::install(&clock_, &timers_);
    window_.resize(1000, 800);
    LocalizationScope::install(&window_, Locale::parse("en"), std::nullopt, false);
    kits::AppTheme::provide(&window_, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    // One page each, with the uid telling the two apart: a live database that answers "new" was
    // replaced, one that answers "old" was not.
    testing::makeDatabase(support() / "vellumo.sqlite", testing::insertPage("old", "Old"));
    testing::makeDatabase(root_ / "source" / "vellumo.sqlite", testing::insertPage("new", "New"));
    archive_ = testing::writeArchive(root_ / "source" / "vellumo.sqlite", {}, root_ / "in" / "new.zip");
  }
  void TearDown() override {
    // The flow goes first, while the window and the manual timers still exist, and events already
    // posted run before the kit's time is taken away.
    flow_.reset();
    settleFlow();
    kits::TyKitTime::install(nullptr, nullptr);
  }

  fs::path support() const { return root_ / "support"; }
  kits::OverlayHost* host() { return kits::OverlayHost::of(&window_); }
  // Null without a route or when the route is no TyDialog. The current route changes as the flow
  // moves on, so tests ask again after a step instead of keeping the pointer.
  kits::TyDialog* dialog() { return dynamic_cast<kits::TyDialog*>(host()->currentRoute()); }
  bool dialogTitled(const QString& title) {
    return settleUntil([&] { return dialog() && hasText(dialog(), title); });
  }
  // Lists files, not folders: an empty restore-… folder gives an empty list, so a test that wants
  // the folder itself gone looks at tmp with fs::is_empty().
  std::vector<std::string> workFolders() { return testing::filesUnder(support() / "tmp"); }

  RestoreService::Collaborators collaborators() {
    RestoreService::Collaborators c;
    c.makeBackup = [this](fs::path folder, CancelToken&, std::function<void(double)>) -> QCoro::Task<fs::path> {
      co_return testing::writeArchive(support() / "vellumo.sqlite", {}, folder / "undo.zip");
    };
    c.swapIn = [this](fs::path prepared, std::int64_t, bool) -> QCoro::Task<bool> {
      auto replacing = WorkspaceSwapSteps::replaceFiles(support(), prepared, support(), true);
      co_await std::move(replacing);
      co_return true;
    };
    return c;
  }

  testing::ManualClock clock_;
  testing::ManualTimerSource timers_{clock_};
  QWidget window_;
  testing::TempFolder root_;
  AppFolders folders_{root_ / "support"};
  BackupOpener opener_{folders_};
  RestoreService service_{folders_, clock_, collaborators()};
  RestoreUndo undo_{service_, opener_};
  RecordingSink sink_;
  ActionHost notices_{sink_};
  std::unique_ptr<RestoreFlow> flow_ =
      std::make_unique<RestoreFlow>(RestoreFlow::Parts{opener_, service_, undo_, notices_, {}});
  fs::path archive_;
};

// What follows the plus sign is cut, so "0.2.0+2" reads 0.2.0. The platform is matched with its
// case: "macos" gives Mac, while "MacOS" falls to the phone text just like no platform at all.
TEST(RestorePreviewText, TheOriginNamesTheAppWithoutItsBuild) {
  QWidget context;
  LocalizationScope::install(&context, Locale::parse("en"), std::nullopt, false);
  const AppLocalizations texts = AppLocalizations::of(&context);
  const std::vector<std::pair<std::optional<std::string>, QString>> cases = {
      {"macos", "Vellumo for Mac 0.2.0"},       {"windows", "Vellumo for Windows 0.2.0"},
      {"linux", "Vellumo for Linux 0.2.0"},     {"android", "Vellumo for Android 0.2.0"},
      {"ios", "Vellumo for iPhone 0.2.0"},      {"MacOS", "Vellumo for phone 0.2.0"},
      {std::nullopt, "Vellumo for phone 0.2.0"},
  };
  for (const auto& [platform, expected] : cases) {
    BackupManifest manifest;
    manifest.appVersion = "0.2.0+2";
    manifest.appPlatform = platform;
    EXPECT_EQ(RestorePreviewDialog::originText(texts, manifest), expected) << platform.value_or("none");
  }
  BackupManifest plain;
  plain.appVersion = "1.4";
  // "1.4" has no plus sign and stays whole.
  EXPECT_EQ(RestorePreviewDialog::originText(texts, plain), "Vellumo for phone 1.4");
}

TEST_F(RestoreFlowTest, ThePreviewDescribesTheBackupAndItsFile) {
  PreparedBackup prepared;
  prepared.manifest.appVersion = "0.2.0+2";
  prepared.manifest.appPlatform = "macos";
  // One is singular, zero is put in words, and the 9 turns up in none of the texts checked here.
  prepared.manifest.counts = {1, 0, 2, 9, 0};
  prepared.fileSize = 6806;
  auto* preview = RestorePreviewDialog::make(prepared, &window_);
  EXPECT_TRUE(hasText(preview, "1 page"));
  EXPECT_TRUE(hasText(preview, "No collections"));
  EXPECT_TRUE(hasText(preview, "2 entries"));
  EXPECT_TRUE(hasText(preview, "No attachments"));
  // 6806 / 1024 = 6.646, shown with one decimal; counted in thousands it would read 6.8.
  EXPECT_TRUE(hasText(preview, "Size: 6.6 KB"));
  auto* origin = preview->findChild<QLabel*>("restore-preview-origin");
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(origin->text(), "From: Vellumo for Mac 0.2.0");
  delete preview;
}

TEST_F(RestoreFlowTest, DecliningThePreviewLeavesNoWorkFolderAndChangesNothing) {
  flow_->startRestore(&window_, archive_);
  ASSERT_TRUE(dialogTitled("Restore this backup?"));
  ASSERT_EQ(fs::directory_iterator(support() / "tmp")->path().filename().string().substr(0, 8), "restore-");
  EXPECT_EQ(workFolders(), std::vector<std::string>{});  // a plain archive needs no copy
  dialog()->finish(false);
  // The preparation is discarded: its work folder goes.
  EXPECT_TRUE(settleUntil([&] { return fs::is_empty(support() / "tmp"); }));
  EXPECT_EQ(sqliteValue(support() / "vellumo.sqlite", "SELECT uid FROM pages"), "old");
  EXPECT_TRUE(sink_.texts.empty());
}

TEST_F(RestoreFlowTest, AWrongPasswordIsAskedAgainThenTheBackupIsRestored) {
  const fs::path sealed = testing::sealArchive(archive_, root_ / "in" / "new.vellumo", "secret");

  flow_->startRestore(&window_, sealed);
  ASSERT_TRUE(dialogTitled("Password-protected backup"));
  auto* field = dialog()->findChild<kits::TyTextField*>("restore-password");
  ASSERT_NE(field, nullptr);
  // An empty field submits nothing.
  emit field->editor()->returnPressed();
  // Gives a submission time to take effect: had the empty password gone through, the flow could
  // have moved on from the prompt.
  settleFlow();
  ASSERT_NE(dialog(), nullptr);
  // Typed as a person types: the field has the keyboard when the dialog
  // shows, the first time and after a wrong password.
  const auto typeInto = [&](kits::TyTextField* into, const QString& text) {
    // Keys go to the application's focus widget, which is null until something has the focus, so
    // the wait comes first. A failed assertion leaves only this lambda, not the test.
    ASSERT_TRUE(settleUntil([&] { return into->editor()->hasFocus(); })) << text.toStdString();
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  };
  typeInto(field, "wrong");
  ASSERT_TRUE(settleUntil([&] { return dialog() && hasText(dialog(), "Wrong password."); }));
  // Looked up again in the dialog now on top, because the pointer from the first try may belong to
  // a dialog that has closed.
  field = dialog()->findChild<kits::TyTextField*>("restore-password");
  typeInto(field, "secret");
  ASSERT_TRUE(dialogTitled("Restore this backup?"));
  dialog()->finish(true);
  // A finished restore shows no notice here, so the revision's step to 1 is the sign to wait for
  // before the files are read.
  ASSERT_TRUE(settleUntil([&] { return flow_->revision() == 1; }));
  EXPECT_EQ(sqliteValue(support() / "vellumo.sqlite", "SELECT uid FROM pages"), "new");
  EXPECT_EQ(testing::filesUnder(support() / "tmp"), std::vector<std::string>{});
  EXPECT_EQ(testing::filesUnder(support() / "safety").size(), 1u);
  // A success is told by the rebuilt workspace, not here.
  EXPECT_TRUE(sink_.texts.empty());
}

TEST_F(RestoreFlowTest, AFileThatIsNoBackupEndsInAToast) {
  testing::writeBytes(root_ / "in" / "notes.zip", "not a zip at all");
  flow_->startRestore(&window_, root_ / "in" / "notes.zip");
  ASSERT_TRUE(settleUntil([&] { return !sink_.texts.empty(); }));
  EXPECT_EQ(sink_.texts.front(), "Couldn't restore. This file isn't a Vellumo backup.");
  EXPECT_EQ(sink_.kinds.front(), NoticeKind::error);
  EXPECT_EQ(testing::filesUnder(support() / "tmp"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vellumo
