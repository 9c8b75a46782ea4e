// What the export tests build their pages from: blocks and runs in a line
// each, and the outside programs that read the output.
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/blocks/block.h"
#include "model/blocks/inline_run.h"
#include "export/export_data.h"
#include "store/pages/page.h"

namespace vellumo::testing {

inline const ExportTexts kExportTexts{"Untitled", "Name", "_Archived", "_Templates"};

// A page created 2024-03-01T09:30:00.000Z and edited a day and 123 ms
// later; its record was updated after that, which no export shows.
inline Page page(std::string uid, std::string title, std::string sortKey = "a0") {
  using std::chrono::milliseconds;
  Page p;
  p.uid = std::move(uid);
  p.title = std::move(title);
  p.sortKey = std::move(sortKey);
  p.createdAt = std::chrono::sys_time<milliseconds>(milliseconds(1709285400000));
  p.editedAt = p.createdAt + std::chrono::hours(24) + milliseconds(123);
  p.updatedAt = p.editedAt + std::chrono::hours(5);
  return p;
}

inline PropertyDef propertyOf(std::string collectionUid, std::string uid, std::string name, std::string type) {
  PropertyDef p;
  p.uid = std::move(uid);
  p.collectionUid = std::move(collectionUid);
  p.name = std::move(name);
  p.type = std::move(type);
  return p;
}

inline PropertyValueRecord storedValue(std::string pageUid, std::string propertyUid, std::string json) {
  return {std::move(pageUid), std::move(propertyUid), std::move(json), std::nullopt, {}, ""};
}

inline Block block(std::string type, BlockText text = {}, int depth = 0,
                   nlohmann::ordered_json props = nlohmann::ordered_json::object()) {
  Block b;
  b.uid = "b";
  b.type = std::move(type);
  b.text = std::move(text);
  b.depth = depth;
  b.props = std::move(props);
  return b;
}

inline BlockText plain(std::string text) { return BlockText({TextRun(std::move(text))}); }

inline Block paragraph(std::string text, int depth = 0) { return block("paragraph", plain(std::move(text)), depth); }

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `input` on its standard input.
inline ToolRun runTool(const QString& program, const QStringList& arguments, const std::string& input) {
  QProcess process;
  process.start(program, arguments);
  ToolRun run;
  if (!process.waitForStarted(10000)) return run;
  process.write(input.data(), static_cast<qint64>(input.size()));
  process.closeWriteChannel();
  process.waitForFinished(60000);
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return run;
}

// Runs a Python program given as text with `input` on its standard input;
// its standard output comes back parsed as JSON (null when it is not JSON,
// with the error output beside it).
inline nlohmann::json runPython(const std::string& program, const std::string& input, std::string* errors = nullptr) {
  const ToolRun run = runTool("python3", {"-c", QString::fromStdString(program)}, input);
  if (errors != nullptr) *errors = run.err;
  if (run.exitCode != 0) return nullptr;
  return nlohmann::json::parse(run.out, nullptr, false);
}

}  // namespace vellumo::testing
