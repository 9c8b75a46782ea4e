// FwTapOutside: tells its owner about a pointer press outside a region.
//
// While armed it filters the application's events; a mouse, tablet or touch
// press whose target lies outside the region calls `onOutside`. The region
// and what `inside` accepts; a press that a widget inside left to its
// parents (which Qt then delivers to them) still counts as inside.
// The filter never consumes an event.
//
//   FwTapOutside taps(field, [field](const QWidget* w) { return field->isAncestorOf(w); },
//                     [field] { field->clearFocus(); });
//   taps.arm(true);   // on focus in; arm(false) on focus out
#pragma once
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>

namespace vellumo::kits {

class FwTapOutside final : public QObject {
 public:
  // `region` is the widget whose area a press must miss; `inside` may widen
  // it (for example by the region's popups).
  FwTapOutside(QWidget* region, std::function<bool(const QWidget*)> inside, std::function<void()> onOutside);
  ~FwTapOutside() override;

  void arm(bool armed);
  bool isArmed() const { return armed_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Press {
    QEvent::Type type = QEvent::None;
    quint64 timestamp = 0;
    QPointF globalPos;
    friend bool operator==(const Press&, const Press&) = default;
  };
  struct Judged {
    QPointer<QWidget> target;
    Press press;
  };
  bool isInside(const QWidget* target) const;
  QPointer<QWidget> region_;
  Judged last_;
  std::function<bool(const QWidget*)> inside_;
  std::function<void()> onOutside_;
  bool armed_ = false;
};

}  // namespace vellumo::kits
