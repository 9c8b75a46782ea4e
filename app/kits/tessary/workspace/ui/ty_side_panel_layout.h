// TySidePanelLayout: the workspace's three columns — sidebar, content and
// inspector. Each side panel slides in and out over 180 ms, is resized by
// the handle on its inner edge and collapses when dragged far below its
// minimum; the inspector hides below the width breakpoint. The owner keeps
// widths and flags and passes them back; the layout reports changes.
//
// TyAnimatedBuilder: the kit's 250 ms appear animation, handing its value
// (0..1) and a replay to the owner on every frame.
#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>

#include "kits/tessary/workspace/ty_side_panel_model.h"
#include "kits/tessary/workspace/ui/ty_panel_motion.h"
#include "kits/tessary/workspace/ui/ty_pane_resize_handle.h"

namespace vellumo::kits {

struct TySidePanelParams {
  double sidebarWidth = 260;
  double inspectorWidth = 320;
  bool sidebarVisible = true;
  bool inspectorVisible = false;
  double minContentWidth = 480;
  double inspectorBreakpoint = 1100;
};

class TySidePanelLayout : public QWidget {
 public:
  TySidePanelLayout(QWidget* sidebar, QWidget* content, QWidget* inspector, const TySidePanelParams& params,
                    QWidget* parent = nullptr);

  void setParams(const TySidePanelParams& params);
  const TySidePanelParams& params() const { return params_; }

  void setOnSidebarWidthChanged(std::function<void(double)> f) { onSidebarWidth_ = std::move(f); }
  void setOnInspectorWidthChanged(std::function<void(double)> f) { onInspectorWidth_ = std::move(f); }
  void setOnSidebarVisibleChanged(std::function<void(bool)> f) { onSidebarVisible_ = std::move(f); }
  void setOnInspectorVisibleChanged(std::function<void(bool)> f) { onInspectorVisible_ = std::move(f); }

  // The solved widths of the last layout, and what is shown of each panel.
  const TySidePanelWidths& widths() const { return widths_; }
  double sidebarValue() const { return sidebarMotion_.value(); }
  double inspectorValue() const { return inspectorMotion_.value(); }
  bool isWide() const { return wide_; }
  TyPaneResizeHandle* sidebarHandle() const { return sidebarHandle_; }
  TyPaneResizeHandle* inspectorHandle() const { return inspectorHandle_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void relayout();
  void animatePanels();
  void wire(TyPaneResizeHandle* handle, TyPanelResize& resize, bool sidebar);

  QPointer<QWidget> sidebar_, content_, inspector_;
  QWidget* sidebarSlot_;
  QWidget* inspectorSlot_;
  TyPaneResizeHandle* sidebarHandle_;
  TyPaneResizeHandle* inspectorHandle_;
  TySidePanelParams params_;
  TyPanelMotion sidebarMotion_;
  TyPanelMotion inspectorMotion_;
  TyPanelResize sidebarResize_{TySidePanelModel::kSidebar, 1};
  TyPanelResize inspectorResize_{TySidePanelModel::kInspector, -1};
  TySidePanelWidths widths_;
  bool wide_ = true;
  std::function<void(double)> onSidebarWidth_, onInspectorWidth_;
  std::function<void(bool)> onSidebarVisible_, onInspectorVisible_;
};

class TyAnimatedBuilder : public QWidget {
 public:
  static constexpr std::chrono::milliseconds kDuration{250};
  using Builder = std::function<void(double value, const std::function<void()>& replay)>;

  // With `animateOnAppear` the value starts at 0 and runs to 1 once when the
  // control is first shown; otherwise it starts at 1 and only replay runs it.
  TyAnimatedBuilder(Builder builder, bool animateOnAppear, QWidget* parent = nullptr);
  void replay();
  double value() const { return motion_.value(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  Builder builder_;
  bool animateOnAppear_;
  bool played_ = false;
  TyPanelMotion motion_;
  std::function<void()> replayFn_;
};

}  // namespace vellumo::kits
