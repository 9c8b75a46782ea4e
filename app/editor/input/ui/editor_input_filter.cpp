#include "editor/input/ui/editor_input_filter.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>

#include <algorithm>
#include <initializer_list>
#include <vector>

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

// The key combinations of one standard key, read from the platform once:
// QKeyEvent::matches builds the platform's list of them anew on every call,
// and every key typed is asked about several.
class StandardKeyCombinations {
 public:
  explicit StandardKeyCombinations(std::initializer_list<QKeySequence::StandardKey> keys) {
    for (const auto key : keys) {
      for (const QKeySequence& sequence : QKeySequence::keyBindings(key)) {
        if (sequence.count() == 1) combinations_.push_back(sequence[0].toCombined());
      }
    }
  }

  // As QKeyEvent::matches for any of the keys: the keypad and group switch
  // modifiers make no difference.
  bool matches(const QKeyEvent& key) const {
    const int pressed = key.keyCombination().toCombined() & ~int(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    return std::find(combinations_.begin(), combinations_.end(), pressed) != combinations_.end();
  }

 private:
  std::vector<int> combinations_;
};

// Keys that take the caret or the selection to the end of the page, or
// over all of it: the page is whole first. Every other key acts where the
// caret is, which a long page still coming in already holds.
bool reachesPageEnd(const QKeyEvent& key) {
  static const StandardKeyCombinations keys{QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument,
                                            QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage,
                                            QKeySequence::SelectAll};
  return keys.matches(key);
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
    static const StandardKeyCombinations copyKeys{QKeySequence::Copy};
    static const StandardKeyCombinations cutKeys{QKeySequence::Cut};
    static const StandardKeyCombinations pasteKeys{QKeySequence::Paste};
    if (const bool cut = cutKeys.matches(*key); cut || copyKeys.matches(*key)) {
      controller_.handleIntent(CopyIntent{cut});
      return true;
    }
    if (pasteKeys.matches(*key)) {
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
