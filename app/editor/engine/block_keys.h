// BlockKeys: what Enter, Backspace and Delete do to blocks.
//
// Plain text editing would split a block by copying its format and merge
// two blocks by keeping the first one's, which is wrong for blocks: a
// heading would go on as a heading, an empty list item could never end the
// list, and an embed would swallow text. The rules, for a caret in block B:
//
// Enter (an expanded selection is deleted first, in the same step)
//   - in a code block: a newline inside the block; at the end of a text that
//     already ends with an empty line, that line goes and a paragraph
//     follows (Enter twice leaves the code block);
//   - on an empty list item or to-do: one level out when it is indented,
//     else it becomes a paragraph (the list ends);
//   - at the end of B: a new empty block below at B's depth, of B's kind for
//     list items and to-dos (unchecked), a paragraph after anything else; a
//     collapsed toggle gets it after the blocks it hides;
//   - at the start of a non-empty B: an empty block of that kind above, the
//     caret stays with the text;
//   - in the middle: the text after the caret becomes a new block of B's
//     type and props below (an unchecked to-do, an expanded toggle);
//   - on an embed: an empty paragraph above (caret before it) or below.
// Backspace at the start of a block (nothing selected)
//   - a list item, to-do, heading, quote, callout, toggle or code block
//     becomes a paragraph with the same text and depth;
//   - an indented paragraph goes one level out;
//   - a paragraph at depth 0 joins the block above, which keeps its type
//     (the visible one, when that one is hidden under a collapsed toggle);
//     after an embed, an empty
//     paragraph goes and the caret moves onto the embed, and a non-empty one
//     removes the embed unless it holds an attachment.
// Delete at the end of a block joins the next block to it; before an embed
// it acts as Backspace after the embed does. Backspace or Delete on an
// embed removes it, unless it holds an attachment.
// Every change of type or depth rewrites the block with the format a freshly
// loaded block of that type and depth has.
#pragma once

namespace vellumo {

class EditorController;

enum class BlockKey { enter, backspace, forwardDelete };

struct BlockKeys {
  // Applies the key's rule at the controller's selection as one undoable
  // step. False when the key is left to plain text editing (a caret inside
  // text, Backspace or Delete over a selection).
  static bool handle(EditorController& controller, BlockKey key);
};

}  // namespace vellumo
