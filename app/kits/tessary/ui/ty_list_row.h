// TyListRow: the selectable row of lists and side panels.
//
//   auto* row = new TyListRow("Inbox", parent);
//   row->setSubtitle("12 pages");             // taller, two lines
//   row->setLeading(new FwIcon(FwIcons::folder, 16));
//   row->setActions({moreButton});            // Tab moves from the row into them
//   row->setOnTap([] { open(); });            // absent: disabled
//   row->setMenuItems({TyMenuItem{.label = "Rename", .onSelected = rename}});
//
// The row paints its fill, texts and focus ring; the leading, trailing and
// action views are its children, placed in their slots. A click also moves
// the keyboard focus to the row.
#pragma once
#include <QtWidgets/QWidget>
#include <vector>

#include "kits/tessary/ty_menu_entry.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {

class TyListRow : public TyInteractive {
 public:
  explicit TyListRow(const QString& title, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const { return title_; }
  // Empty: none.
  void setSubtitle(const QString& subtitle);
  QString subtitle() const { return subtitle_; }
  // The row takes ownership; null removes the view.
  void setLeading(QWidget* leading);
  void setTrailing(QWidget* trailing);
  void setActions(std::vector<QWidget*> actions);
  void setOnTap(std::function<void()> onTap) { setOnPressed(std::move(onTap)); }
  // The context menu with its dividers and submenus; empty: a right click
  // does nothing.
  void setMenuItems(std::vector<TyMenuEntry> entries);

  QWidget* leading() const { return leading_; }
  QWidget* trailing() const { return trailing_; }
  const std::vector<QWidget*>& actions() const { return actions_; }
  // Where the texts go, for tests of the slots.
  QRectF textBox() const;
  FwColor fillNow() const { return fill_.value(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void draw(QPainter& p, const QRectF& box, const TyInteractionStates& s);
  void replace(QWidget*& slot, QWidget* view);
  void syncSemantics();
  void layoutSlots();
  double actionsWidth() const;

  QString title_, subtitle_;
  QWidget* leading_ = nullptr;
  QWidget* trailing_ = nullptr;
  QWidget* actionGroup_ = nullptr;
  std::vector<QWidget*> actions_;
  std::vector<TyMenuEntry> menuItems_;
  TyColorTween fill_;
};

}  // namespace vellumo::kits
