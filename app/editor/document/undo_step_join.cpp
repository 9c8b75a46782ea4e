#include "editor/document/undo_step_join.h"

#include <QTextDocument>
#include <QtGui/private/qtextdocument_p.h>

namespace vellumo {
namespace {

// Qt's history and its position are private: an explicit instantiation may
// name a private member (the language checks no access there), which hands
// us a pointer to it.
QList<QTextUndoCommand> QTextDocumentPrivate::*historyMember();
int QTextDocumentPrivate::*positionMember();

template <QList<QTextUndoCommand> QTextDocumentPrivate::*History, int QTextDocumentPrivate::*Position>
struct HistoryOf {
  friend QList<QTextUndoCommand> QTextDocumentPrivate::*historyMember() { return History; }
  friend int QTextDocumentPrivate::*positionMember() { return Position; }
};
template struct HistoryOf<&QTextDocumentPrivate::undoStack, &QTextDocumentPrivate::undoState>;

}  // namespace

void UndoStepJoin::openLastStep(QTextDocument& document) {
  QTextDocumentPrivate* d = QTextDocumentPrivate::get(&document);
  QList<QTextUndoCommand>& history = d->*historyMember();
  const int position = d->*positionMember();
  if (position <= 0 || position > history.size()) return;
  QTextUndoCommand& last = history[position - 1];
  if (last.block_part) return;
  last.block_part = true;
  last.block_end = true;
}

}  // namespace vellumo
