// A program that restores one backup into a workspace folder and ends, for
// the test that kills it at random moments: restore_kill_helper <support
// folder> <archive>. Exit code 0 once the files were replaced.
#include <QCoreApplication>

#include <filesystem>
#include <iostream>

#include "backup/backup_exception.h"
#include "backup/backup_opener.h"
#include "backup/cancel_token.h"
#include "backup/restore_service.h"
#include "platform/clock.h"
#include "restore_test_tools.h"
#include "store/swap/workspace_swap_steps.h"

namespace fs = std::filesystem;
using namespace vellumo;

// Puts BackupOpener and RestoreService to work on a real support folder, with an undo copy of
// database and attachments and a file swap as the service's two collaborators. It handles no
// signals, so a kill stops it at whatever step it has reached. Exit code 2 means wrong arguments,
// 1 a failed restore.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  const fs::path support = argv[1];
  const fs::path archive = argv[2];
  AppFolders folders(support);
  RestoreService::Collaborators parts;
  parts.makeBackup = [support](fs::path folder, CancelToken&, std::function<void(double)>) -> QCoro::Task<fs::path> {
    // The database is archived from a copy, which is gone again before the path of the archive is
    // returned.
    const fs::path copy = folder / "copy.sqlite";
    fs::copy_file(support / "vellumo.sqlite", copy);
    const fs::path made =
        vellumo::testing::writeArchive(copy, vellumo::testing::readAttachments(support / "attachments"), folder / "undo.zip");
    fs::remove(copy);
    co_return made;
  };
  parts.swapIn = [support](fs::path prepared, std::int64_t, bool) -> QCoro::Task<bool> {
    auto replacing = WorkspaceSwapSteps::replaceFiles(support, prepared, support, true);
    co_await std::move(replacing);
    co_return true;
  };
  RestoreService service(folders, SystemClock::instance(), parts);
  BackupOpener opener(folders);
  try {
    // A coroutine lambda reads its captures from the closure itself, so `run` is a named variable
    // that outlives the task awaitTask() waits for.
    auto run = [&]() -> QCoro::Task<void> {
      auto opening = opener.open(archive);
      PreparedBackup prepared = co_await std::move(opening);
      CancelToken cancel;
      auto restoring = service.restore(prepared, cancel, {});
      co_await std::move(restoring);
    };
    vellumo::testing::awaitTask(run());
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
