#include "editor/document/lazy_relayout.h"

#include <QAbstractTextDocumentLayout>
#include <QSignalBlocker>

namespace vellumo {

void LazyRelayout::run(QTextDocument& document, const std::function<void()>& change, qreal laidOutTo) {
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  const QSignalBlocker quietDocument(document);
  const QSignalBlocker quietLayout(layout);
  const QSizeF size = document.pageSize();
  if (size.isNull()) {
    change();
    return;
  }
  // The layout ignores changes while it has no page size.
  document.setPageSize(QSizeF(0, 0));
  change();
  document.setPageSize(size);
  // A hit test lays the document out down to its point, and no further.
  if (laidOutTo > 0) layout->hitTest(QPointF(0, laidOutTo), Qt::FuzzyHit);
}

}  // namespace vellumo
