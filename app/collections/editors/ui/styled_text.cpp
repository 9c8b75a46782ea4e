#include "collections/editors/ui/styled_text.h"

#include <QtWidgets/QLabel>

namespace vellumo {

void applyTextStyle(QLabel* label, const kits::FwTextStyle& style) {
  label->setFont(style.font());
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, style.color.toQColor());
  palette.setColor(QPalette::Text, style.color.toQColor());
  label->setPalette(palette);
}

}  // namespace vellumo
