// ReducedMotionSource: the platform's "disable animations" setting.
//
// Injected into the window root, which turns it into the FwMediaInfo scope.
// The system source asks the desktop: on GNOME-like desktops the setting
// org.gnome.desktop.interface enable-animations (through gsettings, which
// also answers for the desktop portal's backend); elsewhere, or when the
// question fails, animations stay on. Tests use FixedReducedMotionSource.
#pragma once
#include <QByteArray>

#include <functional>
#include <optional>

namespace vellumo::kits {

class ReducedMotionSource {
 public:
  virtual ~ReducedMotionSource() = default;
  // True when the platform asks applications not to animate.
  virtual bool animationsDisabled() = 0;
  // Forgets a remembered answer so the next question asks again.
  virtual void refresh() {}
};

class FixedReducedMotionSource final : public ReducedMotionSource {
 public:
  explicit FixedReducedMotionSource(bool disabled = false) : disabled_(disabled) {}
  bool animationsDisabled() override { return disabled_; }
  void set(bool disabled) { disabled_ = disabled; }

 private:
  bool disabled_;
};

class SystemReducedMotionSource final : public ReducedMotionSource {
 public:
  // Reads the setting once and keeps the answer until refresh().
  bool animationsDisabled() override;
  void refresh() override { cached_.reset(); }

  // Parses gsettings' answer for enable-animations; nullopt when it is not
  // a boolean (missing schema, no desktop).
  static std::optional<bool> parseEnableAnimations(const QByteArray& output);

 private:
  std::optional<bool> cached_;
};

}  // namespace vellumo::kits
