/*
 * Draws the grouping choices from one optional config and turns each press into a new config. The
 * handlers work out the next value, mostly through GroupRules, and hand it to commit, which stores
 * it, redraws and then tells the owner. Without a grouping only the radio buttons show; with one,
 * the switch for empty groups and a row per group follow. The handlers keep copies of uids and
 * keys and read grouping_ at the time of the press, because the locals of the build that made them
 * are gone by then.
 */
#include "collections/popovers/ui/group_popover.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "collections/popovers/ui/popover_header.h"
#include "collections/popovers/ui/popover_rows.h"
#include "collections/popovers/view_arrangement_rules.h"
#include "collections/property_labels.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_form_controls.h"

namespace vellumo {

using kits::FwIcons;

GroupPopover::GroupPopover(ViewPopoverContext context, Grouping grouping,
                           std::function<void(const Grouping&)> onChanged, QWidget* parent)
    : ViewPopoverBody(parent),
      context_(std::move(context)),
      grouping_(std::move(grouping)),
      onChanged_(std::move(onChanged)) {
  setObjectName(QStringLiteral("group-popover"));
  // Drawing starts here and not in the base constructor, where a virtual call could not reach this
  // class's build and the members would not exist yet.
  redraw();
  focusFallbackSoon();
}

// The order matters: grouping_ is replaced first so that the redraw shows the new state, and the
// callback comes last and gets the stored value. An empty callback is skipped.
void GroupPopover::commit(Grouping grouping) {
  grouping_ = std::move(grouping);
  redraw();
  if (onChanged_) onChanged_(grouping_);
}

void GroupPopover::build(QWidget* column, QVBoxLayout& rows) {
  const AppLocalizations& app = context_.words.app;
  const auto groupable = GroupRules::groupable(context_.schema);
  rows.addWidget(new PopoverHeader(app.groupAction(), groupable.empty() ? app.groupingNoProperty() : app.groupingHint(),
                                   {}, app.backAction(), column));
  rows.addWidget(popoverGap(12, column));
  auto* none = new kits::TyRadio(app.groupingNone(), column);
  none->setObjectName(QStringLiteral("group-popover-none"));
  none->setSelected(!grouping_);
  none->setOnChosen([this] { commit(std::nullopt); });
  rows.addWidget(none);
  for (const auto& property : groupable) {
    auto* radio = new kits::TyRadio(context_.displayName(property), column);
    radio->setObjectName(QStringLiteral("group-popover-") + QString::fromStdString(property.uid));
    // Selection is worked out from grouping_ on every build. If the grouped property is no longer
    // among the groupable ones, no radio is selected, not even the "none" one.
    radio->setSelected(grouping_ && grouping_->property == property.uid);
    radio->setOnChosen([this, uid = property.uid] { commit(GroupRules::chosen(grouping_, uid)); });
    rows.addWidget(radio);
  }
  // Everything below dereferences grouping_, so this return must stay ahead of it.
  if (!grouping_) return;
  rows.addWidget(popoverGap(8, column));
  auto* hideEmpty = new kits::TySwitch(app.groupingHideEmpty(), column);
  hideEmpty->setObjectName(QStringLiteral("group-popover-hide-empty"));
  hideEmpty->setValue(grouping_->hideEmpty);
  hideEmpty->setOnChanged([this](bool on) {
    // Changes one field on a copy, so the property and the hidden groups carry over unchanged.
    BoardGroupConfig next = *grouping_;
    next.hideEmpty = on;
    commit(std::move(next));
  });
  rows.addWidget(hideEmpty);
  // When the schema no longer has the property, the switch above still shows but the group rows
  // are left out.
  if (const PropertyDef* property = context_.schema.propertyByUid(grouping_->property)) {
    buildGroups(column, rows, *property);
  }
}

void GroupPopover::buildGroups(QWidget* column, QVBoxLayout& rows, const PropertyDef& property) {
  const AppLocalizations& app = context_.words.app;
  const auto keys = GroupRules::groupKeys(*grouping_, property, context_.schema);
  if (keys.empty()) return;
  rows.addWidget(popoverGap(12, column));
  rows.addWidget(popoverLabel(app.groupingSections(), kits::TyText::bodyStrongSecondary, column));
  rows.addWidget(popoverGap(4, column));
  // A reference into grouping_, good only during this build: a later commit replaces what it
  // points to, so no handler may capture it.
  const auto& hidden = grouping_->hidden;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string key = keys[i];
    const QString label = groupLabel(key, property);
    const QString suffix = QString::fromStdString(key);
    auto* row = new QWidget(column);
    row->setFixedHeight(32);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    auto* visible = new kits::TyCheckbox(label, row);
    visible->setObjectName(QStringLiteral("group-popover-visible-") + suffix);
    // The config stores the hidden groups while the box shows visibility, so ticked means the key
    // is absent from the list.
    visible->setValue(std::find(hidden.begin(), hidden.end(), key) == hidden.end());
    visible->setOnChanged([this, key](bool on) { commit(GroupRules::withVisible(*grouping_, key, on)); });
    line->addWidget(visible, 1);
    // Holds the uid and looks the property up again on each press, since a reference to it might
    // not last as long as the button. If the property is gone, or moved returns no result, nothing
    // is committed and the callback stays quiet.
    const auto move = [this, key, uid = property.uid](int step) {
      const PropertyDef* live = context_.schema.propertyByUid(uid);
      if (!live) return;
      if (auto next = GroupRules::moved(*grouping_, *live, context_.schema, key, step)) commit(std::move(*next));
    };
    auto* up = popoverIconButton(FwIcons::arrowUp, app.groupMoveEarlier(label), QStringLiteral("group-popover-up-") + suffix,
                                 {}, row);
    // With three groups, the first row can only move down, the last only up and the middle one
    // both ways; a single group has both buttons disabled.
    setPressable(up, i > 0, [move] { move(-1); });
    line->addWidget(up);
    auto* down = popoverIconButton(FwIcons::arrowDown, app.groupMoveLater(label),
                                   QStringLiteral("group-popover-down-") + suffix, {}, row);
    setPressable(down, i + 1 < keys.size(), [move] { move(+1); });
    line->addWidget(down);
    rows.addWidget(row);
  }
}

QString GroupPopover::groupLabel(const std::string& key, const PropertyDef& property) const {
  return QString::fromStdString(PropertyLabels::valueLabel(context_.words.app, key, &property, context_.schema));
}

// Prefers the radio of the grouped property, found by the object name build gave it. If there is
// no such radio, focus goes to the "none" radio, which build adds in every case.
QWidget* GroupPopover::fallbackFocus() const {
  if (grouping_) {
    if (QWidget* chosen = control(QStringLiteral("group-popover-") + QString::fromStdString(grouping_->property))) {
      return chosen;
    }
  }
  return control(QStringLiteral("group-popover-none"));
}

}  // namespace vellumo
