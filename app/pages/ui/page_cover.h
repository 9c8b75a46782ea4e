// PageCover: the page's cover, 200 px high across the page, with its
// controls (Reposition for image covers, Replace, Remove cover) at the
// lower right, shown while the pointer is over the cover or a control has
// the focus (eased over 120 ms, at once when motion is reduced).
//
// A colour cover fills the area with its colour; an image cover draws the
// picture handed in, scaled to cover the area; without one (not loaded
// yet, not on this computer, unreadable) the placeholder colour shows.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QWidget>

#include "kits/runtime/kit_animation.h"

class QGraphicsOpacityEffect;

namespace vellumo {
namespace kits {
class TyButton;
}

struct PageCoverTexts {
  QString changeCover = QStringLiteral("Change cover");
  QString reposition = QStringLiteral("Reposition");
  QString replace = QStringLiteral("Replace");
  QString remove = QStringLiteral("Remove cover");
};

struct PageCoverActions {
  std::function<void()> reposition;
  std::function<void(QWidget* anchor)> replace;
  std::function<void()> remove;
};

class PageCover final : public QWidget {
 public:
  static constexpr int kHeight = 200;
  static constexpr int kControlsInset = 12;
  static constexpr int kFadeMs = 120;

  PageCover(PageCoverTexts texts, PageCoverActions actions, QWidget* parent = nullptr);

  void setValue(const std::string& value);
  const std::string& value() const { return value_; }
  void setImage(QImage image);
  void setTheme(bool dark, const QColor& placeholder);
  void setEditable(bool editable);
  void setReducedMotion(bool reduced) { reducedMotion_ = reduced; }
  // Whether the controls are meant to be visible now (hover or focus), and
  // their opacity as drawn.
  bool controlsShown() const { return hovered_ || focused_; }
  double controlsOpacity() const;
  // The colour the area is filled with when no picture is drawn.
  QColor fillColor() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateControls();
  void placeControls();

  PageCoverActions actions_;
  std::string value_;
  QImage image_;
  bool dark_ = false;
  QColor placeholder_ = QColor(0xE6, 0xE6, 0xE6);
  bool editable_ = true;
  bool reducedMotion_ = false;
  bool hovered_ = false;
  bool focused_ = false;
  QWidget* controls_ = nullptr;
  kits::TyButton* reposition_ = nullptr;
  QGraphicsOpacityEffect* opacity_ = nullptr;
  // The fade runs on the kit's clock and frames, from the opacity shown.
  kits::KitAnimation fade_;
  double fadeFrom_ = 0;
  double fadeTo_ = 0;
};

}  // namespace vellumo
