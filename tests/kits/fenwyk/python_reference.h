// Runs one of the reference scripts under reference/ with python3 and
// returns its output lines, each split at spaces.
#pragma once
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

namespace vellumo::testing {

inline std::vector<QStringList> pythonReference(const QString& script) {
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral(VELLUMO_KIT_SOURCE_DIR "/tests/kits/fenwyk/reference/") + script});
  std::vector<QStringList> rows;
  if (!python.waitForFinished(120000) || python.exitCode() != 0) return rows;
  for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
    if (!line.isEmpty()) rows.push_back(QString::fromLatin1(line).split(u' '));
  }
  return rows;
}

}  // namespace vellumo::testing
