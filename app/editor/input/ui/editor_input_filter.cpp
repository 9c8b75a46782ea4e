#include "editor/input/ui/editor_input_filter.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>

#include "editor/document/document_nodes.h"
#include "editor/engine/editor_controller.h"
#include "editor/input/typing_reactions.h"

namespace vellumo {
namespace {

bool isTypedText(const QKeyEvent& key) {
  if (key.text().isEmpty() || (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0) return false;
  for (QChar c : key.text()) {
    if (!c.isPrint()) return false;
  }
  return true;
}

// Keys that take the caret or the selection to the end of the page, or
// over all of it: the page is whole first. Every other key acts where the
// caret is, which a long page still coming in already holds.
bool reachesPageEnd(const QKeyEvent& key) {
  return key.matches(QKeySequence::MoveToEndOfDocument) || key.matches(QKeySequence::SelectEndOfDocument) ||
         key.matches(QKeySequence::MoveToNextPage) || key.matches(QKeySequence::SelectNextPage) ||
         key.matches(QKeySequence::SelectAll);
}

}  // namespace

EditorInputFilter::EditorInputFilter(QTextEdit& edit, EditorController& controller, TypingReactions& reactions)
    : edit_(&edit), controller_(controller), reactions_(reactions) {
  edit.installEventFilter(this);
}

EditorInputFilter::~EditorInputFilter() {
  if (edit_) edit_->removeEventFilter(this);
}

bool EditorInputFilter::eventFilter(QObject* watched, QEvent* event) {
  // Typing goes on while a long page is still coming in; whatever changes
  // blocks completes it on its way (see EditorController::load).
  if (watched == edit_ && event->type() == QEvent::KeyPress && reachesPageEnd(*static_cast<QKeyEvent*>(event))) {
    controller_.ensureComplete();
  }
  if (forwarding_ || watched != edit_ || edit_->isReadOnly()) return false;
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)) {
      controller_.handleIntent(CopyIntent{key->matches(QKeySequence::Cut)});
      return true;
    }
    if (key->matches(QKeySequence::Paste)) {
      controller_.handleIntent(PasteIntent{});
      return true;
    }
    if (isTypedText(*key)) {
      insertThenReact(event, key->text());
      return true;
    }
    return false;
  }
  if (event->type() == QEvent::InputMethod) {
    const auto* input = static_cast<QInputMethodEvent*>(event);
    if (input->commitString().isEmpty()) {
      followComposition(*input);
      return false;
    }
    insertThenReact(event, input->commitString());
    composing_ = !input->preeditString().isEmpty();
    return true;
  }
  return false;
}

void EditorInputFilter::followComposition(const QInputMethodEvent& input) {
  const bool starting = !composing_ && !input.preeditString().isEmpty();
  if (starting) joinCommit_ = edit_->textCursor().hasSelection();
  composing_ = !input.preeditString().isEmpty();
  // Given up without text: the removal stays a step of its own.
  if (!composing_) joinCommit_ = false;
}

void EditorInputFilter::insertThenReact(QEvent* event, const QString& text) {
  const QTextCursor before = edit_->textCursor();
  const int start = before.selectionStart();
  const QTextBlock block = edit_->document()->findBlock(start);
  const TypedText typed{DocumentNodes::idOf(block), start - block.position(), text};
  const bool join = joinCommit_ && event->type() == QEvent::InputMethod;
  joinCommit_ = false;
  forwarding_ = true;
  if (join) {
    controller_.document().joinLastStep([&] { QCoreApplication::sendEvent(edit_, event); });
  } else {
    QCoreApplication::sendEvent(edit_, event);
  }
  forwarding_ = false;
  if (!edit_) return;
  // Text that replaced a selection across blocks may have removed a to-do
  // of a nested run: the run is repaired within the same step, before the
  // typing reactions look at it (a key's own handler does the same).
  controller_.repairTodoDepths();
  reactions_.afterTyping(typed);
}

}  // namespace vellumo
