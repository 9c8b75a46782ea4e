/*
 * Builds the rows of a block's menu from a snapshot of the block, without changing anything
 * itself. items() puts the sections together and takes the colour and language submenus from two
 * helpers, whose actions come from setProp(). The actions run later, when a row is picked: they
 * hold the controller's address and their own copy of the block's uid, and do their work through
 * handleIntent(). Check marks and disabled rows reflect the draft as it was at build time, so
 * entries kept after an edit show the old state.
 */
#include "editor/ui/block_options_menu.h"

#include "model/blocks/annotation_color.h"
#include "model/blocks/block_type.h"
#include "editor/engine/editor_controller.h"
#include "editor/ui/page_editor_commands.h"

namespace vellumo {

namespace {

// A missing prop and one that is not a string both give an empty string, so a caller that must
// tell "absent" from "empty" has to look for the key itself, as colorItems() does.
std::string propText(const Block& draft, const char* key) {
  if (!draft.props.is_object()) return {};
  const auto it = draft.props.find(key);
  return it != draft.props.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON boolean counts: a stored "true" string or a 1 reads as false.
bool propIsTrue(const Block& draft, const char* key) {
  if (!draft.props.is_object()) return false;
  const auto it = draft.props.find(key);
  return it != draft.props.end() && it->is_boolean() && it->get<bool>();
}

// The uid and the key are copied into the action, since the draft may be gone when the row is
// picked. The value is fixed now, not at the click. A nullopt travels on as an intent without a
// value, which is how the "no colour" row differs from one that stores an empty string.
std::function<void()> setProp(EditorController& controller, const std::string& uid, const char* key,
                              std::optional<nlohmann::ordered_json> value) {
  return [target = &controller, uid, name = std::string(key), value] {
    target->handleIntent(SetBlockPropIntent{uid, name, value});
  };
}

std::vector<kits::TyMenuEntry> colorItems(const BlockMenuTexts& texts, const Block& draft,
                                          EditorController& controller) {
  // "No colour" goes by the key's presence, not by its text. A block with a colour name outside
  // kAll therefore gets no check mark at all, instead of looking uncoloured.
  const bool hasColor = draft.props.is_object() && draft.props.contains("color");
  const std::string stored = propText(draft, "color");
  std::vector<kits::TyMenuEntry> items;
  items.emplace_back(kits::TyMenuItem{
      .label = texts.noColor, .onSelected = setProp(controller, draft.uid, "color", std::nullopt), .checked = !hasColor});
  // Labels are matched to colours by index, so texts.colorNames needs an entry for each colour of
  // kAll, in the same order. What is stored is the colour's name(), never the translated label.
  for (std::size_t i = 0; i < AnnotationColor::kAll.size(); ++i) {
    const std::string name(AnnotationColor(AnnotationColor::kAll[i]).name());
    items.emplace_back(kits::TyMenuItem{.label = texts.colorNames[i],
                                        .onSelected = setProp(controller, draft.uid, "color", name),
                                        .checked = hasColor && stored == name});
  }
  return items;
}

std::vector<kits::TyMenuEntry> languageItems(const BlockMenuTexts& texts, const Block& draft,
                                             EditorController& controller) {
  // Unlike the colour, "no language" is stored as an empty string. A missing, non-string or empty
  // prop all read as empty here and check that first row.
  const std::string stored = propText(draft, "language");
  std::vector<kits::TyMenuEntry> items;
  items.emplace_back(kits::TyMenuItem{.label = texts.noLanguage,
                                      .onSelected = setProp(controller, draft.uid, "language", std::string()),
                                      .checked = stored.empty()});
  for (const QString& language : BlockOptionsMenu::codeLanguages()) {
    // "C++" is shown but "c++" is stored and compared. The comparison is exact, so a block holding
    // "Swift" with its capital checks no row. QString::toLower() does not depend on the user's
    // locale, so the stored value is the same everywhere.
    const std::string value = language.toLower().toStdString();
    items.emplace_back(kits::TyMenuItem{.label = language,
                                        .onSelected = setProp(controller, draft.uid, "language", value),
                                        .checked = stored == value});
  }
  return items;
}

}  // namespace

// Built on the first call and kept, so the returned reference stays valid. The lower-case form of
// each name is what blocks store: renaming an entry leaves blocks with the old value unchecked,
// and two names that differ only in case would both be checked.
const std::vector<QString>& BlockOptionsMenu::codeLanguages() {
  // The first and the seventh are ours to choose: two that stand nowhere
  // else in the list.
  static const std::vector<QString> languages{
      QStringLiteral("Swift"), QStringLiteral("JavaScript"), QStringLiteral("TypeScript"), QStringLiteral("Python"),
      QStringLiteral("Java"),  QStringLiteral("Kotlin"),     QStringLiteral("Dart"),       QStringLiteral("C"),
      QStringLiteral("C++"),   QStringLiteral("C#"),         QStringLiteral("Go"),         QStringLiteral("Rust"),
      QStringLiteral("Ruby"),  QStringLiteral("PHP"),        QStringLiteral("HTML"),       QStringLiteral("CSS"),
      QStringLiteral("SQL"),   QStringLiteral("Shell"),      QStringLiteral("JSON"),       QStringLiteral("YAML"),
      QStringLiteral("Markdown")};
  return languages;
}

std::vector<kits::TyMenuEntry> BlockOptionsMenu::items(const PageEditorTexts& texts, const Block& draft,
                                                       EditorController& controller) {
  const std::string uid = draft.uid;
  EditorController* target = &controller;
  // Convert and move intents carry no uid, so the caret is put into this block first; in the other
  // order they would be sent while the caret may still stand in another block. The result is an
  // action to run later, not a call.
  const auto focusThen = [target, uid](EditorIntent intent) {
    return [target, uid, intent] {
      target->handleIntent(FocusBlockEndIntent{uid});
      target->handleIntent(intent);
    };
  };
  const BlockMenuTexts& t = texts.blockMenu;
  const BlockType type = BlockType::parse(draft.type);
  std::vector<kits::TyMenuEntry> entries;
  // Each optional section ends with its own divider, so the menu neither starts with one nor shows
  // two in a row, whichever sections are left out.
  if (type.isTextType()) {
    entries.emplace_back(kits::TySubmenu{
        .label = t.turnInto,
        .items = PageEditorCommands::turnIntoItems(texts.menus, type,
                                                   [focusThen](BlockType chosen) {
                                                     // The chosen type is known only at the click, so the
                                                     // action is made here and run at once by the
                                                     // trailing "()".
                                                     focusThen(ConvertBlockIntent{chosen})();
                                                   }),
        .icon = kits::FwIcons::swap});
    entries.emplace_back(kits::TyMenuDivider{});
  }
  if (type == BlockType::callout) {
    entries.emplace_back(
        kits::TySubmenu{.label = t.color, .items = colorItems(t, draft, controller), .icon = kits::FwIcons::palette});
    entries.emplace_back(kits::TyMenuDivider{});
  }
  if (type == BlockType::code) {
    entries.emplace_back(kits::TySubmenu{
        .label = t.language, .items = languageItems(t, draft, controller), .icon = kits::FwIcons::language});
    // The row writes the opposite of the state read now: with "wrap" true it stores false, and
    // with the prop missing it stores true. When off, `checked` is left without a value, where the
    // colour and language rows pass false.
    const bool wraps = propIsTrue(draft, "wrap");
    entries.emplace_back(kits::TyMenuItem{.label = t.wrapLines,
                                          .onSelected = setProp(controller, uid, "wrap", !wraps),
                                          .icon = kits::FwIcons::codeBlock,
                                          .checked = wraps ? std::optional<bool>(true) : std::nullopt});
    entries.emplace_back(kits::TyMenuDivider{});
  }
  entries.emplace_back(kits::TyMenuItem{
      .label = t.moveUp, .onSelected = focusThen(MoveBlockUpIntent{}), .icon = kits::FwIcons::arrowUp});
  entries.emplace_back(kits::TyMenuItem{
      .label = t.moveDown, .onSelected = focusThen(MoveBlockDownIntent{}), .icon = kits::FwIcons::arrowDown});
  // A block holding a stored file is not copied from here.
  const bool holdsFile = draft.props.is_object() && draft.props.contains("att");
  // For a block with an "att" prop the row is disabled and its action is empty as well. Calling an
  // empty std::function throws, so `enabled` or the action has to be tested before running it.
  entries.emplace_back(kits::TyMenuItem{
      .label = t.duplicate,
      .onSelected = holdsFile ? std::function<void()>()
                              : [target, uid] { target->handleIntent(DuplicateBlockIntent{uid}); },
      .icon = kits::FwIcons::copy,
      .enabled = !holdsFile});
  entries.emplace_back(kits::TyMenuDivider{});
  // Delete, like Duplicate, names its block in the intent, so the caret need not be moved there
  // first.
  entries.emplace_back(kits::TyMenuItem{.label = t.remove,
                                        .onSelected = [target, uid] { target->handleIntent(DeleteBlockIntent{uid}); },
                                        .icon = kits::FwIcons::trashCan});
  return entries;
}

}  // namespace vellumo
