// UndoStepJoin: makes the last step Qt recorded open to more commands.
//
// QTextCursor::joinPreviousEditBlock joins the last step only when that step
// is an edit block. A lone command (Qt records Backspace and Delete without
// one) stays a step of its own, and what is joined to it would be undone
// alone. openLastStep turns such a command into a one-command edit block
// first, so that what the caller appends inside joinPreviousEditBlock is
// undone and redone with it.
#pragma once

class QTextDocument;

namespace vellumo {

struct UndoStepJoin {
  static void openLastStep(QTextDocument& document);
};

}  // namespace vellumo
