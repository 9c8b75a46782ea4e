// FwPressable: the press handling the kit's buttons share.
//
// A left-button press marks the control pressed; releasing inside it, or
// Space, Return or Enter while it has focus, activates it. Without a press
// callback it takes no focus, shows the arrow cursor and ignores presses.
// Subclasses draw the pressed state and decide what activation does.
#pragma once
#include <QtWidgets/QWidget>
#include <functional>

namespace vellumo::kits {

class FwPressable : public QWidget {
 public:
  // Absent: the control is inactive.
  void setOnPressed(std::function<void()> onPressed);
  bool isActive() const { return bool(onPressed_); }

 protected:
  explicit FwPressable(QWidget* parent) : QWidget(parent) {}
  bool isPressed() const { return pressed_; }
  // Runs the press callback, through a copy: it may rebuild this control.
  void runOnPressed();
  // What a tap or an activation key does.
  virtual void activate() = 0;
  // After the callback changed: the subclass's own flags and looks.
  virtual void onPressedChanged() {}

  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> onPressed_;
  bool pressed_ = false;
};

}  // namespace vellumo::kits
