// TyFormRow: a setting's label and description beside its control, or above
// it when the row is narrower than 440.
//
//   auto* row = new TyFormRow("Start of the week", dropdown, parent);
//   row->setDescription("Used by calendars and date pickers.");
//   row->setTrailingControl(true);   // the control at the end, at most half the width
//
// The label column wraps; assistive technology reads it as one node.
#pragma once
#include <QtWidgets/QWidget>

#include "kits/tessary/ty_row_rules.h"

namespace vellumo::kits {

class TyFormRow final : public QWidget {
 public:
  TyFormRow(const QString& label, QWidget* control, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  // Empty: none.
  void setDescription(const QString& description);
  void setTrailingControl(bool trailing);
  QWidget* control() const { return control_; }
  QWidget* labelColumn() const { return labelColumn_; }
  // The layout for a width; the widget applies it for its own.
  TyFormRowLayout::Result layoutFor(double width) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void showEvent(QShowEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool event(QEvent*) override;

 private:
  void changed();
  QWidget* control_;
  QWidget* labelColumn_;
  bool trailing_ = false;
};

}  // namespace vellumo::kits
