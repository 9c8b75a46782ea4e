// TocPanel: the page's table of contents at the top right of its body.
//
// Collapsed it is a column of short bars, one per heading (16, 12 and 8 px
// wide by level), the one the reader is at drawn strong; while the pointer
// is over it, it unfolds into a painted list of the headings. A click on a
// heading scrolls it near the top of the view without a flash. The headings
// follow the editor's change batches block by block (TocOutline); the
// active one follows the scroll position.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "editor/engine/change_stream.h"
#include "editor/engine/editor_controller.h"
#include "editor/view/toc_outline.h"

namespace vellumo {

class PageEditorView;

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

  // Borrows both, which must outlive the panel.
  TocPanel(EditorController& controller, PageEditorView& editor, QWidget* parent = nullptr);
  ~TocPanel() override;

  const std::vector<TocEntry>& entries() const { return entries_; }
  const std::optional<std::string>& activeUid() const { return activeUid_; }
  bool expanded() const { return expanded_; }
  void setExpanded(bool expanded);
  // The row of entry `index` in the unfolded list, in the panel's coordinates.
  QRect rowRect(int index) const;
  // Recomputes the heading at the reading line now (also after each
  // change and on every scroll).
  void updateActive();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void onBatch(const BlockChangeBatch& batch);
  int rowHeight() const;
  void reveal(const std::string& blockUid);

  EditorController& controller_;
  PageEditorView& editor_;
  TocOutline outline_;
  std::vector<TocEntry> entries_;
  std::optional<std::string> activeUid_;
  bool expanded_ = false;
  ChangeStream<BlockChangeBatch>::Subscription subscription_;
};

}  // namespace vellumo
