// The colour surfaces: the saturation-and-brightness area, the hue slider,
// the preview tile, the palette of swatches and the section header.
// Stateless: they draw what they are given and report input by callback.
#pragma once
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "kits/fenwyk/fw_hsv_color.h"

namespace vellumo::kits {

class FwSaturationBrightnessArea final : public QWidget {
 public:
  // The callback is stored in the widget, so whatever it captures must live at least as long as
  // the widget does.
  explicit FwSaturationBrightnessArea(std::function<void(const FwHsvColor&)> onChanged, QWidget* parent = nullptr);
  void setColor(const FwHsvColor& color);
  void setTexts(const QString& label, const QString& value);
  FwHsvColor color() const { return color_; }
  // The three layers for the current hue at the widget's size, built once
  // per hue and size; exposed for the drag benchmark.
  const QImage& gradient();
  // A preference for layouts, not a fixed size, so the gradient has to follow the size the widget
  // really gets.
  QSize sizeHint() const override { return {300, 200}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void pick(QPointF p);
  std::function<void(const FwHsvColor&)> onChanged_;
  FwHsvColor color_;
  // A drag that changes only saturation or brightness can reuse this image. Only the hue is
  // recorded beside it; no separate field holds the size it was built for.
  QImage cache_;
  // Lies outside the 0 to 360 range of HSV hues, so the first comparison cannot match and take the
  // still null image for a built one.
  double cachedHue_ = -1;
};

class FwHueSlider final : public QWidget {
 public:
  explicit FwHueSlider(std::function<void(double)> onChanged, QWidget* parent = nullptr);
  void setHue(double hue);
  void setTexts(const QString& label, const QString& value);
  double hue() const { return hue_; }
  QSize sizeHint() const override { return {300, 32}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void(double)> onChanged_;
  // The slider holds no saturation or brightness; an owner that needs a full colour has to combine
  // this with values it keeps elsewhere.
  double hue_ = 0;
};

class FwColorPreview final : public QWidget {
 public:
  explicit FwColorPreview(QWidget* parent = nullptr);
  void setColor(const FwColor& color, const QString& label);
  QSize sizeHint() const override { return {300, 56}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  FwColor color_;
};

struct FwColorPaletteEntry {
  QString id;
  FwColor color;
  QString label;
};

// A swatch box: 36 points, corner radius 9, a 1-point outline.
class FwColorSwatch final : public QWidget {
 public:
  FwColorSwatch(const FwColorPaletteEntry& entry, bool selected, std::function<void()> onTap,
                std::function<void()> onLongPress = {}, QWidget* parent = nullptr);
  // A reference into the swatch, so copy the entry if it is needed after the swatch is destroyed.
  const FwColorPaletteEntry& entry() const { return entry_; }
  bool isSelected() const { return selected_; }
  void tap();
  void longPress();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  FwColorPaletteEntry entry_;
  bool selected_;
  // onLongPress_ is empty by default, and calling an empty std::function throws
  // std::bad_function_call, so it must be tested before a call.
  std::function<void()> onTap_, onLongPress_;
  // Starts at -1, a value outside the range of real press times.
  qint64 pressedAt_ = -1;
};

class FwColorPalette final : public QWidget {
 public:
  FwColorPalette(QWidget* parent = nullptr);
  // Without a selectedId no entry is selected. Ids should be distinct, because the callbacks tell
  // entries apart by id alone.
  void setEntries(const std::vector<FwColorPaletteEntry>& entries, std::optional<QString> selectedId,
                  std::function<void(const QString&)> onSelected, std::function<void(const QString&)> onLongPress = {},
                  const QString& longPressHint = {});
  // The raw pointers hand over no ownership; do not keep them across setEntries(), which may
  // replace the swatches.
  std::vector<FwColorSwatch*> swatches() const;
};

class FwSectionHeader final : public QWidget {
 public:
  FwSectionHeader(const QString& title, QWidget* action = nullptr, QWidget* parent = nullptr);
};

}  // namespace vellumo::kits
