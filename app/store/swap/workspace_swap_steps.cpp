#include "store/swap/workspace_swap_steps.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

#include "log/coded_error.h"
#include "log/diagnostic_log.h"
#include "platform/preference_store.h"
#include "store/engine/app_database.h"
#include "store/engine/interrupted_swap.h"
#include "platform/cross_thread_call.h"
#include "store/engine/new_id.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kArea = "swap";
constexpr const char* kAttachmentsFolder = "attachments";
constexpr const char* kThumbsFolder = "thumbs";
constexpr const char* kTmpFolder = "tmp";
constexpr const char* kOldAttachmentsPrefix = "old-attachments-";

// Undo steps of a replacement that is under way, run newest first when a
// later step fails. An undo that fails itself is logged and the older ones
// still run: putting back as much as possible beats stopping half-way.
class Rollback {
 public:
  void add(std::function<void()> undo) { steps_.push_back(std::move(undo)); }
  void run() noexcept {
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
      try {
        (*step)();
      } catch (...) {
        DiagnosticLog::record(kArea, std::current_exception());
      }
    }
    steps_.clear();
  }

 private:
  std::vector<std::function<void()>> steps_;
};

void clearFolderNow(const fs::path& folder, bool deleteFolder) noexcept {
  try {
    if (!fs::exists(fs::symlink_status(folder))) return;
    if (deleteFolder) {
      fs::remove_all(folder);
      return;
    }
    // remove_all on an entry removes a link itself, never what it points to.
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  } catch (...) {
    DiagnosticLog::record(kArea, std::current_exception());
  }
}

fs::path temporaryFolder(const fs::path& supportFolder) {
  const fs::path tmp = supportFolder / kTmpFolder;
  fs::create_directories(tmp);
  return tmp;
}

// Moves the old attachments aside and the new ones in; gives the folder the
// old ones went to (to delete once everything succeeded), if there were any.
std::optional<fs::path> swapAttachmentsIn(const fs::path& supportFolder, const fs::path& newAttachments,
                                          Rollback& rollback) {
  const fs::path live = supportFolder / kAttachmentsFolder;
  std::optional<fs::path> aside;
  if (fs::exists(fs::symlink_status(live))) {
    aside = temporaryFolder(supportFolder) / (kOldAttachmentsPrefix + newId());
    fs::rename(live, *aside);
    rollback.add([live, moved = *aside] { fs::rename(moved, live); });
  }
  if (fs::exists(newAttachments)) {
    fs::rename(newAttachments, live);
    rollback.add([live, newAttachments] { fs::rename(live, newAttachments); });
  } else {
    fs::create_directories(live);
    rollback.add([live] { fs::remove_all(live); });
  }
  return aside;
}

std::string writeDeviceId(const fs::path& deviceIdFolder) {
  std::string id;
  for (int i = 0; i < 4; ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(QRandomGenerator::system()->bounded(256)));
    id += digits;
  }
  fs::create_directories(deviceIdFolder);
  const fs::path file = WorkspaceSwapSteps::deviceIdFile(deviceIdFolder);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << id;
  out.flush();
  if (!out) throw FileSystemError("could not write " + file.string(), std::nullopt);
  return id;
}

void replaceFilesNow(const fs::path& supportFolder, const fs::path& preparedFolder, const fs::path& deviceIdFolder) {
  const fs::path live = supportFolder / AppDatabase::kFileName;
  const fs::path prepared = preparedFolder / AppDatabase::kFileName;
  if (!fs::exists(prepared)) throw FileSystemError("no database to restore in " + preparedFolder.string(), ENOENT);

  Rollback rollback;
  try {
    // Everything old goes into one folder first, the database with its side
    // files (a WAL file that met another main file would be replayed into
    // it) and the attachments; a program stopped in the middle of this gets
    // all of it back at its next start (InterruptedSwap).
    const std::string id = newId();
    const fs::path aside = temporaryFolder(supportFolder) / (std::string(InterruptedSwap::kAsidePrefix) + id);
    fs::create_directories(aside);
    rollback.add([aside] { fs::remove(aside); });
    // A workspace without attachments gets an empty folder aside, so the
    // attachments always come back with their database.
    const fs::path liveAttachments = supportFolder / kAttachmentsFolder;
    if (!fs::exists(fs::symlink_status(liveAttachments))) {
      fs::create_directories(liveAttachments);
      rollback.add([liveAttachments] { fs::remove_all(liveAttachments); });
    }
    for (std::string_view name : InterruptedSwap::kNames) {
      const fs::path from = supportFolder / name;
      if (!fs::exists(fs::symlink_status(from))) continue;
      fs::rename(from, aside / name);
      rollback.add([from, to = aside / name] { fs::rename(to, from); });
    }

    fs::rename(prepared, live);
    rollback.add([live, prepared] { fs::rename(live, prepared); });
    const fs::path newAttachments = preparedFolder / kAttachmentsFolder;
    if (fs::exists(newAttachments)) {
      fs::rename(newAttachments, liveAttachments);
      rollback.add([liveAttachments, newAttachments] { fs::rename(liveAttachments, newAttachments); });
    } else {
      fs::create_directories(liveAttachments);
      rollback.add([liveAttachments] { fs::remove_all(liveAttachments); });
    }
    clearFolderNow(supportFolder / kThumbsFolder, false);
    writeDeviceId(deviceIdFolder);

    // The new workspace is whole: from this rename on, nothing puts the old
    // files back.
    const fs::path replaced = aside.parent_path() / (std::string(InterruptedSwap::kReplacedPrefix) + id);
    fs::rename(aside, replaced);
    clearFolderNow(replaced, true);
  } catch (...) {
    rollback.run();
    throw;
  }
}

}  // namespace

QCoro::Task<void> WorkspaceSwapSteps::resetDesktopState(PreferenceStore* prefs,
                                                        std::function<QCoro::Task<void>()> closeEditors) {
  if (closeEditors) {
    try {
      auto closing = closeEditors();
      co_await std::move(closing);
    } catch (...) {
      DiagnosticLog::record(kArea, std::current_exception());
    }
  }
  if (!prefs) co_return;
  for (std::string_view key : kDesktopKeys) {
    try {
      auto removal = prefs->remove(std::string(key));
      co_await std::move(removal);
    } catch (...) {
      DiagnosticLog::record(kArea, std::current_exception());
    }
  }
}

QCoro::Task<void> WorkspaceSwapSteps::clearFolder(std::filesystem::path folder, bool deleteFolder) {
  auto job = [folder = std::move(folder), deleteFolder] { clearFolderNow(folder, deleteFolder); };
  auto task = runInBackground(std::move(job));
  co_await std::move(task);
}

QCoro::Task<void> WorkspaceSwapSteps::replaceFiles(std::filesystem::path supportFolder,
                                                   std::filesystem::path preparedFolder,
                                                   std::filesystem::path deviceIdFolder, bool closeConfirmed) {
  if (!closeConfirmed) {
    throw FileSystemError("the database was not closed; its files stay in place", std::nullopt);
  }
  auto job = [supportFolder = std::move(supportFolder), preparedFolder = std::move(preparedFolder),
              deviceIdFolder = std::move(deviceIdFolder)] {
    replaceFilesNow(supportFolder, preparedFolder, deviceIdFolder);
  };
  auto task = runInBackground(std::move(job));
  co_await std::move(task);
}

QCoro::Task<void> WorkspaceSwapSteps::replaceAttachments(std::filesystem::path supportFolder,
                                                         std::filesystem::path newAttachments) {
  auto job = [supportFolder = std::move(supportFolder), newAttachments = std::move(newAttachments)] {
    Rollback rollback;
    try {
      const auto aside = swapAttachmentsIn(supportFolder, newAttachments, rollback);
      if (aside) clearFolderNow(*aside, true);
    } catch (...) {
      rollback.run();
      throw;
    }
  };
  auto task = runInBackground(std::move(job));
  co_await std::move(task);
}

QCoro::Task<std::string> WorkspaceSwapSteps::renewDeviceId(std::filesystem::path deviceIdFolder) {
  auto job = [deviceIdFolder = std::move(deviceIdFolder)] { return writeDeviceId(deviceIdFolder); };
  auto task = runInBackground(std::move(job));
  co_return co_await std::move(task);
}

}  // namespace vellumo
