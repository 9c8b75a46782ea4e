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
#include <QObject>

namespace vellumo {

class PreferenceStore;
class Telemetry;

class TelemetryNoticeModel : public QObject {
  Q_OBJECT

 public:
  static constexpr int kNoticeVersion = 1;

  // Both must outlive the model.
  TelemetryNoticeModel(Telemetry& telemetry, PreferenceStore& prefs);
  ~TelemetryNoticeModel() override;

  bool visible() const { return visible_; }
  // The check, run once; later calls wait for the same run.
  QCoro::Task<void> ensureChecked();
  void dismiss();

 Q_SIGNALS:
  void changed();

 private:
  struct Check;
  QCoro::Task<void> runCheck(std::shared_ptr<Check> check);

  Telemetry& telemetry_;
  PreferenceStore& prefs_;
  bool visible_ = false;
  std::shared_ptr<Check> check_;
};

}  // namespace vellumo
