#include "log/app_folders.h"

#include <QStandardPaths>

#include "log/coded_error.h"

namespace vellumo {

AppFolders::AppFolders(std::filesystem::path supportFolder) : support_(std::move(supportFolder)) {}

std::filesystem::path AppFolders::supportFolder() {
  std::lock_guard lock(mutex_);
  if (support_.empty()) {
    // The generic location is independent of the executable's name, so the
    // host, tools and tests that ask for the default all agree.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    support_ = std::filesystem::path(base.toStdString()) / "Vellumo";
  }
  return support_;
}

std::filesystem::path AppFolders::subfolder(std::string_view name) {
  auto folder = supportFolder() / std::filesystem::path(name);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw FileSystemError("cannot create " + folder.string(), error.value());
  return folder;
}

}  // namespace vellumo
