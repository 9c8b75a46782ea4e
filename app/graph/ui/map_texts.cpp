/*
 * Finds the catalogues for a context object and composes the map's texts from them.
 */
#include "graph/ui/map_texts.h"

#include "l10n/locale.h"

namespace vellumo {

MapCatalogues MapCatalogues::of(const QObject* context) {
  const Locale english = Locale::parse("en");
  // Each catalogue falls back to English on its own.
  return {AppLocalizations::maybeOf(context).value_or(AppLocalizations::load(english)),
          VellumoCoreLocalizations::maybeOf(context).value_or(VellumoCoreLocalizations::load(english))};
}

QString mapSemanticLabel(const AppLocalizations& app, qint64 pageCount) {
  return app.mapSemanticsLabel() + QLatin1Char(' ') + app.pageCountLabel(pageCount) + QLatin1Char('.');
}

QString mapPageTitle(const VellumoCoreLocalizations& core, const std::string& title) {
  const QString text = QString::fromStdString(title);
  // Trimming serves the test only: a title of spaces counts as empty, while " Plan" keeps its
  // space.
  return text.trimmed().isEmpty() ? core.untitledPageTitle() : text;
}

}  // namespace vellumo
