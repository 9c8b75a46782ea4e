/*
 * Applies a theme's text style to the label and remembers its height for recently asked widths.
 * restyle() changes the font, which is part of shape(), so the next heightForWidth drops heights
 * measured with the old one.
 */
#include "ui_services/ui/styled_label.h"

#include <QtCore/QEvent>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"

namespace vellumo {

StyledLabel::StyledLabel(const QString& text, Style style, QWidget* parent)
    : QLabel(text, parent), style_(std::move(style)) {
  setTextFormat(Qt::PlainText);
  kits::FwText::follow(this, this, [this] { restyle(); });
  restyle();
}

void StyledLabel::restyle() {
  const kits::FwTextStyle style = style_(this);
  setFont(style.font());
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, style.color.toQColor());
  // Links inside it take the theme's accent.
  palette.setColor(QPalette::Link, kits::FwTheme::of(this).accent.toQColor());
  setPalette(palette);
}

StyledLabel::Shape StyledLabel::shape() const {
  return {text(), font(), wordWrap(), int(textFormat()), margin(), indent(), contentsMargins()};
}

int StyledLabel::heightForWidth(int width) const {
  Shape now = shape();
  // QLabel's setters are not virtual, so a new text or margin is noticed here, by comparison, at
  // the next ask.
  if (!(now == heightShape_)) {
    heights_.clear();
    heightShape_ = std::move(now);
  }
  for (const auto& [w, h] : heights_)
    if (w == width) return h;
  const int h = QLabel::heightForWidth(width);
  constexpr std::size_t kKept = 6;
  // The entry stored first goes, even if it was just used: a seventh width pushes out the first.
  if (heights_.size() >= kKept) heights_.erase(heights_.begin());
  heights_.emplace_back(width, h);
  return h;
}

void StyledLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // A new parent can bring the label under another theme.
  if (event->type() == QEvent::ParentChange) restyle();
}

}  // namespace vellumo
