// EntryPropertyRow: one row of the entry properties panel: the type icon,
// the property's name in a 160-point slot and its value. Editable rows take
// clicks (hover overlay, hand pointer); a checked address in the value
// opens on a click of its own.
#pragma once

#include <functional>
#include <optional>

#include "model/collections/property_def.h"
#include "collections/screen/ui/entry_cell_view.h"
#include "kits/tessary/ui/ty_interactive.h"

namespace vellumo {

class EntryPropertyRow final : public kits::TyInteractive {
 public:
  static constexpr int kMinHeight = 32, kNameWidth = 160;
  // `openLink`: the address its value opens (none: the value is text only).
  EntryPropertyRow(PropertyDef property, QString name, EntryCellLook value, bool editable,
                   std::function<void()> onEdit, std::function<void()> openLink, QWidget* parent = nullptr);
  const PropertyDef& property() const { return property_; }
  bool editable() const { return editable_; }
  EntryCellView* valueArea() const { return value_; }
  QWidget* linkArea() const { return link_; }
  // The value area's rectangle in global coordinates, under which editors open.
  QRectF anchor() const;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void draw(QPainter& p, const QRectF& box, const kits::TyInteractionStates& states);
  QRect valueRect() const;
  PropertyDef property_;
  QString name_;
  bool editable_;
  EntryCellView* value_;
  QWidget* link_ = nullptr;
};

}  // namespace vellumo
