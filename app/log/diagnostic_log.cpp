/*
 * Turns reported errors and events into log entries and passes them to the attached sink and the
 * telemetry hook. The reporting methods build an entry and end in publish; the overloads taking an
 * exception_ptr rethrow it first to reach the std::exception ones. Sink and hook live in one
 * mutex-guarded state that publish copies from, so delivery itself runs without the lock.
 * Exceptions raised while an entry is built or delivered stop here, so logging cannot add a second
 * failure to the one being reported.
 */
#include "log/diagnostic_log.h"

#include <cxxabi.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <typeinfo>

#include "log/coded_error.h"
#include "log/file_log_sink.h"
#include "log/home_folders.h"

namespace vellumo {
namespace {

// Both are shared pointers so that a publish already under way keeps its sink and hook alive while
// another thread replaces them.
struct LogState {
  std::mutex mutex;
  std::shared_ptr<LogSink> sink;
  std::shared_ptr<const DiagnosticLog::TelemetryHook> hook;
};

// Built on first use, so code that logs during static initialisation finds the mutex ready.
LogState& state() {
  static LogState instance;
  return instance;
}

std::string demangle(const char* name) {
  int status = 0;
  // The demangler returns a malloc'd buffer, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                  std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

LogEntry makeEntry(LogLevel level, std::string_view area) {
  LogEntry entry;
  entry.time = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
  entry.level = level;
  entry.area = std::string(area);
  return entry;
}

// Runs `body` with the exception held by `error`; unknown kinds get `unknown`.
template <typename Body, typename Unknown>
void withException(std::exception_ptr error, Body body, Unknown unknown) {
  try {
    // Rethrowing a null exception_ptr is undefined behaviour, so null takes the unknown path
    // instead.
    if (error) std::rethrow_exception(error);
    unknown();
  } catch (const std::exception& e) {
    body(e);
  } catch (...) {
    unknown();
  }
}

}  // namespace

std::optional<std::string> DiagnosticLog::errorCode(const std::exception& error) {
  if (const auto* coded = dynamic_cast<const CodedError*>(&error)) return coded->logCode();
  // filesystem_error derives from system_error and must be tested first; otherwise one with a zero
  // code would come out as "fs:0" rather than "fs:?".
  if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
    return fs->code() ? "fs:" + std::to_string(fs->code().value()) : std::string("fs:?");
  }
  if (const auto* sys = dynamic_cast<const std::system_error*>(&error)) {
    // Only these two categories hold operating system numbers. A std::ios_base::failure, for one,
    // has the iostream category, and its value would be misleading after "fs:".
    if (sys->code().category() == std::generic_category() ||
        sys->code().category() == std::system_category()) {
      return "fs:" + std::to_string(sys->code().value());
    }
  }
  return std::nullopt;
}

std::string DiagnosticLog::typeName(const std::exception& error) { return demangle(typeid(error).name()); }

void DiagnosticLog::record(std::string_view area, const std::exception& error,
                           std::optional<std::string> stack) {
  try {
    auto entry = makeEntry(LogLevel::error, area);
    entry.type = typeName(error);
    entry.code = errorCode(error);
    entry.stack = std::move(stack);
    publish(std::move(entry));
  } catch (...) {
  }
}

void DiagnosticLog::record(std::string_view area, std::exception_ptr error, std::optional<std::string> stack) {
  withException(
      error, [&](const std::exception& e) { record(area, e, stack); },
      [&] {
        try {
          auto entry = makeEntry(LogLevel::error, area);
          entry.type = "unknown";
          entry.stack = stack;
          publish(std::move(entry));
        } catch (...) {
        }
      });
}

void DiagnosticLog::warn(std::string_view area, std::string_view messageCode, const std::exception* error,
                         std::optional<std::string> stack) {
  try {
    auto entry = makeEntry(LogLevel::warning, area);
    entry.code = std::string(messageCode);
    if (error) {
      entry.type = typeName(*error);
      // With "save_failed" and error 13 from the file system this gives "save_failed fs:13"; an
      // error without a code leaves a trailing blank, which the trim removes.
      entry.code = trimmed(std::string(messageCode) + " " + errorCode(*error).value_or(""));
    }
    entry.stack = std::move(stack);
    publish(std::move(entry));
  } catch (...) {
  }
}

void DiagnosticLog::warn(std::string_view area, std::string_view messageCode, std::exception_ptr error,
                         std::optional<std::string> stack) {
  withException(
      error, [&](const std::exception& e) { warn(area, messageCode, &e, stack); },
      [&] { warn(area, messageCode, nullptr, stack); });
}

void DiagnosticLog::info(std::string_view area, std::string_view messageCode) {
  try {
    auto entry = makeEntry(LogLevel::info, area);
    entry.code = std::string(messageCode);
    publish(std::move(entry));
  } catch (...) {
  }
}

void DiagnosticLog::attachSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(state().mutex);
  state().sink = std::move(sink);
}

std::shared_ptr<LogSink> DiagnosticLog::sink() {
  std::lock_guard lock(state().mutex);
  return state().sink;
}

void DiagnosticLog::setTelemetryHook(TelemetryHook hook) {
  std::lock_guard lock(state().mutex);
  // An empty function is stored as null, so the pointer test in publish is enough to avoid calling
  // an empty hook.
  state().hook = hook ? std::make_shared<const TelemetryHook>(std::move(hook)) : nullptr;
}

void DiagnosticLog::publish(LogEntry entry) {
  std::shared_ptr<LogSink> sink;
  std::shared_ptr<const TelemetryHook> hook;
  {
    // The lock covers only the copying. A hook may therefore log or install another hook without
    // deadlocking on this mutex, and a hook just replaced can still receive this entry.
    std::lock_guard lock(state().mutex);
    sink = state().sink;
    hook = state().hook;
  }
  // Stack lines name the modules by absolute path, the user's name included.
  if (entry.stack) entry.stack = HomeFolders::shortened(*entry.stack);
  // Invalid UTF-8 is replaced instead of making dump throw, which would lose the entry. Without
  // indentation the JSON stays on one line, line breaks in the stack being escaped.
  if (sink) sink->enqueue(entry.toJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (hook) {
    try {
      (*hook)(entry);
    } catch (...) {
    }
  }
}

}  // namespace vellumo
