// PageBannerView: one notice row above the page header: an icon, the text
// and, when given, a secondary button.
#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "kits/fenwyk/fw_icons.h"

class QLabel;

namespace vellumo {

class PageBannerView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRadius = 8;
  static constexpr int kInsetX = 12;
  static constexpr int kInsetY = 8;
  static constexpr int kIconSize = 16;
  static constexpr int kGap = 8;

  // `actionKey` empty: no button.
  PageBannerView(const QString& key, kits::FwIcons icon, const QString& text, const QString& actionKey,
                 const QString& actionText, std::function<void()> action, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  kits::FwIcons icon_;
};

}  // namespace vellumo
