// FwBottomSheet: the sheet layout with a drag handle, a title over a
// message, a close button and scrolling content; FwConfirmSheet: the yes/no
// question built on it, shown from the bottom of the window.
#pragma once
#include <QtWidgets/QWidget>
#include <functional>

namespace vellumo::kits {

class FwBottomSheet final : public QWidget {
 public:
  FwBottomSheet(const QString& title, const QString& message, std::function<void()> onClose, QWidget* content,
                QWidget* parent = nullptr);
  // The tallest the card may be inside an area `available` high.
  static int maximumHeightIn(int available) { return available - 32; }
  QWidget* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QWidget* content_;
};

class FwConfirmSheet {
 public:
  // Shows the question on the window of `opener` and reports true only when
  // the confirm button closed it; keep, the close button, a tap outside or
  // Escape report false.
  static void show(QWidget* opener, const QString& title, const QString& message, const QString& keepLabel,
                   const QString& confirmLabel, std::function<void(bool)> answer);
};

}  // namespace vellumo::kits
