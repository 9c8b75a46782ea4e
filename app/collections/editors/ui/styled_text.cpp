/*
 * Styles a label at once, then leaves a child object on it that filters the label's events and
 * styles it again on each show. The style is computed afresh each time, so a changed theme is
 * picked up at the next show.
 */
#include "collections/editors/ui/styled_text.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>

namespace vellumo {
namespace {

void apply(QLabel* label, const kits::FwTextStyle& style) {
  label->setFont(style.font());
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, style.color.toQColor());
  palette.setColor(QPalette::Text, style.color.toQColor());
  label->setPalette(palette);
}

// Lives on the label and styles it again whenever it is shown.
class StyleOnShow final : public QObject {
 public:
  StyleOnShow(QLabel* label, TextStyleOf style) : QObject(label), label_(label), style_(std::move(style)) {
    label->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::Show) apply(label_, style_(label_));
    // False lets the label go on to handle the event itself.
    return false;
  }

 private:
  QLabel* label_;
  TextStyleOf style_;
};

}  // namespace

void applyTextStyle(QLabel* label, TextStyleOf style) {
  apply(label, style(label));
  // The label is the filter's QObject parent and so deletes it.
  new StyleOnShow(label, std::move(style));
}

}  // namespace vellumo
