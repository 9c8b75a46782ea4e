/*
 * Gathers what the new-collection dialog needs, shows it over a widget and hands back the page it
 * made. show takes the notice sink and a new controller from the services, has textsFor fill in
 * the wording, and waits for the dialog's answer. The wording is fixed when the dialog opens,
 * apart from the starters' texts, which a stored callback loads again each time it is called.
 */
#include "startup/ui/new_collection_launcher.h"

#include "collections/screen/new_collection_controller.h"
#include "collections/screen/starter_catalogue_texts.h"
#include "collections/screen/ui/new_collection_dialog.h"
#include "kits/tessary/tessary_texts.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "l10n/vellumo_core_localizations.h"
#include "ui_services/notice.h"

namespace vellumo::NewCollectionLauncher {
namespace {

// The dialog's texts in the language of `context`'s window; the starters'
// names are read again from it at each Create.
NewCollectionDialogTexts textsFor(QPointer<QWidget> context) {
  const Locale locale = LocalizationScope::localeAt(context.data());
  const AppLocalizations app = AppLocalizations::load(locale);
  const VellumoCoreLocalizations core = VellumoCoreLocalizations::load(locale);
  NewCollectionDialogTexts t;
  t.title = app.newCollectionTitle();
  t.caption = app.newCollectionIntro();
  t.examplesHeading = app.newCollectionFromExample();
  t.placeHeading = app.whereToCreate();
  t.blank = app.newCollectionBlank();
  t.blankHint = app.newCollectionBlankHint();
  t.projects = app.starterProjectsTitle();
  t.tasksHint = app.starterTasksHint();
  t.projectsHint = app.starterProjectsHint();
  t.readingsHint = app.starterReadingHint();
  t.meetingsHint = app.starterMeetingsHint();
  // Captures a copy of `app`, since the dialog calls this long after textsFor has returned and its
  // locals are gone.
  t.inside = [app](const QString& title) { return app.newCollectionInside(title); };
  t.topLevel = app.atTopLevelInPages();
  t.untitled = core.untitledPageTitle();
  t.cancel = kits::TessaryTexts::of(context.data()).cancel();
  t.create = app.createCollectionButton();
  t.failedTitle = app.newCollectionFailed();
  t.failedHint = app.newCollectionFailedHint();
  t.linkTitle = [app](const QString& title) { return app.starterLinkTasksTitle(title); };
  t.linkMessage = app.starterLinkTasksHint();
  t.linkConfirm = app.starterLinkTasksConfirm();
  t.linkDecline = app.starterCreateAnother();
  t.firstViewName = app.defaultTableViewName().toStdString();
  // The language may change while the dialog is open: each Create names
  // what it makes in the language of that moment.
  t.starterTexts = [context] {
    return starterTextsOf(VellumoCoreLocalizations::load(LocalizationScope::localeAt(context.data())));
  };
  return t;
}

}  // namespace

QCoro::Task<std::optional<Page>> show(QPointer<QWidget> context, Services services,
                                      std::optional<std::string> parentUid, std::optional<std::string> parentTitle) {
  // A widget that has already gone ends the call with no page, before a sink or a controller is
  // asked for.
  if (!context) co_return std::nullopt;
  // The dialog gets this sink as a raw pointer. The shared pointer stays in the coroutine's frame,
  // so the sink lives until the dialog has answered.
  std::shared_ptr<NoticeSink> notices = services.notices();
  auto asked = NewCollectionDialog::show(context, services.controller(), textsFor(context),
                                         std::move(parentUid), std::move(parentTitle), notices.get());
  std::optional<Page> created = co_await std::move(asked);
  co_return created;
}

}  // namespace vellumo::NewCollectionLauncher
