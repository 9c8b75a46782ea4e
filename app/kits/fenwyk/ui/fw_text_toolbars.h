// FwInlineBar: a pill of text actions on the accent colour that a caller
// places itself; FwTextSelectionToolbar: the same buttons as the text
// field's context menu, floating above (or below) the selection.
#pragma once
#include <QtWidgets/QWidget>
#include <vector>

#include "kits/fenwyk/fw_toolbar_items.h"

class QHBoxLayout;
class QScrollArea;

namespace vellumo::kits {

class FwToolbarButton final : public QWidget {
 public:
  FwToolbarButton(const FwToolbarItem& item, FwToolbarPosition position, QWidget* parent);
  QString label() const { return label_; }
  FwToolbarPadding padding() const { return padding_; }
  void press();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  FwToolbarItem item_;
  QString label_;
  FwToolbarPadding padding_;
};

class FwInlineBar final : public QWidget {
 public:
  explicit FwInlineBar(const std::vector<FwToolbarItem>& items, QWidget* parent = nullptr);
  std::vector<FwToolbarButton*> buttons() const { return buttons_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QScrollArea* scroll_ = nullptr;
  QWidget* row_ = nullptr;
  std::vector<FwToolbarButton*> buttons_;
};

class FwTextSelectionToolbar final : public QWidget {
 public:
  // Anchors in the coordinates of `host`'s window. With no items the
  // toolbar is empty and shows nothing.
  FwTextSelectionToolbar(QPoint primaryAnchor, std::optional<QPoint> secondaryAnchor,
                         const std::vector<FwToolbarItem>& items, QWidget* parent = nullptr);
  FwInlineBar* bar() const { return bar_; }
  // Where the toolbar goes inside `area`: above the primary anchor when it
  // fits, else below the secondary one.
  static QRect placement(QSize size, QPoint primary, std::optional<QPoint> secondary, QRect area);
  void place(QRect area);

 private:
  QPoint primary_;
  std::optional<QPoint> secondary_;
  FwInlineBar* bar_ = nullptr;
};

}  // namespace vellumo::kits
