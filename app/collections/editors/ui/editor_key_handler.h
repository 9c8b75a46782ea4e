// EditorKeyHandler: gives the keys of a value editor's input their meaning
// (commit, line break, confirm with the platform modifier, cancel, moving a
// highlight). It watches the input's events without taking the focus: a key
// with an action runs it and goes no further; any other key, and every key
// without an action, reaches the input and then the views around it (an
// editor without onEscape leaves Escape to its popover). While an input
// method composes text, Enter and Escape are the input method's: they run
// no action and go no further than the input.
//
//   auto* keys = EditorKeyHandler::wrap(field->editor(), {.onEnter = [=] { keep(); }});
#pragma once

#include <QtCore/QObject>

#include <functional>

namespace vellumo {

struct EditorKeyActions {
  std::function<void()> onEnter, onShiftEnter, onModEnter, onEscape, onUp, onDown;
};

class EditorKeyHandler final : public QObject {
 public:
  // Watches `input`, which owns the handler.
  static EditorKeyHandler* wrap(QObject* input, EditorKeyActions actions);

  // An input method is composing text in the input (a preedit is shown).
  bool isComposing() const { return composing_; }
  void setActions(EditorKeyActions actions) { actions_ = std::move(actions); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  EditorKeyHandler(QObject* input, EditorKeyActions actions);
  EditorKeyActions actions_;
  bool composing_ = false;
};

}  // namespace vellumo
