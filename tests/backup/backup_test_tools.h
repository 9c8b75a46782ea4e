// What the backup tests share: files written and read whole, the outside
// tools that check the program's output (unzip, zipinfo, jq, Python).
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vellumo::testing {

struct ToolRun {
  int exitCode = -1;
  std::string out;  // standard output and error together
};

inline ToolRun runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForStarted(10000)) return {};
  process.waitForFinished(600000);
  ToolRun run;
  run.out = process.readAll().toStdString();
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return run;
}

inline QString pathArg(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// A script of tests/backup/reference, which computes what it checks without
// any code of the program.
inline QString referenceScript(const char* name) {
  return QString::fromStdString((std::filesystem::path(VELLUMO_BACKUP_TEST_DIR) / "reference" / name).string());
}

inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The files a folder holds, recursively, as paths relative to it.
inline std::vector<std::string> filesUnder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (!entry.is_directory()) names.push_back(std::filesystem::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vellumo::testing
