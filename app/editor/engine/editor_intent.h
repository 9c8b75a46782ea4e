// EditorIntent: the commands other parts send to an open page's editor.
// Each one is one undoable step (see EditorController::handleIntent).
#pragma once

#include <optional>
#include <string>
#include <variant>

#include <QString>
#include <nlohmann/json.hpp>

#include "model/blocks/block_type.h"
#include "editor/document/block_records.h"
#include "model/blocks/text_mark.h"

namespace vellumo {

// One mention in the document: the node, its document offset and its page.
struct MentionReference {
  // Both are tried first by unlinkMention; if no mention of pageUid covers this offset in this
  // node any more, the first mention of pageUid in the document is taken instead.
  QString nodeId;
  int offset = 0;
  std::string pageUid;
};

struct SelectAllIntent {};
struct PasteIntent {};
struct CopyIntent { bool cut = false; };
struct ToggleCollapsedIntent { std::string blockUid; };
struct ToggleTodoIntent {};
struct RedoIntent {};
struct UndoIntent {};
// The index is where the block ends up, clamped to the page: on a page of 3 blocks, 9 means 2.
struct MoveBlockToIntent { std::string blockUid; int index = 0; };
struct MoveBlockDownIntent {};
struct MoveBlockUpIntent {};
struct OutdentIntent {};
struct IndentIntent {};
struct ClosePopupIntent {};
struct DismissQueryIntent {};
// An empty value is handed on to edit::SetBlockProp as it is.
struct SetBlockPropIntent { std::string blockUid; std::string key; std::optional<nlohmann::ordered_json> value; };
struct DuplicateBlockIntent { std::string blockUid; };
struct FocusBlockEndIntent { std::string blockUid; };
struct DeleteBlockIntent { std::string blockUid; };
// The text takes the place of the mention itself, which fills one document position.
struct UnlinkMentionIntent { MentionReference mention; std::string text; };
struct CompleteMentionIntent { std::string pageUid; };
struct InsertTextIntent { std::string text; };
struct ApplyStoredBlockIntent { BlockDraft draft; };
struct InsertBlockIntent { BlockSpec spec; };
struct ConvertBlockIntent { BlockType type; };
// With a range selected only `link` counts, and none takes the link off. With a bare caret
// `label`, or the link when the label is empty, is inserted as linked text, and no link means no
// change.
struct SetLinkIntent { std::optional<std::string> link; std::optional<std::string> label; };
// No color clears the highlight.
struct HighlightIntent { std::optional<std::string> color; };
struct ToggleMarkIntent { TextMark mark; };

using EditorIntent =
    std::variant<SelectAllIntent, PasteIntent, CopyIntent, ToggleCollapsedIntent, ToggleTodoIntent, RedoIntent,
                 UndoIntent, MoveBlockToIntent, MoveBlockDownIntent, MoveBlockUpIntent, OutdentIntent, IndentIntent,
                 ClosePopupIntent, DismissQueryIntent, SetBlockPropIntent, DuplicateBlockIntent, FocusBlockEndIntent,
                 DeleteBlockIntent, UnlinkMentionIntent, CompleteMentionIntent, InsertTextIntent,
                 ApplyStoredBlockIntent, InsertBlockIntent, ConvertBlockIntent, SetLinkIntent, HighlightIntent,
                 ToggleMarkIntent>;

}  // namespace vellumo
