// The export commands in a window, offscreen, over a real database: the
// workspace export placed where the user chose, cancelled from its
// progress dialog, refused while one runs and failing to be placed; and
// the page export. Notices are recorded.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

#include <fstream>

#include "backup/ui/progress_dialog_handle.h"
#include "export/export_services.h"
#include "export/ui/export_commands.h"
#include "export/ui/save_panel.h"
#include "export_fixtures.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/kit_test_window.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "ui_services/action_host.h"
#include "store/engine/app_database.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as an empty
// string, so compare with known content rather than with "".
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each notice becomes one string of kind and text. Tests compare the whole list, which also
// catches a notice shown twice or one too many.
class RecordingHost final : public ActionHost {
 public:
  void notify(QObject*, const QString& text, NoticeKind kind, NoticeAction) override {
    notices.push_back(toString(kind) + " " + text.toStdString());
  }
  std::vector<std::string> notices;
};

// Stands in for the save panel and answers at once with whatever the test has set. An unset answer
// means that the user chose no place.
class FixedChooser final : public SavePanel {
 public:
  QCoro::Task<std::optional<std::filesystem::path>> chooseSaveLocation(QWidget*, QString typeLabel, QStringList extensions,
                                                                       QString suggestedName) override {
    // The question is recorded before answering, so a declined panel counts as asked too.
    asked.push_back(typeLabel.toStdString() + " " + extensions.join(',').toStdString() + " " + suggestedName.toStdString());
    co_return answer;
  }
  std::optional<std::filesystem::path> answer;
  std::vector<std::string> asked;
};

class ExportCommandsTest : public kits::kit_test::KitWindowTest {
 protected:
  void SetUp() override {
    KitWindowTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function. Without this check the
    // database would be opened for a test that is not going to run.
    if (HasFatalFailure()) return;
    db = AppDatabase::openInBackground(temp / "vellumo.sqlite");
    awaitTask(db->run([](SqlSession& s) {
      // The colon in the title matters: it cannot stay in the file name, and the tests expect
      // "Plans 2026.md".
      s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES ('p', 'page', 'Plans: 2026', 'a0', 1, 1, 1, 'h')");
      s.execute("INSERT INTO blocks (uid, page_uid, sort_key, type, text, created_at, updated_at, hlc) "
                "VALUES ('b', 'p', 'a0', 'paragraph', '[{\"t\":\"Saved words\"}]', 1, 1, 'h')");
    }));
  }
  // The database is closed, and the closing awaited, before the members go. It may not have been
  // opened if SetUp stopped early, hence the check.
  void TearDown() override {
    kits::kit_test::settle();
    if (db) awaitTask(db->closeQuietly());
    KitWindowTest::TearDown();
  }

  ExportCommandDeps deps() {
    ExportCommandDeps d{workspace, pages, collections, host, chooser, clock, {}, {}, {}};
    // Answers the question about link style at once, so no dialog for it has to be driven by the
    // tests.
    d.chooseLinkStyle = [](QWidget*) -> QCoro::Task<std::optional<bool>> { co_return true; };
    return d;
  }
  // Iterating a folder that does not exist would throw, so a missing one counts as zero. The tests
  // use the count to check that an export has cleaned up after itself.
  int stagedFolders() const {
    const auto folder = temp / "tmp";
    return std::filesystem::exists(folder) ? static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {})) : 0;
  }

  // The order of the members matters: the places are built from temp, and the services from the
  // places. Destruction runs in reverse, so the folder outlives the database in it.
  testing::TempFolder temp;
  std::unique_ptr<AppDatabase> db;
  ExportPlaces places{temp / "vellumo.sqlite", temp / "tmp", temp / "attachments"};
  ExportService workspace{places, clock};
  MarkdownExportService pages{places, clock};
  CsvExportService collections{places};
  RecordingHost host;
  FixedChooser chooser;
};

TEST_F(ExportCommandsTest, PlacesTheWorkspaceZipWhereTheUserChose) {
  chooser.answer = temp / "chosen.zip";
  // The temporary stream closes at the end of the statement, so the old file is on disk before the
  // export has to replace it.
  std::ofstream(temp / "chosen.zip") << "old";
  ExportCommands commands(deps());
  EXPECT_TRUE(awaitTask(commands.exportWorkspace(&window)));
  EXPECT_EQ(chooser.asked, std::vector<std::string>{"ZIP zip Vellumo export 2026-01-15.zip"});
  EXPECT_EQ(host.notices,
            std::vector<std::string>{"NoticeKind.success Export ready. Open the folder in Obsidian or another Markdown app."});
  // An outside tool lists the archive, so the check does not rest on the exporter's own idea of a
  // zip.
  const testing::ToolRun test = testing::runTool("unzip", {"-l", QString::fromStdString((temp / "chosen.zip").string())}, "");
  EXPECT_EQ(test.exitCode, 0);
  EXPECT_NE(test.out.find("Vellumo/Plans 2026.md"), std::string::npos) << test.out;
  EXPECT_EQ(stagedFolders(), 0);
  EXPECT_FALSE(commands.isBusy());
}

TEST_F(ExportCommandsTest, CancellingFromTheProgressDialogLeavesNothingBehind) {
  chooser.answer = temp / "chosen.zip";
  std::ofstream(temp / "chosen.zip") << "old";
  ExportCommands commands(deps());
  bool finished = false;
  // Starts as true so that only the export's own answer can turn it false.
  bool placed = true;
  auto running = [&]() -> QCoro::Task<void> {
    placed = co_await commands.exportWorkspace(&window);
    finished = true;
  };
  // The coroutine runs up to its first wait right here and goes on as events are processed. The
  // lambda holds its captures and the task its state, so both must stay alive until it has
  // finished.
  auto task = running();
  // The cancel is pressed as soon as the progress dialog shows.
  kits::TyDialog* dialog = nullptr;
  // Events are pumped by hand because waiting for the export to end would miss the dialog. The
  // loop also stops if the export finishes first, and the assertion below then reports it.
  for (int i = 0; i < 2000 && !finished && !dialog; ++i) {
    QCoreApplication::processEvents();
    dialog = dynamic_cast<kits::TyDialog*>(kits::OverlayHost::of(&window)->currentRoute());
  }
  ASSERT_NE(dialog, nullptr);
  // A second export while this one runs does nothing.
  EXPECT_FALSE(awaitTask(commands.exportWorkspace(&window)));
  // Still one question: the refused export returned before it reached the save panel.
  EXPECT_EQ(chooser.asked.size(), 1u);
  const std::vector<kits::TyButton*> buttons = dialog->actionButtons();
  ASSERT_FALSE(buttons.empty());
  // Cancel is expected to be the last of the dialog's action buttons.
  QTest::mouseClick(buttons.back(), Qt::LeftButton);
  for (int i = 0; i < 20000 && !finished; ++i) QTest::qWait(1);
  ASSERT_TRUE(finished);
  EXPECT_FALSE(placed);
  EXPECT_EQ(host.notices, std::vector<std::string>{"NoticeKind.info Cancelled. Nothing changed."});
  // The file already at the chosen place must be untouched, which shows that the export does not
  // write there until it is complete.
  EXPECT_EQ(readFile(temp / "chosen.zip"), "old");
  EXPECT_EQ(stagedFolders(), 0);
}

TEST_F(ExportCommandsTest, AZipThatCannotBePlacedKeepsTheChosenPlaceAsItWas) {
  // A folder with something in it stands where the zip should go, so a file cannot take its place.
  std::filesystem::create_directories(temp / "taken.zip/inside");
  chooser.answer = temp / "taken.zip";
  ExportCommands commands(deps());
  EXPECT_FALSE(awaitTask(commands.exportWorkspace(&window)));
  EXPECT_EQ(host.notices, std::vector<std::string>{"NoticeKind.error Couldn't export. The chosen place can't be written. "
                                                   "Pick another folder and try again."});
  EXPECT_TRUE(std::filesystem::is_directory(temp / "taken.zip/inside"));
  EXPECT_EQ(stagedFolders(), 0);
}

TEST_F(ExportCommandsTest, StopsSilentlyWhenTheUserCancelsAStep) {
  // The lambda is called on the spot, to change one callback before the commands are built.
  ExportCommands declined([&] {
    ExportCommandDeps d = deps();
    d.confirmLock = [](QWidget*) -> QCoro::Task<bool> { co_return false; };
    return d;
  }());
  EXPECT_FALSE(awaitTask(declined.exportWorkspace(&window)));
  EXPECT_FALSE(awaitTask(declined.exportPage(&window, testing::page("p", "Plans: 2026"))));
  ExportCommands noPlace(deps());  // the save panel answers none
  EXPECT_FALSE(awaitTask(noPlace.exportWorkspace(&window)));
  // One question in all, from the last attempt: the two exports declined at confirmLock never got
  // as far as the save panel. A step the user cancels gives no notice either.
  EXPECT_TRUE(chooser.asked.size() == 1u && host.notices.empty());
}

TEST_F(ExportCommandsTest, ExportsOnePageToTheChosenFile) {
  chooser.answer = temp / "page.md";
  ExportCommands commands(deps());
  // The uid has to match the row inserted in SetUp, since the words expected in the file are the
  // ones stored in the database.
  const auto chosen = awaitTask(commands.exportPage(&window, testing::page("p", "Plans: 2026")));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chooser.asked, std::vector<std::string>{"Markdown md Plans 2026.md"});
  EXPECT_EQ(readFile(temp / "page.md"), "Saved words\n");
  EXPECT_EQ(host.notices, std::vector<std::string>{"NoticeKind.info Page exported"});
}

}  // namespace
}  // namespace vellumo

namespace vellumo {
namespace {

TEST(QtSavePanel, AnswersThePathTheUserAccepts) {
  const testing::TempFolder folder;
  QWidget window;
  window.show();
  QtSavePanel chooser;
  bool done = false;
  std::optional<std::filesystem::path> chosen;
  auto asking = [&]() -> QCoro::Task<void> {
    const QStringList extensions{QStringLiteral("zip")};
    auto ask = chooser.chooseSaveLocation(&window, QStringLiteral("ZIP"), extensions, QStringLiteral("Vellumo export.zip"));
    chosen = co_await std::move(ask);
    done = true;
  };
  auto task = asking();
  QFileDialog* panel = nullptr;
  // The panel opens from within the coroutine, so it is looked for among the window's children
  // while events run, with a limit that keeps a missing panel from hanging the test.
  for (int i = 0; i < 1000 && !panel; ++i) {
    QCoreApplication::processEvents();
    panel = window.findChild<QFileDialog*>();
  }
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->nameFilters(), QStringList{"ZIP (*.zip)"});
  // As typed into the panel's name field.
  panel->setDirectory(QString::fromStdString(folder.path().string()));
  // This is the object name Qt gives the field in its own file dialog; a native panel would not
  // have it.
  auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(QStringLiteral("out"));
  // QFileDialog declares accept() as protected, while QDialog has it public. The call through the
  // base still runs the file dialog's version, as the function is virtual.
  static_cast<QDialog*>(panel)->accept();
  for (int i = 0; i < 1000 && !done; ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(done);
  // Only "out" was typed, so the extension comes from the panel.
  EXPECT_EQ(chosen, folder.path() / "out.zip");
}

}  // namespace
}  // namespace vellumo
