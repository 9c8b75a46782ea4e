/*
 * Builds a scrollable column of filter controls and ties each one to a field of MapFilters. A
 * user's change copies filters_, alters one field and goes through change(), which sends the copy
 * out without storing it. setState() is the way back: it stores the filters of the new state and
 * sets the controls from them. A local bar builds only part of the controls, so the members for
 * the pickers stay null there and setState() tests them before use.
 */
#include "graph/ui/map_filter_bar.h"

#include <QVBoxLayout>

#include "graph/ui/map_scroll_area.h"
#include "graph/ui/map_texts.h"
#include "kits/fenwyk/fw_icons.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dropdown.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {
constexpr int kRowGap = 12;

StyledLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new StyledLabel(text, [](const QObject* c) { return kits::TyText::captionSecondary(c); }, parent);
  label->setWordWrap(true);
  return label;
}
}  // namespace

MapFilterBar::MapFilterBar(Send send, bool local, QWidget* parent)
    : QScrollArea(parent), send_(std::move(send)), local_(local) {
  setObjectName(QStringLiteral("map-filter-bar"));
  dressMapScrollArea(*this);
  const MapCatalogues texts = MapCatalogues::of(parent);
  const AppLocalizations& app = texts.app;

  auto* body = new QWidget;
  body->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(kInset, kInset, kInset, kInset);
  column->setSpacing(kRowGap);
  // Entries and relations are left out of a local bar, so switchFor() returns null for those names
  // there.
  if (!local_) {
    addSwitch(column, QStringLiteral("entries"), app.mapIncludeEntries(), app.mapIncludeEntriesHint(),
              &MapFilters::entries);
    addSwitch(column, QStringLiteral("relations"), app.mapShowRelations(), app.mapShowRelationsHint(),
              &MapFilters::relations);
  }
  addSwitch(column, QStringLiteral("hierarchy"), app.mapShowHierarchy(), app.mapShowHierarchyHint(),
            &MapFilters::hierarchy);
  if (!local_) {
    addSwitch(column, QStringLiteral("unconnected"), app.mapOnlyUnconnected(), app.mapOnlyUnconnectedHint(),
              &MapFilters::unconnected);

    collectionRow_ = new QWidget(body);
    auto* picker = new QVBoxLayout(collectionRow_);
    picker->setContentsMargins(0, 0, 0, 0);
    picker->setSpacing(4);
    picker->addWidget(new StyledLabel(texts.core.slashCollection(),
                                      [](const QObject* c) { return kits::TyText::label(c); }, collectionRow_));
    collection_ = new kits::TyDropdown(collectionRow_);
    collection_->setObjectName(QStringLiteral("map-filter-collection"));
    collection_->setDropdownLabel(texts.core.slashCollection());
    // The picker works with plain strings while the filter is optional: an item without a uid
    // becomes nullopt, meaning no collection filter, and setState() makes the opposite conversion.
    collection_->setOnChanged([this](const QVariant& value) {
      MapFilters next = filters_;
      const QString uid = value.toString();
      next.collectionUid = uid.isEmpty() ? std::nullopt : std::optional<std::string>(uid.toStdString());
      change(std::move(next));
    });
    picker->addWidget(collection_, 0, Qt::AlignLeft);
    collectionHint_ = caption(app.mapCollectionFilterHint(), collectionRow_);
    picker->addWidget(collectionHint_);
    // Hidden until setState() brings at least one collection, as there would be nothing to pick.
    collectionRow_->hide();
    column->addWidget(collectionRow_);

    auto* daysRow = new QWidget(body);
    auto* daysColumn = new QVBoxLayout(daysRow);
    daysColumn->setContentsMargins(0, 0, 0, 0);
    daysColumn->setSpacing(4);
    daysColumn->addWidget(
        new StyledLabel(app.editedInTheLast(), [](const QObject* c) { return kits::TyText::label(c); }, daysRow));
    days_ = new kits::TyDropdown(daysRow);
    days_->setObjectName(QStringLiteral("map-filter-days"));
    days_->setDropdownLabel(app.editedInTheLast());
    std::vector<kits::TyDropdownItem> items;
    for (int days : kDayChoices) {
      // The number itself is the item's value, so the handler below gets back 0, 7, 30 or 90 and
      // not a position in the list.
      items.push_back({days, days == 0 ? app.mapDaysFilterAnyTime() : app.mapDaysFilterOption(days), std::nullopt});
    }
    days_->setItems(std::move(items));
    days_->setValue(0);
    days_->setOnChanged([this](const QVariant& value) {
      MapFilters next = filters_;
      const int days = value.toInt();
      // Zero stands for no limit in the picker and nullopt does so in the filter: choosing 30
      // sends editedWithinDays = 30, choosing 0 sends nullopt.
      next.editedWithinDays = days == 0 ? std::nullopt : std::optional<int>(days);
      change(std::move(next));
    });
    daysColumn->addWidget(days_, 0, Qt::AlignLeft);
    column->addWidget(daysRow);
  }
  clear_ = new kits::TyButton(app.clearFiltersButton(), kits::TyButtonKind::secondary, body);
  clear_->setObjectName(QStringLiteral("map-filters-clear"));
  column->addWidget(clear_, 0, Qt::AlignLeft);
  column->addStretch(1);
  placeMapContent(*this, body);
  // Comes last because setState() uses clear_ without a test and walks switches_, so the controls
  // must exist by now. It brings them in line with the default filters before a real state
  // arrives.
  setState(GraphState{});
}

// Adds a switch with its hint below it and records it in switches_. The pointer to member says
// which bool of MapFilters the switch stands for, so one handler here and one loop in setState()
// serve all the switches. A new bool filter needs one more call in the constructor.
void MapFilterBar::addSwitch(QVBoxLayout* column, const QString& name, const QString& label, const QString& hint,
                             bool MapFilters::*field) {
  // The column was made on the body widget, so the row becomes a child of the body.
  auto* row = new QWidget(column->parentWidget());
  auto* inner = new QVBoxLayout(row);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(2);
  auto* control = new kits::TySwitch(label, row);
  // The short name becomes the end of the object name: "hierarchy" gives "map-filter-hierarchy".
  // switchFor() looks for the short form.
  control->setObjectName(QStringLiteral("map-filter-") + name);
  control->setOnChanged([this, field](bool on) {
    MapFilters next = filters_;
    next.*field = on;
    change(std::move(next));
  });
  inner->addWidget(control);
  inner->addWidget(caption(hint, row));
  column->addWidget(row);
  switches_.push_back({name, field, control});
}

kits::TySwitch* MapFilterBar::switchFor(const QString& name) const {
  for (const SwitchRow& row : switches_) {
    if (row.name == name) return row.control;
  }
  return nullptr;
}

void MapFilterBar::change(MapFilters next) {
  // Stops a change that changes nothing. This also breaks a loop: a control that reports the value
  // setState() has just given it yields a copy equal to filters_, which is not sent.
  if (next == filters_) return;
  if (send_) send_(std::move(next));
}

void MapFilterBar::setState(const GraphState& state) {
  // Must be stored before the controls are touched, since their handlers start from filters_ and
  // change() compares with it.
  filters_ = state.filters;
  for (const SwitchRow& row : switches_) row.control->setValue(filters_.*(row.field));
  if (collection_) {
    // The items are rebuilt only when the collections differ, so a state that merely changes a
    // filter leaves the picker's list alone.
    if (state.collections != collections_) {
      collections_ = state.collections;
      const MapCatalogues texts = MapCatalogues::of(this);
      std::vector<kits::TyDropdownItem> items{{QString(), texts.app.mapCollectionFilterAll(), std::nullopt}};
      for (const GraphPage& page : collections_) {
        items.push_back({QString::fromStdString(page.uid), mapPageTitle(texts.core, page.title),
                         kits::FwIcons::collection});
      }
      collection_->setItems(std::move(items));
    }
    collectionRow_->setVisible(!collections_.empty());
    // Set after the items, so that the chosen uid is already among them when a state brings new
    // collections together with a filter.
    collection_->setValue(QString::fromStdString(filters_.collectionUid.value_or(std::string())));
    collectionHint_->setVisible(filters_.collectionUid.has_value());
  }
  if (days_) days_->setValue(filters_.editedWithinDays.value_or(0));
  // With default filters there is nothing to clear, so the button loses its handler; otherwise a
  // press sends a fresh MapFilters, which resets all the fields at once.
  if (filters_.isDefault()) {
    clear_->setOnPressed({});
  } else {
    clear_->setOnPressed([this] { change(MapFilters{}); });
  }
}

}  // namespace vellumo
