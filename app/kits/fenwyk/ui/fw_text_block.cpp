/*
 * Applies a text style to a QLabel and reapplies it whenever its source may have changed. The
 * style setter, both watched scopes and a parent change all end in restyle(), which works out the
 * style afresh, so no resolved style is stored.
 */
#include "kits/fenwyk/ui/fw_text_block.h"

#include <QtCore/QEvent>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_text.h"

namespace vellumo::kits {

FwTextBlock::FwTextBlock(const QString& text, std::optional<FwTextStyle> style, QWidget* parent)
    : QLabel(text, parent), style_(std::move(style)) {
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTextFormat(Qt::PlainText);
  watchScopes();
  restyle();
}

void FwTextBlock::setStyle(std::optional<FwTextStyle> style) {
  style_ = std::move(style);
  restyle();
}

FwTextStyle FwTextBlock::effectiveStyle() const { return style_.value_or(FwText::title(this)); }

void FwTextBlock::restyle() {
  const FwTextStyle s = effectiveStyle();
  setFont(s.font());
  QPalette p = palette();
  // WindowText is the role a QLabel draws its text with; the other roles keep their values.
  p.setColor(QPalette::WindowText, s.color.toQColor());
  setPalette(p);
}

void FwTextBlock::changeEvent(QEvent* event) {
  // A new parent can mean new scopes above.
  if (event->type() == QEvent::ParentChange) restyle();
  QLabel::changeEvent(event);
}

void FwTextBlock::watchScopes() {
  FwConfig::watch(this, this, [this](const FwConfig&) { restyle(); });
  FwText::follow(this, this, [this] { restyle(); });
}

}  // namespace vellumo::kits
