// Running the X tools (xdotool, xclip, sqlite3) from tests under Xvfb.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace vellumo::testing {

// Runs a program to its end while the event loop goes on (the window gets
// the keys, the clipboard answers); its standard output.
inline QString runTool(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted()) return {};
  if (!input.isEmpty()) process.write(input);
  process.closeWriteChannel();
  for (int waited = 0; process.state() != QProcess::NotRunning && waited < 20000; waited += 10) QTest::qWait(10);
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace vellumo::testing
