// CrashEvent: what the crash-report client sends, error events and traces
// alike, in the shape its before-send hooks read and change.
//
// Values, copied freely. Every optional field that is absent is left out of
// the sent JSON. The service reads stack frames oldest first.
#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vellumo::crash_report {

using Timestamp = std::chrono::sys_time<std::chrono::milliseconds>;

struct StackFrame {
  std::optional<std::string> function;
  std::optional<std::string> absPath;
  std::optional<std::string> filename;
  // The module (shared library or executable) the frame's code lies in.
  std::optional<std::string> package;
  std::optional<std::string> instructionAddr;
  std::optional<bool> inApp;
};

struct Mechanism {
  std::string type;
  std::optional<bool> handled;
};

struct ExceptionValue {
  std::optional<std::string> type;
  std::optional<std::string> value;
  std::optional<std::string> module;
  std::optional<Mechanism> mechanism;
  std::vector<StackFrame> frames;
};

struct ThreadValue {
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<bool> crashed;
  std::vector<StackFrame> frames;
};

struct DebugImage {
  std::string type;
  std::optional<std::string> codeFile;
  std::optional<std::string> debugFile;
  std::optional<std::string> debugId;
  std::optional<std::string> imageAddr;
};

struct ReportUser {
  std::optional<std::string> id;
  std::optional<std::string> email;
  std::optional<std::string> username;
  std::optional<std::string> ipAddress;
};

enum class BreadcrumbLevel { debug, info, warning, error, fatal };

struct Breadcrumb {
  Timestamp timestamp{};
  std::optional<std::string> category;
  std::optional<std::string> message;
  BreadcrumbLevel level = BreadcrumbLevel::info;
  // Always an object.
  nlohmann::json data = nlohmann::json::object();
};

// The status a span or trace ends with.
enum class SpanStatus { ok, unavailable, internalError };
// "ok", "unavailable", "internal_error": the service's names.
const char* spanStatusName(SpanStatus status);

// A finished child span of a trace.
struct SpanRecord {
  std::string spanId;
  std::string parentSpanId;
  std::string traceId;
  std::string operation;
  std::string origin;
  Timestamp start{};
  Timestamp end{};
  std::optional<SpanStatus> status;
  nlohmann::json data = nlohmann::json::object();
};

enum class EventLevel { debug, info, warning, error, fatal };

struct CrashEvent {
  enum class Kind { event, transaction };

  Kind kind = Kind::event;
  std::string eventId;
  Timestamp timestamp{};
  EventLevel level = EventLevel::error;
  std::string platform = "native";
  std::optional<std::string> release;
  std::optional<std::string> dist;
  std::optional<std::string> environment;

  std::optional<std::string> message;
  std::optional<std::string> serverName;
  std::optional<nlohmann::json> request;
  std::optional<std::map<std::string, std::string>> modules;
  std::optional<std::string> culprit;
  nlohmann::json extra = nlohmann::json::object();

  std::vector<ExceptionValue> exceptions;
  std::vector<ThreadValue> threads;
  std::vector<DebugImage> debugImages;
  // Context name to its object (a runtime description carries "type":"runtime").
  std::map<std::string, nlohmann::json> contexts;
  std::optional<ReportUser> user;
  std::map<std::string, std::string> tags;
  std::vector<Breadcrumb> breadcrumbs;

  // Traces: the trace's name, its start and its child spans. The trace's own
  // span is described by the "trace" context.
  std::optional<std::string> transaction;
  Timestamp start{};
  std::vector<SpanRecord> spans;

  // The JSON payload the service reads.
  nlohmann::json toJson() const;
};

// Extra values handed to the before-send hook with an event; never sent.
struct EventHint {
  std::map<std::string, std::any> values;
};

}  // namespace vellumo::crash_report
