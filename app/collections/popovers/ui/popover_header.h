// PopoverHeader: the top row of the view popovers: an optional back button
// (key "view-popover-back"), then the title as a heading and the subtitle
// below it in the secondary caption style.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>

namespace vellumo {

namespace kits {
class TyIconButton;
}

class PopoverHeader final : public QWidget {
 public:
  // `back` absent: no back button.
  PopoverHeader(const QString& title, const QString& subtitle, std::function<void()> back, const QString& backLabel,
                QWidget* parent = nullptr);
  kits::TyIconButton* backButton() const { return back_; }

 private:
  kits::TyIconButton* back_ = nullptr;
};

}  // namespace vellumo
