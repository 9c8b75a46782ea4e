// FwSkeleton and FwSkeletonBlock: the loading placeholder.
//
//   auto* skeleton = new FwSkeleton(layoutOfBlocks, "Loading");
//   // layoutOfBlocks holds FwSkeletonBlocks; they share one moving highlight
//
// The skeleton runs one repeating 1.5 s animation while it is shown and
// motion is not reduced; when reduced motion turns on the animation goes and
// the blocks stand still, and when it turns off a new one starts. Blocks find
// their skeleton above them and paint in its base and highlight colours
// (progressTrack, progressTrackSoft), positioned in the skeleton's box so
// that the highlight crosses all of them as one; outside a skeleton they are
// still and #E0E0E0. For assistive technology the skeleton is one node with
// its label; the blocks are hidden.
#pragma once
#include <QtWidgets/QWidget>
#include <memory>
#include <optional>

#include "kits/fenwyk/fw_color.h"
#include "kits/fenwyk/fw_skeleton_rules.h"
#include "kits/runtime/kit_animation.h"

namespace vellumo::kits {

class FwSkeleton final : public QWidget {
 public:
  // Frames from the context's FwKitTime once shown.
  explicit FwSkeleton(QWidget* child, const QString& semanticLabel = {}, QWidget* parent = nullptr);
  FwSkeleton(const Clock& clock, TimerSource& timers, QWidget* child, const QString& semanticLabel = {},
             QWidget* parent = nullptr);
  ~FwSkeleton() override;

  QWidget* child() const { return child_; }
  void setSemanticLabel(const QString& label);
  bool isAnimating() const { return shimmer_ && shimmer_->isRunning(); }
  // The animation value, or none while the blocks stand still.
  std::optional<double> phase() const;
  FwColor baseColor() const;
  FwColor highlightColor() const;
  // The label assistive technology reads: the given one, else the kit's
  // "Loading", else empty.
  QString effectiveLabel() const;

 protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  void syncAnimation();
  void repaintBlocks();
  void syncAccessible();
  const Clock* clock_ = nullptr;
  TimerSource* timers_ = nullptr;
  QWidget* child_;
  QString label_;
  std::unique_ptr<KitAnimation> shimmer_;
};

class FwSkeletonBlock final : public QWidget {
 public:
  FwSkeletonBlock(std::optional<double> width, double height, QWidget* parent = nullptr);
  std::optional<double> preferredWidth() const { return width_; }
  void setPreferredWidth(std::optional<double> width);
  double preferredHeight() const { return height_; }
  // Its size in the space it is offered (FwSkeletonRules::blockSize).
  QSizeF sizeIn(const FwOfferedSize& offered) const;
  // The skeleton above it, if any.
  FwSkeleton* skeleton() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::optional<double> width_;
  double height_;
};

}  // namespace vellumo::kits
