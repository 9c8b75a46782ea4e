/*
 * Tells a document's layout how much room each object character needs: once registered there, the
 * layout asks for sizes by the format's object type.
 */
#include "editor/document/inline_object_handler.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextDocument>

#include "editor/document/node_format.h"

namespace vellumo {

QSizeF InlineObjectHandler::intrinsicSize(QTextDocument* document, int /*position*/, const QTextFormat& format) {
  switch (format.objectType()) {
    case NodeFormat::kMentionObject: {
      // The chip's room before its title is known; the view re-lays it out.
      const QFontMetricsF metrics(document->defaultFont());
      return {metrics.horizontalAdvance(QStringLiteral("@Untitled")), metrics.height()};
    }
    case NodeFormat::kEmbedObject:
      // A text width of 600 with a margin of 4 gives 592.
      return {std::max<qreal>(document->textWidth(), 1) - 2 * document->documentMargin(), kEmbedHeight};
    // Unknown runs land here too.
    default:
      return {0, 0};
  }
}

void InlineObjectHandler::drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) {}

void InlineObjectHandler::registerWith(QTextDocument& document) {
  auto* layout = document.documentLayout();
  for (int type : {NodeFormat::kMentionObject, NodeFormat::kUnknownRunObject, NodeFormat::kEmbedObject}) {
    // Registering replaces the type's previous handler, so a repeated call takes the types back
    // from another one.
    layout->registerHandler(type, this);
  }
}

}  // namespace vellumo
