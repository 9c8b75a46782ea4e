/*
 * Builds a centred panel that stacks an optional icon, a title, an optional message and an
 * optional row of actions. The widgets stay children of the panel, while rebuild() empties the
 * column and fills it again whenever an optional part changes, so absent parts leave no gap.
 * Colours and fonts are applied separately by restyle(), which runs again when the widget is shown
 * or gets another parent.
 */
#include "kits/tessary/ui/ty_empty_state.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_flow_row.h"

namespace vellumo::kits {
namespace {

QLabel* centredLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // Plain text keeps markup characters in a title or message visible as typed.
  label->setTextFormat(Qt::PlainText);
  return label;
}

void applyStyle(QLabel* label, const FwTextStyle& style) {
  label->setFont(style.font());
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, style.color.toQColor());
  label->setPalette(pal);
}

}  // namespace

TyEmptyState::TyEmptyState(const QString& title, QWidget* parent) : QWidget(parent) {
  // The panel takes the width up to its maximum; what is left goes evenly
  // to both sides, and the height it does not need above and below.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* across = new QHBoxLayout;
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("ty-empty-state-panel"));
  panel_->setMaximumWidth(kMaxWidth);
  panel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  across->addStretch(1);
  // The 1:1000:1 stretch gives the panel nearly all the width until its maximum stops it; the two
  // equal side stretches then share the rest.
  across->addWidget(panel_, 1000);
  across->addStretch(1);
  outer->addStretch(1);
  outer->addLayout(across);
  outer->addStretch(1);
  column_ = new QVBoxLayout(panel_);
  column_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column_->setSpacing(0);
  title_ = centredLabel(panel_);
  title_->setObjectName(QStringLiteral("ty-empty-state-title"));
  setAccessibleRole(title_, QAccessible::Heading);
  message_ = centredLabel(panel_);
  message_->setObjectName(QStringLiteral("ty-empty-state-message"));
  auto* row = new TyFlowRow(8, {}, panel_);
  row->setCentred(true);
  actions_ = row;
  FwText::follow(this, this, [this] { restyle(); });
  // The labels and the action row must exist by now, since setTitle() and rebuild() use them.
  setTitle(title);
  rebuild();
}

void TyEmptyState::setTitle(const QString& title) {
  title_->setText(title);
  setAccessibleLabel(title_, title);
}

void TyEmptyState::setMessage(const QString& message) {
  message_->setText(message);
  rebuild();
}

void TyEmptyState::setIcon(std::optional<FwIcons> icon) {
  delete icon_;
  // Cleared at once because restyle() and rebuild() test this pointer and must not see the deleted
  // icon.
  icon_ = nullptr;
  if (icon) icon_ = new FwIcon(*icon, 32, panel_);
  // A new icon gets its theme colour here.
  restyle();
  rebuild();
}

void TyEmptyState::setActions(std::vector<QWidget*> actions) {
  auto* row = static_cast<TyFlowRow*>(actions_);
  // The row is emptied before the new actions go in, so a second call replaces the first set.
  row->clear();
  actionViews_ = std::move(actions);
  for (auto* a : actionViews_) row->add(a);
  rebuild();
}

// Deleting a layout item does not delete its widget, so the same labels and row can be added
// again. With an icon and actions but no message, the column is icon, 12, title, 16, actions.
void TyEmptyState::rebuild() {
  while (QLayoutItem* item = column_->takeAt(0)) delete item;
  if (icon_) {
    column_->addWidget(icon_, 0, Qt::AlignHCenter);
    column_->addSpacing(12);
  }
  column_->addWidget(title_);
  const bool hasMessage = !message_->text().isEmpty();
  // Leaving a widget out of the layout does not hide it; it would stay visible at its old place in
  // the panel.
  message_->setVisible(hasMessage);
  if (hasMessage) {
    column_->addSpacing(8);
    column_->addWidget(message_);
  }
  actions_->setVisible(!actionViews_.empty());
  if (!actionViews_.empty()) {
    column_->addSpacing(16);
    column_->addWidget(actions_);
  }
}

void TyEmptyState::restyle() {
  const FwTheme t = FwTheme::of(this);
  // Ellipsis is switched off because these labels wrap onto more lines.
  applyStyle(title_, TyText::heading(this).withEllipsis(false));
  applyStyle(message_, TyText::body(this).withColor(t.textSecondary).withEllipsis(false));
  if (icon_) icon_->setColor(t.textSecondary);
}

void TyEmptyState::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The theme and text styles are looked up through this widget, so they are fetched again when it
  // appears.
  restyle();
}

void TyEmptyState::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::ParentChange) restyle();
}

}  // namespace vellumo::kits
