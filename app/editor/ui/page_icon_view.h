// PageIconView: a page's icon value (as PageIconPainter draws it) in a
// square of a fixed size, in the shown theme's icon or text colour, with
// the fallback icon for a value that names none.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "kits/fenwyk/fw_icons.h"

namespace vellumo {

class PageIconView final : public QWidget {
 public:
  enum class Tint { icon, text };

  PageIconView(QString value, std::optional<kits::FwIcons> fallback, int size, Tint tint, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString value_;
  std::optional<kits::FwIcons> fallback_;
  Tint tint_;
};

}  // namespace vellumo
