// TelemetryNoticeModel: whether the one-time notice about crash reports is
// shown in this run.
//
// The check runs once per process: with diagnostics on and the notice not
// yet seen (seen version below 1), the notice becomes visible and the seen
// version is raised and stored at once, so it shows in no later run. A
// failed write is logged under "telemetry"; the notice then stays for this
// run and shows again at the next start. Dismissing hides it for the rest
// of the run and writes nothing.
//
// UI thread only.
#pragma once

#include <memory>

#include <QCoroTask>

#include "platform/state_holder.h"

namespace vellumo {

class PreferenceStore;
class Telemetry;

struct TelemetryNoticeState {
  bool visible = false;
  friend bool operator==(const TelemetryNoticeState&, const TelemetryNoticeState&) = default;
};

class TelemetryNoticeModel : public StateHolder<TelemetryNoticeState> {
 public:
  static constexpr int kNoticeVersion = 1;

  // Both must outlive the model.
  TelemetryNoticeModel(Telemetry& telemetry, PreferenceStore& prefs);
  ~TelemetryNoticeModel();

  bool visible() const { return state().visible; }
  // The check, run once; later calls wait for the same run.
  QCoro::Task<void> ensureChecked();
  void dismiss();

 private:
  struct Check;
  QCoro::Task<void> runCheck(std::shared_ptr<Check> check);

  Telemetry& telemetry_;
  PreferenceStore& prefs_;
  std::shared_ptr<Check> check_;
};

}  // namespace vellumo
