// MapFilterBar: the map's filters in the inspector. Switches for entries,
// relations, hierarchy and unconnected pages, the collection and edited-
// within pickers, and "Clear filters". A local map offers only the
// hierarchy switch and the clear button. The bar keeps no filters of its
// own: it shows the state it is given and sends every change on, and the
// controller's next state comes back through setState.
#pragma once

#include <QtWidgets/QScrollArea>

#include <functional>
#include <vector>

#include "graph/graph_state.h"

class QVBoxLayout;

namespace vellumo {

class StyledLabel;

namespace kits {
class TyButton;
class TyDropdown;
class TySwitch;
}  // namespace kits

class MapFilterBar final : public QScrollArea {
 public:
  static constexpr int kInset = 16;
  // The choices of the edited-within picker; 0 is any time.
  static constexpr int kDayChoices[] = {0, 7, 30, 90};

  using Send = std::function<void(MapFilters)>;
  MapFilterBar(Send send, bool local, QWidget* parent = nullptr);

  void setState(const GraphState& state);
  const MapFilters& filters() const { return filters_; }

  kits::TySwitch* switchFor(const QString& name) const;
  kits::TyDropdown* collectionPicker() const { return collection_; }
  kits::TyDropdown* daysPicker() const { return days_; }
  kits::TyButton* clearButton() const { return clear_; }

 private:
  struct SwitchRow {
    QString name;
    bool MapFilters::*field;
    kits::TySwitch* control;
  };
  void change(MapFilters next);
  void addSwitch(QVBoxLayout* column, const QString& name, const QString& label, const QString& hint,
                 bool MapFilters::*field);

  Send send_;
  bool local_;
  MapFilters filters_;
  std::vector<GraphPage> collections_;
  std::vector<SwitchRow> switches_;
  QWidget* collectionRow_ = nullptr;
  kits::TyDropdown* collection_ = nullptr;
  StyledLabel* collectionHint_ = nullptr;
  kits::TyDropdown* days_ = nullptr;
  kits::TyButton* clear_ = nullptr;
};

}  // namespace vellumo
