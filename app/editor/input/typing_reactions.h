// TypingReactions: what the editor does with text the user just typed.
//
// With markdown shortcuts on, typed prefixes turn the block into another
// kind ("# " a heading, "- " a bulleted item, "1. " a numbered item, "> " a
// quote, "--- " a divider before the block, "[] " a to-do, "```" a code
// block), two hyphens become an em dash, and a span closed by "**", "~~",
// "*" or "`" takes its mark. A web address followed by a space becomes a
// link either way. Nothing reacts inside a code block. Each reaction is one
// undoable step after the typing itself, so undo gives back what was typed.
//
// The view calls afterTyping once committed text reached the document (a
// key press or an input method's commit, never its preedit).
#pragma once

#include <QString>

namespace vellumo {

class EditorController;

// Text the user inserted: the node, the document offset where it went in,
// and the text.
struct TypedText {
  QString nodeId;
  int offset = 0;
  QString text;
};

class TypingReactions {
 public:
  TypingReactions(const TypingReactions&) = delete;
  TypingReactions& operator=(const TypingReactions&) = delete;
  // Borrows `controller`, which must outlive the reactions.
  TypingReactions(EditorController& controller, bool markdownShortcuts)
      : controller_(controller), markdownShortcuts_(markdownShortcuts) {}

  // Runs the reactions in order; the first that applies changes the page
  // and ends the run. True when one applied.
  bool afterTyping(const TypedText& typed);

 private:
  EditorController& controller_;
  bool markdownShortcuts_;
};

}  // namespace vellumo
