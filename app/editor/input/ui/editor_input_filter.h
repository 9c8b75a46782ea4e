// EditorInputFilter: a page editor's typing and clipboard keys.
//
// Installed on the QTextEdit that shows the page. Copy, cut and paste go to
// the editor's intents (block types survive inside the app; other programs
// get plain text). Typed text and an input method's committed text are let
// through to the edit first, then handed to the typing reactions; an input
// method's preedit text is never seen by them. A composition started over
// a selection removes the selection with its first preedit text; the text
// that ends it joins that removal's undo step.
#pragma once

#include <QInputMethodEvent>
#include <QObject>
#include <QPointer>
#include <QTextEdit>

namespace vellumo {

class EditorController;
class TypingReactions;

class EditorInputFilter final : public QObject {
  Q_OBJECT

 public:
  // Borrows all three; the controller and reactions must outlive the filter.
  EditorInputFilter(QTextEdit& edit, EditorController& controller, TypingReactions& reactions);
  ~EditorInputFilter() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Lets the edit handle `event`, then reacts to `text` typed where the
  // selection started.
  void insertThenReact(QEvent* event, const QString& text);
  void followComposition(const QInputMethodEvent& input);

  QPointer<QTextEdit> edit_;
  EditorController& controller_;
  TypingReactions& reactions_;
  bool forwarding_ = false;
  bool composing_ = false;
  bool joinCommit_ = false;  // the composition's start removed a selection
};

}  // namespace vellumo
