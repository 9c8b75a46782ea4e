/*
 * Gathers the editor's interface texts from three localization sources: the core's for block names
 * and spoken titles, the kit's for the edit commands, and the app's combined with one of the other
 * two for the menus and the toolbar.
 */
#include "editor/ui/page_editor_config.h"

namespace vellumo {

PageEditorTexts PageEditorTexts::of(const VellumoCoreLocalizations& core, const AppLocalizations& app,
                                    const TessaryLocalizations& kit) {
  // The initializers must keep the order in which the structs declare their members. A member left
  // out compiles and silently keeps its default, which is English for the plain strings.
  return PageEditorTexts{.spoken = SpokenTexts{.deletedPage = core.deletedPageTitle(), .untitled = core.untitledPageTitle()},
                         .unsupportedBlock = core.blockTypeUnsupported(),
                         .expand = core.expandToggle(),
                         .collapse = core.collapseToggle(),
                         .menus = InlineMenuTexts::of(core, app),
                         .toolbar = SelectionToolbarTexts::of(app, kit),
                         .blockMenu = BlockMenuTexts::of(core, app),
                         .editMenu = EditorMenuTexts{.undo = kit.undo(),
                                                     .redo = kit.redo(),
                                                     .cut = kit.cut(),
                                                     .copy = kit.copy(),
                                                     .paste = kit.paste(),
                                                     .selectAll = kit.selectAll()}};
}

}  // namespace vellumo
