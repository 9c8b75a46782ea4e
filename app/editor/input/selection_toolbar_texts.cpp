/*
 * Collects the strings of the selection toolbar and its link popover from two localisation sources
 * into one struct; english() goes through of(), so both ways of building it fill the fields alike.
 */
#include "editor/input/selection_toolbar_texts.h"

#include "l10n/locale.h"

namespace vellumo {

SelectionToolbarTexts SelectionToolbarTexts::of(const AppLocalizations& app, const TessaryLocalizations& kit) {
  // The link button's popover edits the address: its label and the
  // popover's title are the "Link…" of the menus without the ellipsis.
  QString link = app.linkEllipsis();
  // Only a single U+2026 at the end is cut: "Link…" becomes "Link", while a translation without
  // it, or one ending in three full stops, stays whole.
  if (link.endsWith(QChar(0x2026))) link.chop(1);
  // Designated initialisers must follow the declaration order of the fields, so a new field needs
  // the same place here and in the struct.
  return SelectionToolbarTexts{.label = kit.formatMenu(),
                               .bold = app.formatBold(),
                               .italic = app.formatItalic(),
                               .underline = app.formatUnderline(),
                               .strike = app.formatStrikethrough(),
                               .code = app.formatCode(),
                               .highlight = app.formatHighlight(),
                               .link = link,
                               .turnInto = app.turnInto(),
                               .linkTitle = link,
                               .linkHint = app.linksOpenInBrowser(),
                               .address = app.linkAddress(),
                               .text = app.linkText(),
                               .invalidAddress = app.linkAddressError(),
                               .apply = app.linkApply(),
                               .remove = app.removeLink()};
}

SelectionToolbarTexts SelectionToolbarTexts::english() {
  const Locale english = Locale::parse("en");
  return of(AppLocalizations::load(english), TessaryLocalizations::load(english));
}

}  // namespace vellumo
