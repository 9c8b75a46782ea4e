#include "editor/ui/embed_caret.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextEdit>

#include "editor/document/document_nodes.h"
#include "editor/ui/page_object_handler.h"

namespace vellumo {

EmbedCaret::EmbedCaret(QTextEdit& edit, int caretWidth, std::function<QFont()> bodyFont)
    : edit_(edit), caretWidth_(caretWidth), bodyFont_(std::move(bodyFont)) {
  connect(&blink_, &QTimer::timeout, this, [this] {
    lit_ = !lit_;
    repaint();
  });
}

bool EmbedCaret::applies() const {
  const QTextCursor cursor = edit_.textCursor();
  return !edit_.isReadOnly() && edit_.hasFocus() && !cursor.hasSelection() &&
         DocumentNodes::kindOf(cursor.block()) == NodeKind::embed;
}

void EmbedCaret::follow() {
  const bool now = applies();
  // Off before and after (the caret moved within text, a key typed):
  // nothing to draw again, and the text field's caret is as it was.
  if (!now && !active_) return;
  if (active_) repaint();  // where it was
  active_ = now;
  // The text field draws no caret of its own while this one is shown.
  edit_.setCursorWidth(now ? 0 : caretWidth_);
  blink_.stop();
  lit_ = now;
  if (!now) return;
  const int flash = QApplication::cursorFlashTime();
  if (flash > 0) blink_.start(flash / 2);
  repaint();
}

std::optional<QRectF> EmbedCaret::rect() const {
  if (!active_) return std::nullopt;
  const QRect line = edit_.cursorRect();
  const qreal height = QFontMetricsF(bodyFont_()).height();
  // The object's drawing starts below its spacing; a short row (a page
  // link, a divider) centres the caret, a tall one keeps it at its top.
  const qreal objectTop = line.top() + PageObjectHandler::kEmbedSpace;
  const qreal objectHeight = std::max<qreal>(0, line.height() - 2 * PageObjectHandler::kEmbedSpace);
  const qreal top = objectTop + std::max<qreal>(0, (std::min(objectHeight, 2 * height) - height) / 2);
  return QRectF(line.left(), top, caretWidth_, height);
}

void EmbedCaret::paint(QPainter& painter, const QColor& color) const {
  const auto shown = rect();
  if (!shown || !lit_) return;
  painter.fillRect(*shown, color);
}

void EmbedCaret::repaint() {
  if (const auto shown = rect()) edit_.viewport()->update(shown->toAlignedRect().adjusted(-1, -1, 1, 1));
}

}  // namespace vellumo
