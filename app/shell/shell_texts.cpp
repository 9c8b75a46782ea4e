/*
 * Loads the catalogues for one locale and maps block types and highlight colours to their labels.
 * Both mappings are switches whose last return serves as the fallback, so a value without a label
 * of its own still gets a text. Block labels come from the core catalogue except for two borrowed
 * from the application's.
 */
#include "shell/shell_texts.h"

namespace vellumo {

// The initialisers are matched to the struct's members by position, so their order must follow the
// declaration order in ShellTexts.
ShellTexts ShellTexts::load(const Locale& locale) {
  return {AppLocalizations::load(locale), TessaryLocalizations::load(locale), VellumoCoreLocalizations::load(locale),
          FenwykLocalizations::load(locale), OrbiskSyncLocalizations::load(locale)};
}

QString ShellTexts::blockTypeLabel(BlockType type) const {
  switch (type.value()) {
    // The core catalogue has no paragraph and code labels of its own yet;
    // the editor's "Text" field and "Code" mark carry the same words.
    case BlockType::paragraph: return app.linkText();
    case BlockType::code: return app.formatCode();
    case BlockType::heading1: return core.blockTypeHeading1();
    case BlockType::heading2: return core.blockTypeHeading2();
    case BlockType::heading3: return core.blockTypeHeading3();
    case BlockType::bulleted: return core.blockTypeBulleted();
    case BlockType::numbered: return core.blockTypeNumbered();
    case BlockType::todo: return core.blockTypeTodo();
    case BlockType::toggle: return core.blockTypeToggle();
    case BlockType::quote: return core.blockTypeQuote();
    case BlockType::callout: return core.blockTypeCallout();
    case BlockType::divider: return core.blockTypeDivider();
    case BlockType::image: return core.blockTypeImage();
    case BlockType::file: return core.blockTypeFile();
    case BlockType::pageLink: return core.blockTypePageLink();
    // Leaves the switch for the return below, which also serves a value that has no case; a new
    // block type therefore reads as unsupported until it gets a case here.
    case BlockType::unsupported: break;
  }
  return core.blockTypeUnsupported();
}

// Delegates to the free function, so code holding just the core catalogue gets the same names.
QString ShellTexts::colorName(AnnotationColor color) const { return annotationColorName(core, color); }

QString annotationColorName(const VellumoCoreLocalizations& core, AnnotationColor color) {
  switch (color.value()) {
    case AnnotationColor::yellow: return core.optionColorYellow();
    case AnnotationColor::orange: return core.optionColorOrange();
    case AnnotationColor::pink: return core.optionColorPink();
    case AnnotationColor::lilac: return core.optionColorLilac();
    case AnnotationColor::blue: return core.optionColorBlue();
    case AnnotationColor::green: return core.optionColorGreen();
    // Gray shares the final return with values that have no case.
    case AnnotationColor::gray: break;
  }
  return core.optionColorGray();
}

}  // namespace vellumo
