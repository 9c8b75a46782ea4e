/*
 * Copies the texts of two localization sets into one flat struct: most labels come from the
 * application's own set, the colour names and the label for no colour from the core set. english()
 * loads both for one locale and goes through of().
 */
#include "editor/input/block_menu_texts.h"

#include "l10n/locale.h"

namespace vellumo {

BlockMenuTexts BlockMenuTexts::of(const VellumoCoreLocalizations& core, const AppLocalizations& app) {
  // Designated initialisers must follow the order in which the struct declares its members. The
  // colour names are matched by position alone, so they must keep the order yellow to gray.
  return BlockMenuTexts{.addBlock = app.addBlock(),
                        .blockOptions = app.blockOptions(),
                        .turnInto = app.turnIntoMenu(),
                        .moveUp = app.moveBlockUp(),
                        .moveDown = app.moveBlockDown(),
                        .duplicate = app.duplicateBlockMenu(),
                        .remove = app.deleteBlockMenu(),
                        .color = app.blockColor(),
                        .noColor = core.optionColorNone(),
                        .colorNames = {core.optionColorYellow(), core.optionColorOrange(), core.optionColorPink(),
                                       core.optionColorLilac(), core.optionColorBlue(), core.optionColorGreen(),
                                       core.optionColorGray()},
                        .language = app.codeLanguage(),
                        .noLanguage = app.codeNoLanguage(),
                        .wrapLines = app.codeWrapLines()};
}

BlockMenuTexts BlockMenuTexts::english() {
  const Locale en = Locale::parse("en");
  return of(VellumoCoreLocalizations::load(en), AppLocalizations::load(en));
}

}  // namespace vellumo
