/*
 * Shows one panel at a time, chosen by `show` from the route: an inspector, a map panel or the
 * column's own info panel. `show` first tries to keep the current panel, then a kept inspector,
 * then a newly built one, and `replace` makes the swap. `replace` also records kind, uid and tab,
 * which the next `show` compares against.
 */
#include "shell/ui/workspace_inspector_column.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_tabbed_panel.h"
#include "shell/ui/shell_texts_at.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {
constexpr int kInfoInset = 16;
}

WorkspaceInspectorColumn::WorkspaceInspectorColumn(InspectorSlot slot, InspectorCallbacks callbacks, QWidget* parent)
    : QWidget(parent), slot_(std::move(slot)), callbacks_(std::move(callbacks)) {
  setObjectName(QStringLiteral("workspace-inspector"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void WorkspaceInspectorColumn::show(const std::optional<TabRoute>& route, int tab) {
  const bool pageLike = route && route->isPageOrCollection() && slot_.build;
  if (pageLike) {
    const std::string uid = *route->uid();
    // The same page on the same tab leaves the panel alone. On another tab without `setTab`,
    // control goes on to build a new inspector.
    if (shown_ == Shown::inspector && uid == uid_ && panel_) {
      if (tab == tab_) return;
      if (slot_.setTab) {
        slot_.setTab(*panel_, tab);
        tab_ = tab;
        return;
      }
    }
    if (QWidget* again = takeKept(uid, tab)) {
      replace(again, Shown::inspector, uid, tab);
      return;
    }
    // A builder that returns null is no error: the code below then shows the info panel.
    if (QWidget* inspector = slot_.build(uid, tab, callbacks_, this)) {
      replace(inspector, Shown::inspector, uid, tab);
      return;
    }
  }
  const Shown shown = route && route->kind() == TabRouteKind::map ? Shown::map : Shown::info;
  if (shown == Shown::map && slot_.buildMap) {
    if (shown_ == Shown::map && panel_) {
      if (tab != tab_ && slot_.setMapTab) slot_.setMapTab(*panel_, tab);
      // Recorded even without `setMapTab`, as the map panel stays either way.
      tab_ = tab;
      return;
    }
    if (QWidget* panel = slot_.buildMap(tab, callbacks_, this)) {
      replace(panel, Shown::map, {}, tab);
      return;
    }
  }
  // The column's own panels do not depend on the tab, so a tab change alone rebuilds nothing.
  if (shown == shown_ && panel_) return;
  const AppLocalizations texts = shellTextsAt(this).app;
  replace(shown == Shown::map ? infoPanel(texts.mapTitle(), false) : infoPanel(texts.inspectorInfo(), true), shown,
          {}, tab);
}

QWidget* WorkspaceInspectorColumn::infoPanel(const QString& title, bool withHint) {
  auto* body = new QWidget;
  if (withHint) {
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kInfoInset, kInfoInset, kInfoInset, kInfoInset);
    auto* hint = new StyledLabel(shellTextsAt(this).app.pageInfoEmpty(),
                                 [](const QObject* c) { return kits::TyText::captionSecondary(c); }, body);
    hint->setObjectName(QStringLiteral("workspace-inspector-hint"));
    hint_ = hint;
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch(1);
  }
  auto* panel = new kits::TyTabbedPanel(body, callbacks_.close, this);
  panel->setTitle(title);
  panel->setObjectName(withHint ? QStringLiteral("workspace-inspector-info")
                                : QStringLiteral("workspace-inspector-map"));
  // A null hint is how changeEvent tells the map panel from the info panel.
  if (!withHint) hint_ = nullptr;
  ownPanel_ = panel;
  return panel;
}

void WorkspaceInspectorColumn::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // `ownPanel_` may still point to a replaced panel awaiting deletion, so it counts only while it
  // is the one shown. The casts below hold because infoPanel alone sets both pointers.
  if (event->type() != QEvent::LanguageChange || !ownPanel_ || ownPanel_ != panel_) return;
  const AppLocalizations texts = shellTextsAt(this).app;
  static_cast<kits::TyTabbedPanel*>(ownPanel_.data())->setTitle(hint_ ? texts.inspectorInfo() : texts.mapTitle());
  if (hint_) static_cast<StyledLabel*>(hint_.data())->setText(texts.pageInfoEmpty());
}

QWidget* WorkspaceInspectorColumn::takeKept(const std::string& uid, int tab) {
  for (auto kept = kept_.begin(); kept != kept_.end(); ++kept) {
    if (kept->uid != uid) continue;
    QWidget* found = kept->panel.data();
    const int keptTab = kept->tab;
    // The entry goes whatever follows: its panel is about to be shown, is discarded, or was
    // already destroyed, in which case null is returned and the caller builds anew.
    kept_.erase(kept);
    if (found && keptTab != tab) {
      if (!slot_.setTab) {
        found->deleteLater();
        return nullptr;
      }
      slot_.setTab(*found, tab);
    }
    return found;
  }
  return nullptr;
}

void WorkspaceInspectorColumn::replace(QWidget* panel, Shown shown, std::string uid, int tab) {
  if (panel_) {
    panel_->hide();
    // Only the layout lets go of the panel; it stays a child of the column, so a kept inspector
    // remains owned.
    layout()->removeWidget(panel_);
    if (shown_ == Shown::inspector) {
      // Kept out of sight; the oldest kept one goes.
      kept_.push_front({uid_, panel_, tab_});
      // With a limit of five, showing seven different pages in turn pushes the sixth into the list
      // as its sixth entry, and the first page's inspector is deleted.
      if (kept_.size() > kKeptInspectors) {
        if (kept_.back().panel) kept_.back().panel->deleteLater();
        kept_.pop_back();
      }
    } else {
      // Deferred, so a panel whose own signal led here survives until control returns to the event
      // loop.
      panel_->deleteLater();
    }
  }
  panel_ = panel;
  shown_ = shown;
  uid_ = std::move(uid);
  tab_ = tab;
  layout()->addWidget(panel);
  panel->show();
}

void WorkspaceInspectorColumn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kits::FwTheme::of(this).background.toQColor());
}

}  // namespace vellumo
