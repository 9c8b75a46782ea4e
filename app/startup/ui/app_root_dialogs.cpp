/*
 * Builds the app root's three dialogs over a context widget, which supplies the localized texts.
 * Release notes and Credits are filled completely and then shown through AppDialogs, while the kit
 * opens About itself and only its name and dismissal are set afterwards. The rows of Credits come
 * from two constant tables and a localized font list, and a click on one goes to the ExternalLinks
 * passed in. Each function returns the dialog without waiting for it to close.
 */
#include "startup/ui/app_root_dialogs.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <array>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_about_dialog.h"
#include "kits/tessary/ui/ty_button.h"
#include "l10n/app_localizations.h"
#include "platform/external_links.h"
#include "startup/ui/logo_glyph.h"
#include "startup/ui/release_notes_view.h"
#include "ui_services/ui/app_dialogs.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

// What the program is made with: shown by name, linked to its home page.
struct Credit {
  // Bare pointers: they must refer to text that lasts as long as the tables, as string literals
  // do.
  const char* name;
  const char* address;
};

constexpr std::array kIcons{Credit{"Tabler Icons - MIT License", "https://tabler.io/icons"}};
// The array takes its length from the entries, and their order is the order of the rows, so a new
// library needs only a new entry here.
constexpr std::array kLibraries{
    Credit{"Qt", "https://www.qt.io"},
    Credit{"QCoro", "https://github.com/qcoro/qcoro"},
    Credit{"SQLite", "https://sqlite.org"},
    Credit{"JSON for Modern C++", "https://github.com/nlohmann/json"},
    Credit{"OpenSSL", "https://www.openssl.org"},
    Credit{"Argon2", "https://github.com/P-H-C/phc-winner-argon2"},
    Credit{"libzip", "https://libzip.org"},
    Credit{"ICU", "https://icu.unicode.org"},
    Credit{"QtKeychain", "https://github.com/frankosterfeld/qtkeychain"},
};

// The handler holds a bare pointer to d, so the action must not outlive that dialog; both callers
// give it to d itself.
kits::TyDialogAction closeAction(QWidget* context, kits::TyDialog* d) {
  return {kits::TessaryTexts::of(context).close(), [d] { d->closeWithoutResult(); }, kits::TyButtonKind::secondary,
          true};
}

// One credit line: a link that opens its address in another application,
// in the accent of the theme it opens over (the body is built before it
// joins the window, so it cannot look the theme up itself).
QLabel* link(const QString& text, const QString& address, const QColor& accent, ExternalLinks& urls, QWidget* parent) {
  auto* label = new StyledLabel(text, [](const QObject* c) { return kits::TyText::body(c); }, parent);
  label->setTextFormat(Qt::RichText);
  // The three values go in with one arg() call, so a percent sign followed by a digit inside a
  // name is not taken for a placeholder, as it could be with chained calls. Escaping keeps a name
  // with an ampersand or angle bracket from being read as markup.
  label->setText(QStringLiteral("<a href=\"%1\" style=\"color:%3\">%2</a>")
                     .arg(address.toHtmlEscaped(), text.toHtmlEscaped(), accent.name()));
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // With this on, QLabel would open the address itself and not emit linkActivated, and urls would
  // be bypassed.
  label->setOpenExternalLinks(false);
  // Gives assistive tools the plain name instead of the anchor markup set above.
  label->setAccessibleName(text);
  // The label is also the context object, so the connection, and with it the reference to urls,
  // ends when the label is destroyed.
  QObject::connect(label, &QLabel::linkActivated, label, [&urls](const QString& url) { urls.open(QUrl(url)); });
  return label;
}

QLabel* section(const QString& text, QWidget* parent) {
  return new StyledLabel(text, [](const QObject* c) { return kits::TyText::bodyStrong(c); }, parent);
}

}  // namespace

kits::TyDialog* AppRootDialogs::about(QWidget* context) {
  const AppLocalizations texts = AppLocalizations::of(context);
  kits::TyDialog* d = kits::TyAboutDialog::open(context, new LogoGlyph,
                                                {QStringLiteral("Vellumo"), texts.appTagline(), texts.aboutVersion(),
                                                 {texts.aboutComponentVersions()}, texts.aboutMadeBy()});
  d->setObjectName(QStringLiteral("about-dialog"));
  d->setDismissible(true);  // as every dialog of the application
  return d;
}

kits::TyDialog* AppRootDialogs::releaseNotes(QWidget* context) {
  const AppLocalizations texts = AppLocalizations::of(context);
  auto* d = new kits::TyDialog(texts.releaseNotesTitle(), kits::TyDialogSize::medium);
  d->setObjectName(QStringLiteral("release-notes-dialog"));
  d->setContent(new ReleaseNotesView);
  d->setActions({closeAction(context, d)});
  AppDialogs::show(context, d);
  return d;
}

kits::TyDialog* AppRootDialogs::credits(QWidget* context, ExternalLinks& urls) {
  const AppLocalizations texts = AppLocalizations::of(context);
  // The colour is written into each link's markup, so the rows carry the accent read at opening.
  const QColor accent = kits::FwTheme::of(context).accent.toQColor();
  auto* d = new kits::TyDialog(texts.credits(), kits::TyDialogSize::large);
  d->setObjectName(QStringLiteral("credits-dialog"));
  d->setMessage(texts.creditsIntro());
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("credits"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(section(texts.creditsIcons(), body));
  for (const Credit& icon : kIcons) column->addWidget(link(icon.name, icon.address, accent, urls, body));
  // Added to the column's own spacing of 6, so a heading stands further from the group above it
  // than from its own rows.
  column->addSpacing(10);
  column->addWidget(section(texts.creditsFonts(), body));
  // Built on each call because the names are localized. The length is fixed by hand: a fifth font
  // needs the 4 raised to compile, and with fewer entries than the length the rest would become
  // rows with no text or address.
  const std::array<std::pair<QString, const char*>, 4> fonts{{
      {texts.creditsNotoSansLicence(), "https://openfontlicense.org"},
      {texts.creditsIbmPlexSansLicence(), "https://openfontlicense.org"},
      {texts.creditsManropeLicence(), "https://openfontlicense.org"},
      {texts.creditsNotoSansMonoLicence(), "https://openfontlicense.org"},
  }};
  for (const auto& [name, address] : fonts) column->addWidget(link(name, address, accent, urls, body));
  column->addSpacing(10);
  column->addWidget(section(texts.creditsPackagesUsed(), body));
  for (const Credit& library : kLibraries) column->addWidget(link(library.name, library.address, accent, urls, body));
  d->setContent(body);
  d->setActions({closeAction(context, d)});
  AppDialogs::show(context, d);
  return d;
}

}  // namespace vellumo
