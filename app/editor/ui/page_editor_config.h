// PageEditorConfig: what the page screen gives its editor view, and the
// callbacks the view calls back with (all may be empty).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QKeyEvent>
#include <QString>
#include <QUrl>

#include "editor/document/attachment_block_input.h"
#include "model/blocks/color_choice.h"
#include "editor/input/block_menu_texts.h"
#include "editor/input/inline_menu_texts.h"
#include "editor/input/mention_menu_state.h"
#include "editor/input/selection_toolbar_texts.h"
#include "editor/input/slash_action_runner.h"
#include "editor/view/block_spoken_text.h"

class QWidget;

namespace vellumo {

struct PageEditorConfig {
  QString placeholder;
  double textScale = 1.0;
  bool readOnly = false;
  // Raised when the titles of mentioned pages were loaded: chips are sized
  // and drawn again.
  int revision = 0;
  double boxSize = 20;
  // Colours switch without the flash's fade.
  bool reduceMotion = false;
  friend bool operator==(const PageEditorConfig&, const PageEditorConfig&) = default;
};

// The rows of the editor's context menu.
struct EditorMenuTexts {
  QString undo = QStringLiteral("Undo");
  QString redo = QStringLiteral("Redo");
  QString cut = QStringLiteral("Cut");
  QString copy = QStringLiteral("Copy");
  QString paste = QStringLiteral("Paste");
  QString selectAll = QStringLiteral("Select All");
};

struct PageEditorTexts {
  SpokenTexts spoken;
  QString unsupportedBlock = QStringLiteral("Block not supported in this version");
  QString expand = QStringLiteral("Expand");
  QString collapse = QStringLiteral("Collapse");
  InlineMenuTexts menus = InlineMenuTexts::english();
  SelectionToolbarTexts toolbar = SelectionToolbarTexts::english();
  BlockMenuTexts blockMenu = BlockMenuTexts::english();
  EditorMenuTexts editMenu;

  static PageEditorTexts of(const VellumoCoreLocalizations& core, const AppLocalizations& app,
                            const TessaryLocalizations& kit);
};

struct PageEditorCallbacks {
  // The title of a page by uid; none when the page is missing or trashed.
  BlockSpokenText::TitleOf titleOf;
  // The icon value of a page ("emoji:…", "fw:…"); none when it has none.
  std::function<std::optional<QString>(const std::string& pageUid)> iconOf;
  std::function<void(const std::string& pageUid, bool newTab)> openPage;
  std::function<void(const std::string& pageUid)> showMentionPreview;
  // Opens a web or mail address of a link in another application (the
  // app's ExternalLinks); a page's own link opens through openPage instead.
  std::function<void(const QUrl& url)> openUrl;
  // Offered every key before the editor's table; true takes it (edit mode only).
  std::function<bool(QKeyEvent&)> handleKey;
  // Arrow up and down and Enter while an inline query is open: true when an
  // open inline menu took the key.
  std::function<bool(int key)> inlineMenuKey;
  // The view of an image or file block, shown over the block's slot.
  AttachmentBlockFactory attachmentBlock;
  // The highlight colours under `anchor`, starting from the selection's
  // `current` highlight value; `done` gets the choice once.
  std::function<void(QWidget* anchor, std::optional<std::string> current, std::function<void(ColorChoice)> done)>
      pickHighlight;
  // The slash menu's actions that are more than a block (a subpage, a
  // collection, files, pictures, today's date).
  SlashCommands slashCommands;
  // The pages the "[[" menu suggests for the typed query; none: the menu
  // only offers to create a page.
  MentionMenuState::Loader pageSuggestions;
  // Makes the titles of these pages known to the chips; true when one of
  // them was not known before.
  std::function<QCoro::Task<bool>(std::vector<std::string> pageUids)> loadLinkedPages;
  // Creates a page with this title, under the page being edited when
  // `subpage`; its uid, or none when it failed (the callback tells the user).
  std::function<QCoro::Task<std::optional<std::string>>(QString title, bool subpage)> createPage;
  // Creates an empty collection under the page being edited; its uid, or
  // none when it failed (the callback tells the user).
  std::function<QCoro::Task<std::optional<std::string>>()> createCollection;
  // Stores the page's pending changes; false when that failed.
  std::function<QCoro::Task<bool>()> flush;
  // The file-panel imports: opens the open-file panel (pictures only when
  // `pictures`), runs `panelClosed` once it has closed while the page is
  // still shown, then imports the chosen files after the block at the
  // caret; answers how many were imported (none: the commands do nothing).
  std::function<QCoro::Task<int>(bool pictures, std::function<void()> panelClosed)> insertAttachments;
};

}  // namespace vellumo
