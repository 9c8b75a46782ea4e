/*
 * Routes critical Qt messages and uncaught asynchronous errors to one report callback, held in a
 * function-local static. Toolkit errors are logged here before they are reported; asynchronous
 * ones are only passed on.
 */
#include "startup/error_hooks.h"

#include <QtGlobal>

#include "log/diagnostic_log.h"
#include "log/stack_trace.h"
#include "platform/detached_task.h"

namespace vellumo {
namespace {

ErrorHooks::Report& currentReport() {
  static ErrorHooks::Report report;
  return report;
}

QtMessageHandler& previousHandler() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

void report(const std::string& area, std::exception_ptr error, std::optional<std::string> stack, bool fatal) {
  // Without a callback, as before install() or after uninstall(), the failure goes no further.
  if (const auto& hook = currentReport()) {
    try {
      hook(area, error, std::move(stack), fatal);
    } catch (...) {
      // Reporting a failure must never fail in its turn.
    }
  }
}

void handleQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtCriticalMsg) {
    // Qt goes on after a critical message: a silent error of the toolkit.
    ErrorHooks::onUiError(std::make_exception_ptr(QtCriticalMessage(message.toStdString())),
                          StackTrace::capture(1), true);
  }
  if (QtMessageHandler previous = previousHandler()) previous(type, context, message);
}

}  // namespace

void ErrorHooks::install(Report reportHook) {
  currentReport() = std::move(reportHook);
  setUncaughtErrorHook(&ErrorHooks::onUncaughtError);
  QtMessageHandler previous = qInstallMessageHandler(handleQtMessage);
  // A second install() gets handleQtMessage itself back; storing that would make the handler call
  // itself without end.
  if (previous != handleQtMessage) previousHandler() = previous;
}

void ErrorHooks::uninstall() {
  currentReport() = nullptr;
  setUncaughtErrorHook({});
  // Must precede the clearing below: installing a null handler would bring back Qt's default, not
  // the earlier handler.
  qInstallMessageHandler(previousHandler());
  previousHandler() = nullptr;
}

void ErrorHooks::onUiError(std::exception_ptr error, std::optional<std::string> stack, bool silent) {
  DiagnosticLog::record(kUiArea, error, stack);
  // A critical Qt message arrives with silent = true, so its report carries fatal = false.
  report(kUiArea, error, std::move(stack), !silent);
}

void ErrorHooks::onUncaughtError(const std::string&, std::exception_ptr error) {
  report(kPlatformArea, error, std::nullopt, true);
}

}  // namespace vellumo
