// EmbedCaret: the caret beside a picture, file, divider or page-link row.
//
// The text field draws its caret as tall as the line, and the line of an
// embed is the whole object: beside a picture that is the picture's height.
// While the caret is in an embed's block this draws it instead, as tall as
// a line of body text, near the top of the object, blinking like the text
// field's own; the text field's caret is hidden meanwhile.
#pragma once

#include <functional>
#include <optional>

#include <QFont>
#include <QObject>
#include <QRectF>
#include <QTimer>

class QPainter;
class QTextEdit;

namespace vellumo {

class EmbedCaret final : public QObject {
  Q_OBJECT

 public:
  // `bodyFont` is asked each time: the text size may change while open.
  EmbedCaret(QTextEdit& edit, int caretWidth, std::function<QFont()> bodyFont);

  // The caret moved, the focus or the mode changed: takes over or gives
  // the caret back to the text field.
  void follow();
  // The caret's rectangle in viewport coordinates while it is beside an
  // embed, whether or not it is lit at this moment of its blink.
  std::optional<QRectF> rect() const;
  bool lit() const { return lit_; }
  // Paints it (in viewport coordinates) when shown and lit.
  void paint(QPainter& painter, const QColor& color) const;

 private:
  bool applies() const;
  void repaint();

  QTextEdit& edit_;
  int caretWidth_;
  std::function<QFont()> bodyFont_;
  QTimer blink_;
  bool active_ = false;
  bool lit_ = false;
};

}  // namespace vellumo
