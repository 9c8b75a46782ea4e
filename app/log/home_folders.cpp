#include "log/home_folders.h"

#include <QRegularExpression>
#include <QString>

namespace vellumo {

// A name never spans lines: a path cut short at a line's end must not take
// the next line with it. One pattern per thread: threads that log at once
// never share one.
std::string HomeFolders::shortened(const std::string& text) {
  thread_local const QRegularExpression home(
      QStringLiteral("(/Users/[^/\\n]+/|/home/[^/\\n]+/|[A-Za-z]:\\\\Users\\\\[^\\\\\\n]+\\\\)"));
  return QString::fromStdString(text).replace(home, QStringLiteral("~/")).toStdString();
}

}  // namespace vellumo
