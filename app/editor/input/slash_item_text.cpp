/*
 * Maps each slash action to a label and its aliases, and each section to its heading, by asking
 * the localization objects on every call. Nothing is stored here, so the texts follow whichever
 * catalogues the caller passes in. Both switches let their last enumerator break out to a return
 * after the switch.
 */
#include "editor/input/slash_item_text.h"

namespace vellumo {

SlashItemText SlashItemText::of(const VellumoCoreLocalizations& core, const AppLocalizations& app,
                                SlashAction action) {
  switch (action) {
    // The core catalogue has no paragraph and code labels of their own; the
    // editor's "Text" field and "Code" mark carry the same words.
    case SlashAction::paragraph: return {app.linkText(), core.keywordsParagraph()};
    case SlashAction::heading1: return {core.blockTypeHeading1(), core.keywordsHeading1()};
    case SlashAction::heading2: return {core.blockTypeHeading2(), core.keywordsHeading2()};
    case SlashAction::heading3: return {core.blockTypeHeading3(), core.keywordsHeading3()};
    case SlashAction::quote: return {core.blockTypeQuote(), core.keywordsQuote()};
    case SlashAction::callout: return {core.blockTypeCallout(), core.keywordsCallout()};
    case SlashAction::code: return {app.formatCode(), core.keywordsCode()};
    case SlashAction::divider: return {core.blockTypeDivider(), core.keywordsDivider()};
    case SlashAction::bulleted: return {core.blockTypeBulleted(), core.keywordsBulleted()};
    case SlashAction::numbered: return {core.blockTypeNumbered(), core.keywordsNumbered()};
    case SlashAction::todo: return {core.blockTypeTodo(), core.keywordsTodo()};
    case SlashAction::toggle: return {core.blockTypeToggle(), core.keywordsToggle()};
    case SlashAction::image: return {core.blockTypeImage(), core.keywordsImage()};
    case SlashAction::file: return {core.blockTypeFile(), core.keywordsFile()};
    // The keyword entries for subpage and mention are named page and link in the catalogue, so
    // searching it for the enumerator's name does not find them.
    case SlashAction::subpage: return {core.slashSubpage(), core.keywordsPage()};
    case SlashAction::collection: return {core.slashCollection(), core.keywordsCollection()};
    case SlashAction::mention: return {core.slashPageMention(), core.keywordsLink()};
    // Shares the return below with any value outside the enumeration, so a text is returned on
    // every path. There is no default label, which lets a compiler that warns about unhandled
    // enumerators point out a new action.
    case SlashAction::today: break;
  }
  return {core.slashTodayDate(), core.keywordsToday()};
}

QString SlashItemText::sectionLabel(const VellumoCoreLocalizations& core, SlashSection section) {
  switch (section) {
    case SlashSection::basics: return core.slashGroupBasics();
    case SlashSection::lists: return core.slashGroupLists();
    case SlashSection::media: return core.slashGroupMedia();
    case SlashSection::pages: return core.slashGroupPages();
    // Handled the same way: an unlisted section value gets this heading.
    case SlashSection::other: break;
  }
  return core.slashGroupOther();
}

}  // namespace vellumo
