#include "diagnostics/home_folders.h"

#include <QRegularExpression>
#include <QString>

namespace vellumo {

// A name never spans lines: a path cut short at a line's end must not take
// the next line with it.
std::string HomeFolders::shortened(const std::string& text) {
  static const QRegularExpression home(
      QStringLiteral("(/Users/[^/\\n]+/|/home/[^/\\n]+/|[A-Za-z]:\\\\Users\\\\[^\\\\\\n]+\\\\)"));
  return QString::fromStdString(text).replace(home, QStringLiteral("~/")).toStdString();
}

}  // namespace vellumo
