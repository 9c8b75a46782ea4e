/*
 * Builds an ErrorReport from a caught error, taking type and code from the diagnostic log's
 * naming. The exception_ptr overload rethrows to recover the concrete exception and hands it to
 * the other overload.
 */
#include "diagnostics/error_report.h"

#include "log/diagnostic_log.h"

namespace vellumo {

ErrorReport ErrorReport::of(std::string_view area, const std::exception& error, std::optional<std::string> stack,
                            bool fatal) {
  return {std::string(area), DiagnosticLog::typeName(error), DiagnosticLog::errorCode(error),
          std::move(stack).value_or(""), fatal};
}

ErrorReport ErrorReport::of(std::string_view area, std::exception_ptr error, std::optional<std::string> stack,
                            bool fatal) {
  try {
    // Rethrowing a null exception_ptr is undefined, so null skips to the "unknown" result below.
    // The stack is still unmoved there, because only the std::exception branch moves it.
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return of(area, e, std::move(stack), fatal);
  } catch (...) {
  }
  return {std::string(area), "unknown", std::nullopt, std::move(stack).value_or(""), fatal};
}

}  // namespace vellumo
