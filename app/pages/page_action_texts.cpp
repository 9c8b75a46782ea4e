/*
 * Builds the notice texts of PageActions out of two catalogues, the app's and the core's. The
 * function that takes a context looks both up and passes them to the one that takes catalogues,
 * which converts each text to a std::string. Texts with a placeholder keep it, and PageActions
 * fills it in when it shows the notice.
 */
#include "pages/page_action_texts.h"

#include "l10n/app_localizations.h"
#include "l10n/locale.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {

// Each placeholder is passed as its own value, so "{place}" survives in the finished text. Its
// spelling must match what withPlace and copyTitleOf search for, or the notice would show it raw.
PageActionTexts pageActionTexts(const AppLocalizations& app, const VellumoCoreLocalizations& core) {
  const auto s = [](const QString& text) { return text.toStdString(); };
  return {.titles = {.topLevel = s(app.searchTypePages()), .untitled = s(core.untitledPageTitle())},
          .inTrash = s(app.inTheTrashNotice()),
          .staysInTrash = s(app.trashKeepsThirtyDays()),
          .restored = s(app.pageRestoredTitle()),
          .backIn = s(app.pageRestoredBody(QStringLiteral("{place}"))),
          .archived = s(app.pageArchived()),
          .unarchived = s(app.pageUnarchived()),
          .pinned = s(app.pinnedNotice()),
          .unpinned = s(app.unpinnedNotice()),
          .copyCreated = s(app.copyCreated()),
          .copyTitle = s(app.viewCopyName(QStringLiteral("{title}"))),
          .templateSaved = s(app.templateSaved()),
          .templateSavedHint = s(app.templateSavedHint()),
          .linkCopied = s(app.linkCopied()),
          .linkCopiedHint = s(app.pasteToCreateMention()),
          .moved = s(app.pageMoved()),
          .nowIn = s(app.nowInPlace(QStringLiteral("{place}"))),
          .moveIntoItself = s(app.cannotMoveIntoItself()),
          .moveIntoCollection = s(app.cannotMoveIntoCollection()),
          .beside = {.noRoomBeside = s(app.noRoomForPage()), .onlyBesidePage = s(app.onlyBesidePageOrCollection())}};
}

PageActionTexts pageActionTextsFor(const QObject* context) {
  const std::optional<AppLocalizations> app = AppLocalizations::maybeOf(context);
  const std::optional<VellumoCoreLocalizations> core = VellumoCoreLocalizations::maybeOf(context);
  const Locale english = Locale::parse("en");
  // Each catalogue falls back to English on its own, so a context that has just one of them gets
  // both languages.
  return pageActionTexts(app.value_or(AppLocalizations::load(english)),
                         core.value_or(VellumoCoreLocalizations::load(english)));
}

}  // namespace vellumo
