// SafetyCopyService: turns the newest safety copy of the database (made
// before an upgrade that then failed) into a plain backup archive, with the
// files of the attachments folder.
//
// The newest copy is the one with the latest 14-digit time stamp in its name
// (the same order that pruning keeps), never the one whose name sorts last:
// those can differ when copies of two old versions lie side by side. The copy
// must pass an integrity check; its own schema version goes into the
// manifest. Nothing of the live database is read.
#pragma once

#include <QCoroTask>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vellumo {

class Clock;

class SafetyCopyService {
 public:
  struct Collaborators {
    std::filesystem::path safetyFolder;
    std::filesystem::path attachmentsFolder;
    std::filesystem::path tmpFolder;
    const Clock* clock = nullptr;
    std::string appVersion;
  };

  explicit SafetyCopyService(Collaborators collaborators) : with_(std::move(collaborators)) {}

  // The path of the archive written in a new "safety-" work folder inside
  // the temporary folder. Fails with BackupException invalid when there is
  // no safety copy, damaged when the copy fails its check, or the
  // file-system error that stopped it; the work folder is removed then.
  QCoro::Task<std::filesystem::path> create();

  // The newest safety copy among the plain files directly inside `folder`
  // whose names begin with "vellumo-" and end with ".sqlite". Blocking.
  static std::optional<std::filesystem::path> newestCopy(const std::filesystem::path& folder);
  // The 14 digits after the last "-" of a copy's name, or none.
  static std::optional<std::string> stampOf(const std::filesystem::path& copy);

 private:
  Collaborators with_;
};

}  // namespace vellumo
