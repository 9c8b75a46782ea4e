/*
 * Builds the context from settings read asynchronously and from usage figures passed in by the
 * caller. Platform and schema version keep their member defaults.
 */
#include "diagnostics/diagnostics_context.h"

namespace vellumo {

QCoro::Task<DiagnosticsContext> DiagnosticsContext::collect(DiagnosticsSettingsSource& source, UsageSnapshot usage) {
  const auto settings = co_await source.read();
  DiagnosticsContext context;
  context.appLanguage = settings.appLanguage;
  context.fontFamily = settings.fontFamily;
  context.themeMode = settings.themeMode.value_or("system");
  context.lockOn = settings.lockOn;
  context.syncOn = usage.signedIn;
  // Only the bucket is kept: 42 pages become upTo100.
  context.pagesBucket = countBucket(usage.pages);
  co_return context;
}

}  // namespace vellumo
