// The files and links named on a command line, as the URLs to open.
#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

namespace vellumo {

// Arguments with a scheme ("vellumo://page/…", "https://…") become URLs as
// they are; every other argument is a file path, relative ones resolved
// against `workingDirectory`. Empty arguments and options ("-x", "--x") are
// skipped.
QList<QUrl> urlsFromArguments(const QStringList& arguments, const QString& workingDirectory);

}  // namespace vellumo
