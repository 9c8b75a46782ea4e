// TocPanel: the page's table of contents at the top right of its body.
//
// Collapsed it is a column of short bars, one per heading (16, 12 and 8 px
// wide by level), the one the reader is at drawn strong; while the pointer
// is over it, it unfolds into a painted list of the headings. A click on a
// heading scrolls it near the top of the view without a flash. The headings
// follow the editor's change batches block by block (TocOutline); the
// active one follows the scroll position.
//
// A column taller than the room below it shows the part around the active
// bar; the unfolded list scrolls with the wheel and opens at the active
// heading.
//
// The list unfolds over 250 ms from the top right corner, fading in over
// its first third; the scroll to a clicked heading eases over 350 ms. Both
// happen at once when motion is reduced.
#pragma once

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "editor/engine/change_stream.h"
#include "editor/engine/editor_controller.h"
#include "editor/view/toc_outline.h"
#include "kits/runtime/kit_animation.h"

namespace vellumo {

class Clock;
class PageEditorView;
class TimerSource;

class TocPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTop = 96;        // below the page body's top
  static constexpr int kRight = 12;
  static constexpr int kThreshold = 96;  // the reading line below the view's top
  static constexpr int kInset = 8;
  static constexpr int kBarGap = 3;
  static constexpr int kBarHeight = 2;
  static constexpr int kPanelWidth = 240;
  static constexpr int kPanelMaxHeight = 420;
  static constexpr int kLevelIndent = 12;
  static constexpr double kRevealAlignment = 0.05;
  static constexpr std::chrono::milliseconds kUnfoldMs{250};
  static constexpr std::chrono::milliseconds kScrollMs{350};
  static constexpr kits::CubicBezier kUnfoldCurve{0.05, 0.7, 0.1, 1.0};
  static constexpr kits::CubicBezier kFadeCurve{0.0, 0.0, 0.58, 1.0};
  static constexpr kits::CubicBezier kScrollCurve{0.645, 0.045, 0.355, 1.0};

  // Borrows all four, which must outlive the panel; the animations' time
  // comes from the clock and frames from the timers (none: the system's).
  TocPanel(EditorController& controller, PageEditorView& editor, QWidget* parent = nullptr,
           const Clock* clock = nullptr, TimerSource* timers = nullptr);
  ~TocPanel() override;

  const std::vector<TocEntry>& entries() const { return entries_; }
  const std::optional<std::string>& activeUid() const { return activeUid_; }
  bool expanded() const { return expanded_; }
  void setExpanded(bool expanded);
  // The row of entry `index` in the unfolded list, in the panel's
  // coordinates (scrolled with the list).
  QRect rowRect(int index) const;
  // The room from the panel's top to the bottom of the page body; the
  // panel is never taller.
  void setAvailableHeight(int height);
  // How far the unfolded list is scrolled, and the furthest it can be.
  int listOffset() const { return listOffset_; }
  int maxListOffset() const;
  // The unfolded list's row under the pointer; -1 when none.
  int hoveredRow() const { return hovered_; }
  // The bar of entry `index` in the collapsed column (shifted so the
  // active bar stays in view).
  QRect barRect(int index) const;
  // Recomputes the heading at the reading line now (also after each
  // change and on every scroll).
  void updateActive();
  QSize sizeHint() const override;
  // Scrolls to the entry's heading as a click on its row does.
  void reveal(const std::string& blockUid);
  // Besides the platform's setting (tests and the app's own switch).
  void setReducedMotion(bool reduced) { reducedMotion_ = reduced; }
  // The unfolding at its progress p: the shown share of the list (from the
  // top right corner) and its opacity; 1 and 1 once unfolded.
  double unfoldProgress() const { return unfold_.value(); }
  double shownShare() const;
  double opacity() const;
  bool scrolling() const { return scroll_.isRunning(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void onBatch(const BlockChangeBatch& batch);
  // The entries changed: the panel takes their room and shows them.
  void showEntries();
  int rowHeight() const;
  int barsOffset() const;
  QRect barAt(int index, int offset) const;
  int activeIndex() const;
  void setListOffset(int offset);
  // The row at `at` in the list's shown part; -1 when none.
  int rowAt(QPoint at) const;
  void hover(int row);
  bool motionReduced() const;

  EditorController& controller_;
  PageEditorView& editor_;
  TocOutline outline_;
  std::vector<TocEntry> entries_;
  std::optional<std::string> activeUid_;
  bool expanded_ = false;
  bool reducedMotion_ = false;
  int available_ = std::numeric_limits<int>::max();
  int listOffset_ = 0;
  int hovered_ = -1;
  kits::KitAnimation unfold_;
  kits::KitAnimation scroll_;
  int scrollFrom_ = 0;
  int scrollTo_ = 0;
  ChangeStream<BlockChangeBatch>::Subscription subscription_;
  ChangeStream<int>::Subscription appendedSubscription_;
};

}  // namespace vellumo
