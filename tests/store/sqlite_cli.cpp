/*
 * Runs the sqlite3 program on database files, so tests can build and inspect them without the
 * store's own code. The script, query and dump helpers all go through run, which reports trouble
 * as a test failure and lets the test continue. Only fileBytes reads a file directly.
 */
#include "store/sqlite_cli.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <fstream>

namespace vellumo::testing {

std::filesystem::path fixtureFolder() { return VELLUMO_STORE_FIXTURES; }

namespace {
std::string run(const QStringList& args, const std::filesystem::path& input = {}) {
  QProcess process;
  process.setWorkingDirectory(QString::fromStdString(fixtureFolder().string()));
  if (!input.empty()) process.setStandardInputFile(QString::fromStdString(input.string()));
  process.start("sqlite3", args);
  // False means the program did not start or took over 60 seconds.
  if (!process.waitForFinished(60000)) {
    ADD_FAILURE() << "sqlite3 did not finish: " << process.errorString().toStdString();
    return {};
  }
  const QByteArray errors = process.readAllStandardError();
  // Any text on standard error counts as a failure, even with exit code 0.
  if (process.exitCode() != 0 || !errors.isEmpty()) {
    ADD_FAILURE() << "sqlite3 failed: " << errors.toStdString();
  }
  return process.readAllStandardOutput().toStdString();
}
}  // namespace

void buildFixture(const std::string& name, const std::filesystem::path& file) {
  run({"-batch", QString::fromStdString(file.string())}, fixtureFolder() / (name + ".sql"));
}

void cliScript(const std::filesystem::path& file, const std::string& sql) {
  // Through standard input: one argument of the command line holds at most
  // 128 KiB.
  const std::filesystem::path script = file.string() + ".script.sql";
  // The temporary stream is closed at the end of this statement, so the script is complete before
  // sqlite3 reads it.
  std::ofstream(script, std::ios::binary) << sql << "\n";
  run({"-batch", QString::fromStdString(file.string())}, script);
  std::filesystem::remove(script);
}

nlohmann::json cliQuery(const std::filesystem::path& file, const std::string& sql) {
  const std::string out = run({"-batch", "-json", QString::fromStdString(file.string()), QString::fromStdString(sql)});
  // Without rows sqlite3 prints nothing, which would not parse as JSON.
  if (out.find_first_not_of(" \n") == std::string::npos) return nlohmann::json::array();
  return nlohmann::json::parse(out);
}

std::string cliScalar(const std::filesystem::path& file, const std::string& sql) {
  const nlohmann::json rows = cliQuery(file, sql);
  if (rows.empty() || rows[0].empty()) return {};
  // The parsed object sorts its keys by name, so the query should select a single column.
  const auto& value = rows[0].begin().value();
  // Numbers become their text, 3 giving "3", and NULL gives "null".
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string cliDump(const std::filesystem::path& file) {
  return run({"-batch", QString::fromStdString(file.string()), ".dump"});
}

std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace vellumo::testing
