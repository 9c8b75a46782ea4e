// AppFolders: the application support folder and its named subfolders.
//
// One instance is shared process-wide (a lazy singleton of the container).
// Thread-safe: the database worker and the log writer ask it too.
#pragma once

#include <filesystem>
#include <mutex>
#include <string_view>

namespace vellumo {

class AppFolders {
 public:
  // With an empty `supportFolder` the platform's application support folder
  // is asked for on first use and cached ("~/.local/share/Vellumo" on Linux,
  // "~/Library/Application Support/Vellumo" on macOS). A given folder (a test's,
  // or one chosen on the command line) is used as it is.
  explicit AppFolders(std::filesystem::path supportFolder = {});

  std::filesystem::path supportFolder();
  // The folder `name` inside the support folder, created with its missing
  // parents. Throws FileSystemError when it cannot be created.
  std::filesystem::path subfolder(std::string_view name);
  std::filesystem::path logs() { return subfolder("logs"); }

 private:
  std::mutex mutex_;
  std::filesystem::path support_;
};

}  // namespace vellumo
