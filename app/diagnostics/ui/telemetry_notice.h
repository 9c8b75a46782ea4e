// TelemetryNotice: the banner that tells the user, once, that crash reports
// are sent, with "Privacy settings" and OK. Both dismiss it; the first then
// opens the privacy section of the settings.
//
// Hidden (no size) while the model is not visible. At least 560 wide, icon,
// text and buttons form one row; narrower, the buttons follow the text on a
// line of their own, flush to the end, wrapping when needed.
//
// UI thread only.
#pragma once

#include <functional>

#include <QWidget>

#include "platform/subscription.h"
#include "platform/task_scope.h"

class QLabel;

namespace vellumo {

class TelemetryNoticeModel;
namespace kits {
class FwIcon;
class TyButton;
class TyFlowRow;
}  // namespace kits

class TelemetryNotice final : public QWidget {
 public:
  static constexpr int kOneRowWidth = 560;

  // `model` must outlive the banner; the check starts now.
  TelemetryNotice(TelemetryNoticeModel& model, std::function<void()> openPrivacySettings, QWidget* parent = nullptr);
  ~TelemetryNotice() override;

  bool oneRow() const { return oneRow_; }
  QLabel* textLabel() const { return text_; }
  kits::TyButton* settingsButton() const { return settings_; }
  kits::TyButton* okButton() const { return ok_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Where the parts go at a width, and the height they need.
  struct Geometry {
    bool oneRow = true;
    QRect icon, text, buttons;
    int height = 0;
  };
  Geometry geometryFor(int width) const;
  void refresh();
  void arrange();
  void restyle();
  void retranslate();

  TelemetryNoticeModel& model_;
  std::function<void()> openPrivacySettings_;
  kits::FwIcon* icon_;
  QLabel* text_;
  kits::TyFlowRow* buttons_;
  kits::TyButton* settings_;
  kits::TyButton* ok_;
  bool oneRow_ = true;
  int hintedHeight_ = 0;
  Subscription modelWatch_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
