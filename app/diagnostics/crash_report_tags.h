// CrashReportTags: the only tags a crash report may carry, made from a
// DiagnosticsContext.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnostics/diagnostics_context.h"

namespace vellumo {

class CrashReportTags {
 public:
  // After scrubbing no other tag remains.
  static constexpr std::array<std::string_view, 8> kAllowed = {
      "platform", "app_language", "font_family", "theme_mode", "sync_on", "lock_on", "schema_version", "pages_bucket"};

  // The tags in the order of kAllowed.
  static std::vector<std::pair<std::string, std::string>> of(const DiagnosticsContext& context);
  static bool isAllowed(std::string_view key);

  // "pt", "pt_BR", "en", ... for the language's value name; "en" for a name
  // that is not one of the fifteen.
  static std::string languageTag(std::string_view languageName);
  // Every A-Z becomes "_" and the letter in lower case (ibmPlexSans gives
  // ibm_plex_sans).
  static std::string snakeCase(std::string_view name);
};

}  // namespace vellumo
