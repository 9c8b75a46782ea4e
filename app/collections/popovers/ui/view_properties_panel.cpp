/*
 * Keeps a view configuration, shows it as checkboxes and a wrap switch, and reports changes to it.
 * A toggle makes a new configuration from config_ and passes it to commit(), which stores it,
 * rebuilds the column through redraw() and then calls the callback. build() reads config_, so the
 * controls show what was stored.
 */
#include "collections/popovers/ui/view_properties_panel.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "collections/popovers/ui/popover_header.h"
#include "collections/popovers/ui/popover_rows.h"
#include "model/collections/view_columns.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_form_controls.h"

namespace vellumo {

ViewPropertiesPanel::ViewPropertiesPanel(ViewPopoverContext context, ViewType type, CollectionViewConfig config,
                                         std::function<void(const CollectionViewConfig&)> onChanged, QWidget* parent)
    : ViewPopoverBody(parent),
      context_(std::move(context)),
      type_(type),
      config_(std::move(config)),
      onChanged_(std::move(onChanged)) {
  setObjectName(QStringLiteral("view-properties"));
  // Called here and not in the base constructor, where build() would still be pure virtual; the
  // members it reads are set by now.
  redraw();
  focusFallbackSoon();
}

void ViewPropertiesPanel::commit(CollectionViewConfig config) {
  config_ = std::move(config);
  redraw();
  if (onChanged_) onChanged_(config_);
}

void ViewPropertiesPanel::build(QWidget* column, QVBoxLayout& rows) {
  const AppLocalizations& app = context_.words.app;
  const bool table = type_ == ViewType::table;
  rows.addWidget(new PopoverHeader(app.visibleProperties(), table ? app.viewColumnsHint() : app.viewRowPreviewHint(),
                                   {}, app.backAction(), column));
  rows.addWidget(popoverGap(12, column));
  // redraw() asks fallbackFocus() after build(), so first_ must point into the new column or be
  // null, not at a control of the old one.
  first_ = nullptr;
  const auto& properties = context_.schema.properties();
  if (properties.empty()) rows.addWidget(popoverText(app.propertiesEmpty(), kits::TyText::captionSecondary, column));
  for (const auto& resolved : ViewColumns::resolve(config_, properties)) {
    auto* box = new kits::TyCheckbox(context_.displayName(resolved.property), column);
    // The uid keeps the name the same across rebuilds, which lets redraw() return the focus to the
    // box just toggled.
    box->setObjectName(QStringLiteral("view-properties-") + QString::fromStdString(resolved.property.uid));
    box->setMinimumHeight(32);
    // Set before the handler is attached, so filling in the value cannot call commit() from inside
    // build().
    box->setValue(resolved.setting.visible);
    box->setOnChanged([this, uid = resolved.property.uid](bool visible) {
      commit(ViewColumns::setVisible(config_, context_.schema.properties(), uid, visible));
    });
    rows.addWidget(box, 0, Qt::AlignLeft);
    if (!first_) first_ = box;
  }
  if (!table) return;
  rows.addWidget(popoverGap(12, column));
  auto* wrap = new kits::TySwitch(app.viewWrapText(), column);
  wrap->setObjectName(QStringLiteral("view-properties-wrap"));
  wrap->setValue(config_.wrapCells);
  wrap->setOnChanged([this](bool on) {
    CollectionViewConfig next = config_;
    next.wrapCells = on;
    commit(std::move(next));
  });
  rows.addWidget(wrap, 0, Qt::AlignLeft);
  // With no properties the switch is the first control to take the focus.
  if (!first_) first_ = wrap;
  rows.addWidget(popoverGap(4, column));
  rows.addWidget(popoverText(app.viewWrapTextHint(), kits::TyText::captionSecondary, column));
}

QWidget* ViewPropertiesPanel::fallbackFocus() const { return first_; }

}  // namespace vellumo
