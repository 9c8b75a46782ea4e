/*
 * Paints the theme's background and, when a kind is given, centres a title and a progress bar on
 * it in a column of fixed width. The constructor builds everything; after that a theme change
 * repaints the background here, while the title restyles itself.
 */
#include "ui_services/ui/swap_screen.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/ui/fw_progress_bar.h"
#include "kits/tessary/ty_text.h"
#include "l10n/app_localizations.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {

SwapScreen::SwapScreen(std::optional<Kind> kind, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("workspace-swap"));
  kits::KitScope<kits::AppTheme>::watch(this, this, [this](const kits::AppTheme&) { update(); });
  // The theme watch is already set up at this point, so the bare background follows the theme too.
  if (!kind) return;
  const AppLocalizations texts = AppLocalizations::of(parent ? static_cast<QObject*>(parent) : this);
  const QString title = *kind == Kind::restore ? texts.restoringProgress() : texts.erasingProgress();

  auto* outer = new QVBoxLayout(this);
  auto* column = new QWidget(this);
  column->setFixedWidth(kColumnWidth);
  auto* inner = new QVBoxLayout(column);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);
  auto* label = new StyledLabel(title, [](const QObject* c) { return kits::TyText::titleStrong(c); }, column);
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  inner->addWidget(label);
  inner->addSpacing(12);
  auto* bar = new kits::FwProgressBar(column);
  // Without a value the bar is indeterminate.
  bar->setValue(std::nullopt);
  bar->setBarHeight(kBarHeight);
  bar->setSemanticLabel(title);
  inner->addWidget(bar);
  // This stretch and the equal one after the column share the spare height, which keeps the column
  // in the vertical middle.
  outer->addStretch(1);
  outer->addWidget(column, 0, Qt::AlignHCenter);
  outer->addStretch(1);
}

void SwapScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kits::FwTheme::of(this).background.toQColor());
}

}  // namespace vellumo
