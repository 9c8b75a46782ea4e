// InlineObjectHandler: the layout's handler of our object characters.
//
// A mention takes the width of its chip, an unknown run takes no room, and
// an embed takes the text width at a fixed height; what they look like is
// painted by the page view, so drawObject draws nothing here.
#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QTextObjectInterface>

namespace vellumo {

class InlineObjectHandler final : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

 public:
  static constexpr qreal kEmbedHeight = 32;

  QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                  const QTextFormat& format) override;
  // Registers this handler for every object type of ours on the document's layout.
  void registerWith(QTextDocument& document);
};

}  // namespace vellumo
