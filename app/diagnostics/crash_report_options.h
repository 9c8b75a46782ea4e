// CrashReportOptions: starts and stops the crash-report client with the
// application's options.
//
// The endpoint is a build setting (VELLUMO_CRASH_REPORT_ENDPOINT, empty by
// default: then nothing leaves the computer). UI thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "log/app_folders.h"
#include "platform/crash_report/crash_report_client.h"

namespace vellumo {

class CrashReportOptions {
 public:
  // The client's store folder inside the application support folder.
  static constexpr const char* kStoreFolder = "crash_reports";
  static constexpr std::string_view kEnvironment = "production";
  static constexpr std::string_view kRelease = "vellumo-desktop@0.2.0+2";
  static constexpr std::string_view kDist = "2";
  static constexpr double kSampleRate = 1.0;
  static constexpr double kTracesSampleRate = 0.2;
  static constexpr std::size_t kMaxBreadcrumbs = 64;

  // The endpoint of this build.
  static std::string buildEndpoint();

  CrashReportOptions(std::shared_ptr<AppFolders> folders, std::shared_ptr<crash_report::CrashReportClient> client,
                     std::string endpoint = buildEndpoint());

  // Starts the client unless it is running. The process's terminate handler
  // and Qt's message handler are put back afterwards, also when the start
  // fails (the failure then propagates), so the handlers start-up installs
  // always stay in charge.
  void initialize();
  // Stops the client when it was started here.
  void close();
  bool isInitialized() const { return initialized_; }

  // Fills the client's options.
  void configure(crash_report::CrashReportClientOptions& options, const std::filesystem::path& storePath) const;
  // The client's store folder (not created here).
  std::filesystem::path storePath() const;
  crash_report::CrashReportClient& client() const { return *client_; }

 private:
  std::shared_ptr<AppFolders> folders_;
  std::shared_ptr<crash_report::CrashReportClient> client_;
  std::string endpoint_;
  bool initialized_ = false;
};

}  // namespace vellumo
