/*
 * Takes font and colour from the theme looked up through the label itself, so it restyles on
 * construction, before showing and after a change of parent.
 */
#include "pages/ui/hint_text.h"

#include <QEvent>

#include "kits/tessary/ty_text.h"

namespace vellumo {

HintText::HintText(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setWordWrap(true);
  restyle();
}

void HintText::restyle() {
  const kits::FwTextStyle style = kits::TyText::captionSecondary(this);
  setFont(style.font());
  // Starts from the current palette, so the other roles stay.
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, style.color.toQColor());
  setPalette(palette);
}

void HintText::showEvent(QShowEvent* event) {
  restyle();
  QLabel::showEvent(event);
}

void HintText::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::ParentChange) restyle();
}

}  // namespace vellumo
