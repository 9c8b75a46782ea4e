// PrivacySection: the settings dialog's privacy page over the privacy field —
// the app lock's switch and timeout, the crash-report switch — and three
// actions that act at once: what is sent, deleting this computer's
// diagnostic data, and the privacy policy.
//
// Where the lock is not available (Linux) its switch is off and disabled,
// the timeout is disabled, both say "Not available on this computer" and
// the screenshot caption is absent; the crash-report switch still works.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>

#include "platform/subscription.h"

namespace vellumo {

class PrivacyModel;

namespace kits {
class TyDropdown;
class TyFormRow;
class TySwitch;
}  // namespace kits

struct PrivacyActions {
  // Each is given the page; empty: the button is disabled.
  std::function<void(QWidget*)> showWhatIsSent, resetDiagnostics, openPolicy;
};

class PrivacySection final : public QWidget {
 public:
  // `field` must outlive the page.
  PrivacySection(PrivacyModel& field, bool lockAvailable, bool windows, PrivacyActions actions,
                 QWidget* parent = nullptr);
  ~PrivacySection() override;

 private:
  void sync();

  PrivacyModel& field_;
  bool lockAvailable_;
  QWidget* body_;
  kits::TySwitch* lock_ = nullptr;
  kits::TyDropdown* timeout_ = nullptr;
  kits::TyFormRow* timeoutRow_ = nullptr;
  kits::TySwitch* diagnostics_ = nullptr;
  Subscription following_;
};

}  // namespace vellumo
