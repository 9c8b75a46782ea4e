/*
 * Draws the sort list from sorts_ and turns each press into a new list. SortRules works out the
 * flipped, shortened or extended list, and commit stores it, redraws and reports it. Rows are tied
 * to sorts by position, which works because every commit goes through a redraw that makes the rows
 * anew from the stored list.
 */
#include "collections/popovers/ui/sort_popover.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "collections/popovers/ui/popover_header.h"
#include "collections/popovers/ui/popover_rows.h"
#include "collections/popovers/view_arrangement_rules.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"

namespace vellumo {

using kits::FwIcons;

SortPopover::SortPopover(ViewPopoverContext context, std::vector<ViewSort> sorts,
                         std::function<void(const std::vector<ViewSort>&)> onChanged, QWidget* parent)
    : ViewPopoverBody(parent), context_(std::move(context)), sorts_(std::move(sorts)), onChanged_(std::move(onChanged)) {
  setObjectName(QStringLiteral("sort-popover"));
  redraw();
  focusFallbackSoon();
}

// Stores the list before redrawing, since build reads sorts_, and calls back last with the stored
// value.
void SortPopover::commit(std::vector<ViewSort> sorts) {
  sorts_ = std::move(sorts);
  redraw();
  if (onChanged_) onChanged_(sorts_);
}

void SortPopover::build(QWidget* column, QVBoxLayout& rows) {
  const AppLocalizations& app = context_.words.app;
  rows.addWidget(new PopoverHeader(app.sortAction(), app.sortRulesHint(), {}, app.backAction(), column));
  rows.addWidget(popoverGap(12, column));
  if (sorts_.empty()) {
    rows.addWidget(popoverText(app.sortNoneHint(), kits::TyText::captionSecondary, column));
    rows.addWidget(popoverGap(8, column));
  }
  for (std::size_t i = 0; i < sorts_.size(); ++i) {
    auto* row = new QWidget(column);
    row->setFixedHeight(32);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    // The visible number starts at 1 while the object names below use the index from 0: the first
    // sort reads "1. " but its button ends in "-0".
    const QString label = QString::number(i + 1) + QStringLiteral(". ") + context_.labelOf(sorts_[i].property);
    line->addWidget(popoverLabel(label, kits::TyText::body, row), 1);
    const QString index = QString::number(i);
    const bool descending = sorts_[i].descending;
    // Icon and tooltip show the direction in force now, and a press switches to the other one.
    line->addWidget(popoverIconButton(
        descending ? FwIcons::sortAlphabeticallyDescending : FwIcons::sortAlphabeticallyAscending,
        descending ? app.sortDescending() : app.sortAscending(), QStringLiteral("sort-popover-direction-") + index,
        [this, i] { commit(SortRules::flipped(sorts_, i)); }, row));
    line->addWidget(popoverIconButton(FwIcons::close, app.sortRemoveRule(), QStringLiteral("sort-popover-remove-") + index,
                                      [this, i] { commit(SortRules::removed(sorts_, i)); }, row));
    rows.addWidget(row);
  }
  rows.addWidget(popoverGap(8, column));
  add_ = new kits::TyButton(app.sortAddRule(), kits::TyButtonKind::secondary, column);
  add_->setObjectName(QStringLiteral("sort-popover-add"));
  add_->setIcon(FwIcons::plus);
  // The entries are made at the time of the press, so the menu offers what is still unsorted then.
  // The button is disabled once SortRules allows no further sort.
  setPressable(add_, SortRules::canAdd(sorts_), [this] { showMenuBelow(add_, addMenu()); });
  rows.addWidget(add_, 0, Qt::AlignLeft);
}

// Focus goes to the add button unless it is disabled, as it is when the list is full; then the
// remove button of the first row takes it.
QWidget* SortPopover::fallbackFocus() const {
  if (add_ && add_->isEnabled()) return add_;
  return control(QStringLiteral("sort-popover-remove-0"));
}

std::vector<kits::TyMenuEntry> SortPopover::addMenu() {
  std::vector<kits::TyMenuEntry> items;
  // The title isn't part of the schema's properties, so it is offered separately, ahead of them,
  // under the fixed key "title".
  if (SortRules::titleOffered(sorts_)) {
    items.push_back(kits::TyMenuItem{.label = context_.titleLabel,
                                     .onSelected = [this] { commit(SortRules::added(sorts_, "title")); },
                                     .icon = FwIcons::fileText});
  }
  for (const auto& property : SortRules::addable(sorts_, context_.schema)) {
    // The uid is copied because the menu entry is used after this loop, and its property variable,
    // have ended.
    items.push_back(kits::TyMenuItem{.label = context_.displayName(property),
                                     .onSelected = [this, uid = property.uid] { commit(SortRules::added(sorts_, uid)); },
                                     .icon = context_.iconOf(property)});
  }
  return items;
}

}  // namespace vellumo
