// A Telemetry over fakes: the recording crash-report client, an in-memory
// preference store, settings read from a struct, a manual clock, and the
// log's entries collected as JSON.
#pragma once

#include <gtest/gtest.h>

#include <mutex>

#include "log/app_folders.h"
#include "log/diagnostic_log.h"
#include "log/file_log_sink.h"
#include "diagnostics/telemetry.h"
#include "fake_crash_report_client.h"
#include "support/fake_preference_store.h"
#include "support/recording_log_sink.h"
#include "support/manual_time.h"
#include "support/temp_folder.h"

namespace vellumo::testing {

class FakeSettingsSource final : public DiagnosticsSettingsSource {
 public:
  DiagnosticsSettings settings;
  bool fail = false;
  QCoro::Task<DiagnosticsSettings> read() override {
    if (fail) throw std::runtime_error("settings unreadable");
    co_return settings;
  }
};

class TelemetryFixture : public ::testing::Test {
 protected:
  TelemetryFixture() {
    DiagnosticLog::attachSink(log);
    folders = std::make_shared<AppFolders>(temp.path());
    client = std::make_shared<FakeCrashReportClient>();
    options = std::make_shared<CrashReportOptions>(folders, client, "");
    ids = std::make_shared<InstallIdStore>([this] { return temp.path(); });
    setup = std::make_shared<CrashReportSetup>(options, ids, clock);
    reporter = std::make_shared<CrashReporter>(options);
    prefs = std::make_shared<FakePreferenceStore>();
    settingsSource = std::make_shared<FakeSettingsSource>();
  }
  ~TelemetryFixture() override {
    DiagnosticLog::setTelemetryHook(nullptr);
    DiagnosticLog::attachSink(nullptr);
  }

  // Made on first use so that a test can fill the preferences first.
  Telemetry& telemetry() {
    if (!telemetry_) {
      telemetry_ = std::make_unique<Telemetry>(
          Telemetry::Collaborators{prefs, setup, reporter, std::make_shared<TelemetryOption>(), ids, settingsSource},
          clock, zone);
    }
    return *telemetry_;
  }

  TempFolder temp;
  std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
  ManualClock clock;
  QTimeZone zone{3600};  // a fixed offset: no time-zone database needed
  std::shared_ptr<AppFolders> folders;
  std::shared_ptr<FakeCrashReportClient> client;
  std::shared_ptr<CrashReportOptions> options;
  std::shared_ptr<InstallIdStore> ids;
  std::shared_ptr<CrashReportSetup> setup;
  std::shared_ptr<CrashReporter> reporter;
  std::shared_ptr<FakePreferenceStore> prefs;
  std::shared_ptr<FakeSettingsSource> settingsSource;

 private:
  std::unique_ptr<Telemetry> telemetry_;
};

}  // namespace vellumo::testing
