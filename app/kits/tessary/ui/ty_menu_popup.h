// TyMenuPopup: the kit's menu panel, an overlay entry of the window.
//
// It shows normalised menu entries as rows (leading slot, label, shortcut
// label, submenu chevron), reveals them with the staggered entrance, and
// handles the keyboard itself: Up/Down/Home/End move the highlight, Enter
// and Space choose, Right and Left open and close submenus, Escape closes,
// letters jump to the next row starting with what was typed. A click
// outside closes the whole menu and still reaches the view under it.
// A menu taller than its window less the margins is cut to that height and
// scrolls its rows (wheel, and the keyboard's highlight).
//
// Context menus open through TyContextMenu::show; the dropdown and the
// menu bar open a popup under their button with openBelow().
#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "kits/runtime/kit_animation.h"
#include "kits/tessary/ty_menu_entry.h"
#include "kits/tessary/ty_popover_layout.h"

namespace vellumo::kits {

class TyMenuRow;

class TyMenuPopup final : public QWidget {
 public:
  static constexpr double kRowMinWidth = 300, kRowHeight = 28, kDividerHeight = 9, kPadY = 4;
  static constexpr double kShadow = 6, kLeading = 16, kShortcutGap = 24, kRevealMs = 250;

  // Creates the popup for `entries` (normalised here) in the opener's
  // window; it is not shown until open().
  TyMenuPopup(QWidget* opener, const std::vector<TyMenuEntry>& entries, TyMenuPopup* parentMenu = nullptr);
  ~TyMenuPopup() override;

  // Shows the panel next to `anchor` (in window coordinates) and takes the
  // focus two frames later, on row `focusRow` when it is one (else on none).
  void open(const QRectF& anchor, TyPopoverPlacement placement, int focusRow = -1);
  // Closes the whole menu once, whatever the reason; submenus close with it.
  void closeMenu();
  void setOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }
  void setMinWidth(double minWidth) { minWidth_ = minWidth; }
  // Where the opener's box is checked for the press that closes the menu;
  // the opener by default.
  QWidget* opener() const { return opener_; }

  bool isClosed() const { return closed_; }
  int rowCount() const { return int(rows_.size()); }
  TyMenuRow* row(int index) const;
  int highlighted() const { return highlighted_; }
  void setHighlighted(int index);
  // Chooses row `index` as a click would.
  void activate(int index);
  TyMenuPopup* openSubmenu() const { return submenu_; }
  TyMenuPopup* rootMenu();
  // The entrance animation's value, 0..1.
  double reveal() const;
  // True when `globalPos` lies on this panel or an open submenu.
  bool containsGlobal(const QPoint& globalPos) const;

  QSize panelSize() const { return panelSize_; }
  // How far the rows are scrolled up, 0 when all of them fit.
  double scrollOffset() const { return scroll_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void wheelEvent(QWheelEvent*) override;

 private:
  friend class TyMenuRow;
  void build(const std::vector<TyMenuEntry>& entries);
  void layoutRows();
  void placeRows();
  double maxScroll() const;
  void scrollTo(double offset);
  void scrollRowIntoView(int index);
  void moveHighlight(int direction);
  void typeAhead(const QString& text);
  void openSubmenuAt(int index, bool focusFirst);
  void closeSubmenu();
  void closeSelfOnly();
  void tearDown();
  QRectF panelRect() const;

  QPointer<QWidget> opener_;
  TyMenuPopup* parentMenu_;
  std::vector<TyMenuEntry> entries_;
  QWidget* viewport_ = nullptr;
  std::vector<TyMenuRow*> rows_;
  double contentHeight_ = 0, maxPanelHeight_ = 1e9, scroll_ = 0;
  bool leading_ = false;
  double minWidth_ = 0;
  QSize panelSize_;
  int highlighted_ = -1;
  QPointer<TyMenuPopup> submenu_;
  std::unique_ptr<KitAnimation> revealAnim_;
  QPointer<QWidget> restoreFocus_;
  std::function<void()> onClosed_;
  bool closed_ = false;
  QString typed_;
  std::int64_t typedAtMs_ = 0;
};

// One row of a menu panel; painted by the row, driven by its popup.
class TyMenuRow final : public QWidget {
 public:
  TyMenuRow(TyMenuPopup* menu, QWidget* parent, int index, const TyMenuEntry& entry);
  bool isDivider() const { return divider_; }
  bool isSelectable() const;
  bool isSubmenu() const { return submenu_; }
  QString label() const { return label_; }
  double naturalWidth(bool leading) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  TyMenuPopup* menu_;
  int index_;
  const TyMenuEntry* entry_;
  QString label_, shortcut_;
  bool divider_ = false, submenu_ = false, active_ = false;
};

}  // namespace vellumo::kits
