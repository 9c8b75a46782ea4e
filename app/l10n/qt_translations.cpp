#include "l10n/qt_translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace vellumo {

QString QtTranslations::fileFor(const std::string& localeName) {
  if (localeName == "eo") return {};
  // Qt ships only the Brazilian Portuguese translation.
  std::string qtName = localeName == "pt" ? "pt_BR" : localeName;
  QString path = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_") +
                 QString::fromStdString(qtName) + QStringLiteral(".qm");
  return QFileInfo::exists(path) ? path : QString();
}

QTranslator* QtTranslations::installFor(const std::string& localeName, QObject* owner) {
  QString path = fileFor(localeName);
  if (path.isEmpty() || !QCoreApplication::instance()) return nullptr;
  auto* translator = new QTranslator(owner);
  if (!translator->load(path)) {
    delete translator;
    return nullptr;
  }
  // A translator removes itself from the application when it is destroyed.
  QCoreApplication::installTranslator(translator);
  return translator;
}

}  // namespace vellumo
