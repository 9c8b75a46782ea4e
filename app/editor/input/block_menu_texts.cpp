#include "editor/input/block_menu_texts.h"

#include "l10n/locale.h"

namespace vellumo {

BlockMenuTexts BlockMenuTexts::of(const AppLocalizations& app) {
  return BlockMenuTexts{.addBlock = app.addBlock(),
                        .blockOptions = app.blockOptions(),
                        .turnInto = app.turnIntoMenu(),
                        .moveUp = app.moveBlockUp(),
                        .moveDown = app.moveBlockDown(),
                        .duplicate = app.duplicateBlockMenu(),
                        .remove = app.deleteBlockMenu()};
}

BlockMenuTexts BlockMenuTexts::english() { return of(AppLocalizations::load(Locale::parse("en"))); }

}  // namespace vellumo
