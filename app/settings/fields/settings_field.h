// SettingsField<T>: an edited value beside the stored one, for one section of
// the settings dialog. Controls change the edited value (apply); nothing is
// written until save(), which the section's "Update" button calls.
//
// A save shows the saving status for at least 300 ms however fast the
// write; its outcome becomes the status and the revision grows by one,
// whatever the outcome, so listeners react to each save once. While saving,
// apply, adoptSource, revert and another save do nothing. A new settings
// state replaces what the field shows only while it is not dirty. A field
// closed while its save runs publishes nothing further.
//
// UI thread only.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

#include <QCoroTask>

#include "log/diagnostic_log.h"
#include "platform/state_holder.h"
#include "settings/app_settings_state.h"
#include "settings/fields/minimum_delay.h"
#include "settings/settings_form_saves.h"

namespace vellumo {

class TimerSource;

template <typename T>
struct SettingsFieldState {
  std::optional<T> stored;
  std::optional<T> value;
  SettingsSaveStatus status = SettingsSaveStatus::ready;
  int revision = 0;

  bool isDirty() const { return value && (!stored || !(*value == *stored)); }
  bool operator==(const SettingsFieldState&) const = default;
};

template <typename T>
class SettingsField : public StateHolder<SettingsFieldState<T>> {
 public:
  using State = SettingsFieldState<T>;
  static constexpr const char* kLogArea = "settings";
  static constexpr std::chrono::milliseconds kMinimumSaving{300};

  virtual ~SettingsField() = default;

  // Replaces the edited value by edit(value) and makes the field ready.
  void apply(const std::function<T(T)>& edit) {
    State next = this->state();
    if (!next.value || next.status == SettingsSaveStatus::saving) return;
    next.value = edit(*next.value);
    next.status = SettingsSaveStatus::ready;
    this->setState(next);
  }
  void adoptSource(const AppSettingsState& source) {
    const State& now = this->state();
    if (now.status == SettingsSaveStatus::saving || now.isDirty()) return;
    State next = now;
    next.stored = next.value = fromSource(source);
    next.status = SettingsSaveStatus::ready;
    this->setState(next);
  }
  void revert() {
    State next = this->state();
    if (!next.stored || next.status == SettingsSaveStatus::saving) return;
    next.value = next.stored;
    next.status = SettingsSaveStatus::ready;
    this->setState(next);
  }
  // Ends with ScopeEnded when the field is closed or gone meanwhile.
  virtual QCoro::Task<void> save() { return saveValue(); }
  void close() {
    closed_ = true;
    this->scope().end();
  }
  bool closed() const { return closed_; }

 protected:
  explicit SettingsField(TimerSource& timers) : timers_(timers) {}

  virtual T fromSource(const AppSettingsState& source) = 0;
  virtual QCoro::Task<SettingsSaveStatus> persist(T stored, T edited) = 0;
  // Lets a field replace what the dialog shows after its own save.
  void publish(State next) { this->setState(std::move(next)); }

  QCoro::Task<void> saveValue() {
    State now = this->state();
    if (!now.stored || !now.value || now.status == SettingsSaveStatus::saving) co_return;
    const T stored = *now.stored;
    const T edited = *now.value;
    now.status = SettingsSaveStatus::saving;
    this->setState(now);
    MinimumDelay minimum(timers_, kMinimumSaving);
    SettingsSaveStatus outcome = SettingsSaveStatus::failed;
    try {
      auto persisting = persist(stored, edited);
      outcome = co_await this->scope().await(std::move(persisting));
    } catch (const std::exception& error) {
      DiagnosticLog::record(kLogArea, error);
      outcome = SettingsSaveStatus::failed;
    }
    auto waiting = minimum.passed();
    co_await this->scope().await(std::move(waiting));
    if (closed_) co_return;
    State next = this->state();
    if (outcome == SettingsSaveStatus::saved) next.stored = edited;
    next.status = outcome;
    ++next.revision;
    this->setState(next);
  }

 private:
  TimerSource& timers_;
  bool closed_ = false;
};

}  // namespace vellumo
