/*
 * Accepts drags that carry URLs, shows a highlight while one hovers, and on drop passes the local
 * paths with the drop position to the callback. The dragging flag links the event handlers to
 * painting: enter sets it, while leave, drop and disabling clear it. Nothing is painted while it
 * is false.
 */
#include "kits/tessary/ui/ty_drop_target.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {

TyDroppedFile TyDroppedFile::of(const QString& path, bool isDirectory) {
  // For "/tmp/a.txt" the last slash is at 4, so the name starts at 5 and is "a.txt".
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return {path, slash < 0 ? path : path.mid(slash + 1), isDirectory};
}

TyDropTarget::TyDropTarget(QWidget* parent) : QWidget(parent) {
  setAcceptDrops(true);
  setAccessibleRole(this, QAccessible::Grouping);
  setAccessibleLabel(this, TessaryTexts::english().areaToDropFiles());
}

void TyDropTarget::setDropEnabled(bool enabled) {
  enabled_ = enabled;
  setAcceptDrops(enabled);
  // Disabling in the middle of a drag also removes the highlight.
  if (!enabled) setDragging(false);
}

void TyDropTarget::setDragging(bool dragging) {
  if (dragging == dragging_) return;
  dragging_ = dragging;
  update();
}

void TyDropTarget::dragEnterEvent(QDragEnterEvent* e) {
  // This checks for URLs of any kind; whether they are local is sorted out on drop.
  if (!enabled_ || !e->mimeData()->hasUrls()) return e->ignore();
  e->acceptProposedAction();
  setDragging(true);
}

void TyDropTarget::dragLeaveEvent(QDragLeaveEvent*) { setDragging(false); }

void TyDropTarget::dropEvent(QDropEvent* e) {
  // Qt sends no leave event after a drop, so the highlight is cleared here, ahead of the early
  // return.
  setDragging(false);
  if (!enabled_) return e->ignore();
  std::vector<TyDroppedFile> files;
  for (const QUrl& url : e->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    files.push_back(TyDroppedFile::of(path, QFileInfo(path).isDir()));
  }
  e->acceptProposedAction();
  // Non-local URLs were skipped, so two files and a web link arrive as two entries, and a web link
  // alone calls nothing.
  if (!files.empty() && onDrop_) onDrop_(files, e->position());
}

void TyDropTarget::paintEvent(QPaintEvent*) {
  if (!dragging_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const FwTheme t = FwTheme::of(this);
  // The 2-wide pen is centred on this line and covers 1 to 3 points from the edge, so the widget's
  // bounds don't clip it.
  const QRectF frame = QRectF(rect()).adjusted(2, 2, -2, -2);
  TyPaint::roundedFill(p, frame, 8, TyColors::accentOverlay(t));
  QPen pen(t.accent.toQColor(), 2);
  pen.setDashPattern({3, 2});  // in stroke widths: 6 on, 4 off
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(frame, 8, 8);
  const QString label = label_.isEmpty() ? TessaryTexts::of(this).areaToDropFiles() : label_;
  const FwTextStyle style = TyText::bodyStrong(this);
  // The chip leaves 12 on each side of the label and 8 above and below: a label 100 wide gives a
  // chip of 124.
  const double w = TyPaint::textWidth(label, style) + 24;
  const double h = QFontMetricsF(style.font()).height() + 16;
  const QRectF chip(width() / 2.0 - w / 2, height() / 2.0 - h / 2, w, h);
  TyPaint::roundedFill(p, chip.translated(0, 4), 8, t.text.withAlpha(0.08));
  TyPaint::roundedFill(p, chip, 8, t.surface);
  TyPaint::text(p, chip, label, style.withEllipsis(false), Qt::AlignCenter);
}

}  // namespace vellumo::kits
