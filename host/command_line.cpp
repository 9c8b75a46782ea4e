/*
 * Sorts arguments into links and file paths by their form alone, without checking that a file
 * exists, and keeps their order.
 */
#include "command_line.h"

#include <QDir>
#include <QRegularExpression>

namespace vellumo {

QList<QUrl> urlsFromArguments(const QStringList& arguments, const QString& workingDirectory) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
  QList<QUrl> urls;
  for (const QString& argument : arguments) {
    if (argument.isEmpty() || argument.startsWith('-')) continue;
    // A drive path such as C:/a.txt also matches the scheme pattern, hence the second test.
    if (scheme.match(argument).hasMatch() && !QDir::isAbsolutePath(argument)) {
      urls.append(QUrl(argument));
    } else {
      urls.append(QUrl::fromLocalFile(QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(argument))));
    }
  }
  return urls;
}

}  // namespace vellumo
