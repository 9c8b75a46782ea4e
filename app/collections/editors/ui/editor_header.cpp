/*
 * Shows a title and a subtitle, and fits the title to the current width again on each resize.
 * title_ keeps the full text while the label holds the cut one, so title() and the accessible
 * label stay complete. A change of palette or parent renews the styles, since either can bring
 * another theme.
 */
#include "collections/editors/ui/editor_header.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_text.h"
#include "collections/editors/ui/styled_text.h"

namespace vellumo {

EditorHeader::EditorHeader(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), title_(title) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  titleLabel_ = new QLabel(this);
  titleLabel_->setObjectName(QStringLiteral("value-editor-title"));
  titleLabel_->setTextFormat(Qt::PlainText);
  kits::setAccessibleRole(titleLabel_, QAccessible::Heading);
  kits::setAccessibleLabel(titleLabel_, title);
  column->addWidget(titleLabel_);
  subtitleLabel_ = new QLabel(this);
  subtitleLabel_->setObjectName(QStringLiteral("value-editor-subtitle"));
  subtitleLabel_->setTextFormat(Qt::PlainText);
  subtitleLabel_->setWordWrap(true);
  column->addWidget(subtitleLabel_);
  setSubtitle(subtitle);
  restyle();
}

void EditorHeader::setSubtitle(const QString& subtitle) {
  subtitleLabel_->setText(subtitle);
  // An empty subtitle is hidden, so that it takes no line and no spacing in the column.
  subtitleLabel_->setVisible(!subtitle.isEmpty());
}

QString EditorHeader::subtitle() const { return subtitleLabel_->text(); }

void EditorHeader::restyle() {
  applyTextStyle(titleLabel_, kits::TyText::titleStrong);
  applyTextStyle(subtitleLabel_, kits::TyText::captionSecondary);
  // Measured after the style is applied, because the font decides where the cut falls. Cutting
  // title_ and not the label's text brings characters back when the header widens.
  const QFontMetrics metrics(titleLabel_->font());
  titleLabel_->setText(metrics.elidedText(title_, Qt::ElideRight, std::max(0, width())));
}

void EditorHeader::resizeEvent(QResizeEvent*) { restyle(); }

void EditorHeader::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) restyle();
  QWidget::changeEvent(event);
}

}  // namespace vellumo
