// TextEditBinding: a QTextEdit showing an open page's document.
//
// The edit shows the controller's QTextDocument; its cursor and typing style
// are the composer's selection and typing style, both ways. The binding is
// the only thing between the widget and the engine.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTextEdit>

namespace vellumo {

class EditorController;

class TextEditBinding final : public QObject {
  Q_OBJECT

 public:
  // Borrows both; the controller must outlive the binding.
  TextEditBinding(QTextEdit& edit, EditorController& controller);
  ~TextEditBinding() override;

 private:
  void pullSelection();
  void pushSelection();

  QPointer<QTextEdit> edit_;
  EditorController& controller_;
  bool syncing_ = false;
  // The composer's typing style last taken from or given to the edit.
  int shownTypingRevision_ = 0;
};

}  // namespace vellumo
