// TyCellEditSession: the rules of one in-place cell editor, without a
// widget.
//
// The editor ends once, with one of four exits. Commit, next and previous
// hand the text to the owner first; the owner may refuse it, and the editor
// then stays open. Cancel drops the edit without asking. Once ended the
// session ignores everything; the table's controller (when the editor sits
// in a table) is told how the edit ended.
#pragma once
#include <QtCore/QString>
#include <functional>

#include "kits/tessary/table/ty_cell_position.h"

namespace vellumo::kits {

class TyDataTableController;

class TyCellEditSession {
 public:
  using Submit = std::function<bool(const QString& text, TyCellExit exit)>;

  explicit TyCellEditSession(Submit onSubmit) : onSubmit_(std::move(onSubmit)) {}

  void setController(TyDataTableController* controller) { controller_ = controller; }
  bool done() const { return done_; }

  void finish(const QString& text, TyCellExit exit);
  void cancel();
  // Focus left the editor: commit, unless the editor has ended.
  void focusLost(const QString& text) { finish(text, TyCellExit::commit); }

  // The editor's keys: Enter commits, Escape cancels, Tab moves on (Shift
  // back); their repeats are swallowed. Nothing while an input method is
  // composing. True: handled here, the text field does not see it.
  bool key(int key, bool shift, bool repeat, bool composing, const QString& text);

 private:
  Submit onSubmit_;
  TyDataTableController* controller_ = nullptr;
  bool done_ = false;
};

}  // namespace vellumo::kits
