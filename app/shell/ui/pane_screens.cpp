/*
 * Maps each kind of route to the functions that build and update its screen. A pane asks build()
 * for a new screen and update() to bring an existing one to another route. A kind that yields no
 * screen gets a placeholder with just the toolbar header.
 */
#include "shell/ui/pane_screens.h"

#include <QPainter>
#include <QVBoxLayout>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ui/ty_header_bar.h"

namespace vellumo {

void PaneScreens::add(TabRouteKind kind, Builder build, Updater update) {
  // Adding a kind again replaces both of its functions.
  entries_[kind] = Entry{std::move(build), std::move(update)};
}

PaneContent* PaneScreens::build(const TabRoute& route, const PaneToolbar& toolbar, QWidget* parent) const {
  const auto found = entries_.find(route.kind());
  if (found != entries_.end() && found->second.build) {
    // A builder may decline by returning null, which leads to the placeholder just as a missing
    // builder does.
    if (PaneContent* screen = found->second.build(route, toolbar, parent)) return screen;
  }
  auto* placeholder = new PanePlaceholder(route.isPageOrCollection(), parent);
  placeholder->setToolbar(toolbar);
  return placeholder;
}

void PaneScreens::update(PaneContent& screen, const TabRoute& route) const {
  const auto found = entries_.find(route.kind());
  // Without an updater the screen is left unchanged.
  if (found != entries_.end() && found->second.update) found->second.update(screen, route);
}

PanePlaceholder::PanePlaceholder(bool decorate, QWidget* parent)
    : PaneContent(parent), header_(new kits::TyHeaderBar({}, this)), decorate_(decorate) {
  setObjectName(QStringLiteral("pane-placeholder"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header_);
  // Keeps the header at the top.
  column->addStretch(1);
}

void PanePlaceholder::setToolbar(const PaneToolbar& toolbar) { applyPaneToolbar(*header_, toolbar, {}, decorate_); }

void PanePlaceholder::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kits::FwTheme::of(this).background.toQColor());
}

}  // namespace vellumo
