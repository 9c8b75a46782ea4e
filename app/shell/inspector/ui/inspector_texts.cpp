/*
 * Collects the inspector's labels into plain strings in one pass and formats dates, numbers and
 * file sizes to match. The strings are a snapshot: after a language change a new InspectorTexts
 * has to be read through of(). The formatting methods depend on the locale name and core catalogue
 * that of() stores.
 */
#include "shell/inspector/ui/inspector_texts.h"

#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ty_shortcut.h"
#include "l10n/app_localizations.h"
#include "l10n/date_formats.h"
#include "l10n/decimal_numbers.h"
#include "l10n/file_sizes.h"
#include "l10n/locale.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {
namespace {

// Each catalogue falls back to English separately: if only the application catalogue is found
// around `context`, its labels keep their language while the core ones, such as `untitled`, are
// English.
template <typename Catalogue>
Catalogue catalogueAt(const QObject* context) {
  if (auto found = Catalogue::maybeOf(context)) return *found;
  return Catalogue::load(Locale::parse("en"));
}

}  // namespace

InspectorTexts InspectorTexts::of(const QObject* context) {
  const AppLocalizations app = catalogueAt<AppLocalizations>(context);
  // Held by shared_ptr so that copies of InspectorTexts share one catalogue, which fileSize()
  // still needs after of() returns.
  auto core = std::make_shared<const VellumoCoreLocalizations>(catalogueAt<VellumoCoreLocalizations>(context));
  const QString newSubpage = kits::TyShortcutLabel::format(kits::TyShortcut::primary(Qt::Key_N, false, true),
                                                           kits::TyPlatform::of(context));
  InspectorTexts t;
  t.info = app.inspectorInfo();
  t.subpages = app.pageInfoSubpages();
  t.mentions = app.pageInfoMentions();
  t.localMap = app.localMapTitle();
  t.properties = app.propertiesHeading();
  t.created = app.pageInfoCreated();
  t.edited = app.pageInfoEdited();
  t.words = app.pageInfoWords();
  t.characters = app.pageInfoCharacters();
  t.blocks = app.pageInfoBlocks();
  t.mentionedIn = app.pageInfoMentionedIn();
  t.attachments = app.pageInfoAttachments();
  t.path = app.pathLabel();
  t.collection = core->slashCollection();
  t.identifier = app.pageInfoIdentifier();
  t.copyLink = app.copyLinkAction();
  t.untitled = core->untitledPageTitle();
  t.open = app.urlEditorOpen();
  t.removeLink = app.removeLink();
  t.noSubpages = app.pageInfoNoSubpages(newSubpage);
  t.noMentions = app.pageInfoNoMentions();
  t.localeName = app.localeName();
  // Moved last, because the labels above still read through `core`.
  t.core_ = std::move(core);
  return t;
}

QString InspectorTexts::date(std::chrono::sys_time<std::chrono::milliseconds> time) const {
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(time.time_since_epoch().count(), Qt::LocalTime);
  return DateFormats::shared().formatSkeleton(local, "yMMMdHm", localeName);
}

QString InspectorTexts::number(std::int64_t value) const { return DecimalNumbers::format(value, localeName); }

// Dereferences core_, which only of() sets; a default-constructed InspectorTexts has none and must
// not call this.
QString InspectorTexts::fileSize(std::int64_t bytes) const { return FileSizes::format(bytes, *core_, localeName); }

}  // namespace vellumo
