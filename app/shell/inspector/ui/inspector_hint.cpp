#include "shell/inspector/ui/inspector_hint.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kits/tessary/ty_text.h"

namespace vellumo {

void addInspectorHint(QVBoxLayout* column, QWidget* list, const QString& text, const QString& key, int inset) {
  column->setContentsMargins(inset, inset, inset, inset);
  auto* hint = new QLabel(text, list);
  hint->setObjectName(key);
  hint->setTextFormat(Qt::PlainText);
  hint->setWordWrap(true);
  // The list is not in its scroll area yet: its parent carries the theme.
  const kits::FwTextStyle style = kits::TyText::captionSecondary(list->parentWidget() ? list->parentWidget() : list);
  hint->setFont(style.font());
  QPalette palette = hint->palette();
  palette.setColor(QPalette::WindowText, style.color.toQColor());
  hint->setPalette(palette);
  column->addWidget(hint);
  column->addStretch(1);
}

}  // namespace vellumo
