/*
 * Fills the menu texts from two localization sets, partly as strings read at once and partly as
 * functions that look a text up when called. english() loads both sets for one locale and hands
 * them to of().
 */
#include "editor/input/inline_menu_texts.h"

#include "editor/input/slash_item_text.h"
#include "l10n/locale.h"

namespace vellumo {

InlineMenuTexts InlineMenuTexts::of(const VellumoCoreLocalizations& core, const AppLocalizations& app) {
  // The lambdas capture the localization objects by value: they live on in the result and may be
  // called after the references passed in have ended.
  return InlineMenuTexts{
      .slashItem = [core, app](SlashAction action) { return SlashItemText::of(core, app, action); },
      .slashSection = [core](SlashSection section) { return SlashItemText::sectionLabel(core, section); },
      .slashNoMatch = core.slashNoBlockFound(),
      .slashLabel = app.insertBlock(),
      .mention = MentionMenuTexts{.recent = app.recentPages(),
                                  .typeHint = app.typePageName(),
                                  .noMatch = app.mentionNoPageWithThatName(),
                                  .createPage = [app](const QString& title) { return app.createPageNamed(title); },
                                  .createSubpage = app.createAsSubpage(),
                                  .untitled = core.untitledPageTitle()},
      .mentionLabel = core.slashPageMention(),
  };
}

InlineMenuTexts InlineMenuTexts::english() {
  const Locale english = Locale::parse("en");
  return of(VellumoCoreLocalizations::load(english), AppLocalizations::load(english));
}

}  // namespace vellumo
