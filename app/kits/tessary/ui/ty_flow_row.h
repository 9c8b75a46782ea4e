// TyFlowRow: a row of widgets at their preferred sizes, aligned to the end
// (or centred), that wraps onto further lines when it runs out of width (the
// actions of a dialog). Spacing applies between items and between lines.
#pragma once
#include <QtWidgets/QWidget>
#include <vector>

namespace vellumo::kits {

class TyFlowRow final : public QWidget {
 public:
  TyFlowRow(int spacing, QMargins margins, QWidget* parent = nullptr);
  void add(QWidget* item);
  // Each line flush to the end (the default) or centred.
  void setCentred(bool centred) { centred_ = centred; arrange(width(), true); }
  // Each line flush to the start instead (a row of buttons under a text).
  void setFlushStart(bool start) { start_ = start; arrange(width(), true); }
  void clear();
  std::vector<QWidget*> items() const;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  // Lays out for `width`; returns the height used. Moves the items when `apply`.
  int arrange(int width, bool apply) const;
  int spacing_;
  QMargins margins_;
  bool centred_ = false;
  bool start_ = false;
  std::vector<QWidget*> items_;
};

}  // namespace vellumo::kits
