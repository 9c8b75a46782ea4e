/*
 * Builds the link style dialog and turns its closing into an optional bool. The two radios write
 * to one shared choice, which the export button hands to finish(); the cancel button closes
 * without a result. open() reports through a callback, and show() wraps it for coroutines, coping
 * with an answer that comes before it has begun to wait.
 */
#include "export/ui/export_link_style_dialog.h"

#include <QtWidgets/QVBoxLayout>

#include <QCoroSignal>

#include <memory>

#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "l10n/app_localizations.h"
#include "l10n/tessary_localizations.h"
#include "l10n/locale.h"
#include "ui_services/ui/app_dialogs.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

// Carries the dialog's answer to the coroutine that waits for it.
class LinkStyleAnswer final : public QObject {
  Q_OBJECT
 signals:
  void given(std::optional<bool> wikilinks);
};

}  // namespace

kits::TyDialog* ExportLinkStyleDialog::open(QWidget* context, std::function<void(std::optional<bool>)> done) {
  const Locale english = Locale::parse("en");
  const AppLocalizations app = AppLocalizations::maybeOf(context).value_or(AppLocalizations::load(english));
  const TessaryLocalizations kit = TessaryLocalizations::maybeOf(context).value_or(TessaryLocalizations::load(english));

  auto* dialog = new kits::TyDialog(app.exportTitle(), kits::TyDialogSize::medium);
  dialog->setObjectName(QStringLiteral("export-link-style"));
  dialog->setMessage(app.exportArchiveDescription());
  dialog->setShowClose(true);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 4, 0, 0);
  column->setSpacing(8);
  column->addWidget(new StyledLabel(app.exportLinksBetweenPages(), &kits::TyText::bodyStrong));
  auto* wikilinks = new kits::TyRadio(app.exportWikilinks());
  wikilinks->setObjectName(QStringLiteral("export-wikilinks"));
  auto* standard = new kits::TyRadio(app.exportMarkdownLinks());
  standard->setObjectName(QStringLiteral("export-markdown-links"));
  // Shared by both radio handlers and the export button, which run after open() has returned. It
  // starts as true and must agree with the radio selected below.
  auto choice = std::make_shared<bool>(true);
  wikilinks->setSelected(true);
  // Each handler sets the choice and both radios together, so the picture and the value handed
  // over cannot drift apart.
  wikilinks->setOnChosen([wikilinks, standard, choice] {
    *choice = true;
    wikilinks->setSelected(true);
    standard->setSelected(false);
  });
  standard->setOnChosen([wikilinks, standard, choice] {
    *choice = false;
    wikilinks->setSelected(false);
    standard->setSelected(true);
  });
  column->addWidget(wikilinks);
  column->addWidget(standard);
  auto* note = new StyledLabel(app.exportFormattingNote(), &kits::TyText::captionSecondary);
  note->setWordWrap(true);
  column->addSpacing(4);
  column->addWidget(note);
  dialog->setContent(content);
  dialog->setActions({{kit.cancelButton(), [dialog] { dialog->closeWithoutResult(); }, kits::TyButtonKind::secondary, false},
                      {app.exportButton(), [dialog, choice] { dialog->finish(*choice); }, kits::TyButtonKind::primary,
                       true}});
  AppDialogs::show(context, dialog, [done = std::move(done)](const QVariant& result) {
    // A valid QVariant holding false means standard links; an invalid one means the dialog closed
    // without a result. Testing the value alone would mix up the two.
    if (done) done(result.isValid() ? std::optional<bool>(result.toBool()) : std::nullopt);
  });
  return dialog;
}

QCoro::Task<std::optional<bool>> ExportLinkStyleDialog::show(QWidget* context) {
  // The completion may run inside open() itself (a window that is going)
  // or after this coroutine has been dropped: it shares only this state.
  struct Pending {
    // The outer optional says whether an answer came, the inner one what it was. A dialog
    // cancelled at once leaves a filled outer with an empty inner, so show() returns none instead
    // of waiting for a signal that has already passed.
    std::optional<std::optional<bool>> early;
    // Turns null when the coroutine's frame goes, so a late answer is not sent to a dead object.
    QPointer<LinkStyleAnswer> waiting;
  };
  auto pending = std::make_shared<Pending>();
  open(context, [pending](std::optional<bool> wikilinks) {
    if (pending->waiting) emit pending->waiting->given(wikilinks);
    else pending->early = wikilinks;
  });
  if (pending->early) co_return *pending->early;
  LinkStyleAnswer answer;
  // No suspension lies between the test of `early` and this line, so on the UI thread no answer
  // can slip in between.
  pending->waiting = &answer;
  auto wait = qCoro(&answer, &LinkStyleAnswer::given);
  const std::optional<bool> wikilinks = co_await std::move(wait);
  co_return wikilinks;
}

}  // namespace vellumo

#include "export_link_style_dialog.moc"
