// BreadcrumbFilter: lets through only the breadcrumbs the application made
// from its own log, with code-like category and message texts. Breadcrumbs
// the client would make by itself carry no source tag and are dropped.
#pragma once

#include <optional>

#include "platform/crash_report/crash_event.h"

namespace vellumo {

class BreadcrumbFilter {
 public:
  // The data entry every breadcrumb of ours carries: {"source": "vellumo"}.
  static constexpr const char* kSourceKey = "source";
  static constexpr const char* kSource = "vellumo";

  // The breadcrumb, or none when it must not leave.
  static std::optional<crash_report::Breadcrumb> beforeBreadcrumb(crash_report::Breadcrumb breadcrumb);
  static bool passes(const crash_report::Breadcrumb& breadcrumb);
};

}  // namespace vellumo
