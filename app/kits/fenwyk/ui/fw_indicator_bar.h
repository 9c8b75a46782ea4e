// FwIndicatorBar: the kit's thin painted indicator bar, 4 points high, in
// the colours of the nearest FwIndicatorScope (fw_indicator.h).
//
//   KitScope<FwIndicatorScope>::provide(panel, {accent, track});
//   auto* bar = new FwIndicatorBar(panel);
//   bar->setValues(0.4, 0.7);
#pragma once

#include <QtWidgets/QWidget>

#include "kits/fenwyk/fw_indicator.h"

namespace vellumo::kits {

class FwIndicatorBar final : public QWidget {
 public:
  explicit FwIndicatorBar(QWidget* parent = nullptr);

  // The bar's own settings; the scope's part is read again with them.
  void setValues(std::optional<double> value, double second = 0);
  // Reads the scope again (a scope above it was replaced).
  void refresh();

  const FwIndicatorRender& render() const { return render_; }
  int repaints() const { return repaints_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* event) override;

 private:
  void apply(std::optional<double> value, double second);

  FwIndicatorRender render_;
  Subscription ticks_;
  int repaints_ = 0;
};

}  // namespace vellumo::kits
