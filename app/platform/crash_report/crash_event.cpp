#include "platform/crash_report/crash_event.h"

namespace vellumo::crash_report {
namespace {

using nlohmann::json;

// The service takes seconds since the epoch as a floating-point number.
double seconds(Timestamp time) { return static_cast<double>(time.time_since_epoch().count()) / 1000.0; }

template <typename T>
void put(json& object, const char* key, const std::optional<T>& value) {
  if (value) object[key] = *value;
}

const char* levelName(EventLevel level) {
  switch (level) {
    case EventLevel::debug: return "debug";
    case EventLevel::info: return "info";
    case EventLevel::warning: return "warning";
    case EventLevel::error: return "error";
    case EventLevel::fatal: return "fatal";
  }
  return "error";
}

const char* levelName(BreadcrumbLevel level) {
  switch (level) {
    case BreadcrumbLevel::debug: return "debug";
    case BreadcrumbLevel::info: return "info";
    case BreadcrumbLevel::warning: return "warning";
    case BreadcrumbLevel::error: return "error";
    case BreadcrumbLevel::fatal: return "fatal";
  }
  return "info";
}

json framesJson(const std::vector<StackFrame>& frames) {
  json list = json::array();
  for (const auto& frame : frames) {
    json f = json::object();
    put(f, "function", frame.function);
    put(f, "abs_path", frame.absPath);
    put(f, "filename", frame.filename);
    put(f, "package", frame.package);
    put(f, "instruction_addr", frame.instructionAddr);
    put(f, "in_app", frame.inApp);
    list.push_back(std::move(f));
  }
  return json{{"frames", std::move(list)}};
}

// The service's list form: {"values": [each item's object]}.
template <typename T, typename ToJson>
json valueList(const std::vector<T>& items, ToJson toJson) {
  json values = json::array();
  for (const auto& item : items) values.push_back(toJson(item));
  return json{{"values", std::move(values)}};
}

json userJson(const ReportUser& user) {
  json u = json::object();
  put(u, "id", user.id);
  put(u, "email", user.email);
  put(u, "username", user.username);
  put(u, "ip_address", user.ipAddress);
  return u;
}

}  // namespace

const char* spanStatusName(SpanStatus status) {
  switch (status) {
    case SpanStatus::ok: return "ok";
    case SpanStatus::unavailable: return "unavailable";
    case SpanStatus::internalError: return "internal_error";
  }
  return "ok";
}

nlohmann::json CrashEvent::toJson() const {
  json out = json::object();
  out["event_id"] = eventId;
  out["timestamp"] = seconds(timestamp);
  out["platform"] = platform;
  if (kind == Kind::transaction) {
    out["type"] = "transaction";
    out["start_timestamp"] = seconds(start);
  } else {
    out["level"] = levelName(level);
  }
  put(out, "release", release);
  put(out, "dist", dist);
  put(out, "environment", environment);
  put(out, "message", message);
  put(out, "server_name", serverName);
  put(out, "request", request);
  put(out, "modules", modules);
  put(out, "culprit", culprit);
  if (!extra.empty()) out["extra"] = extra;
  put(out, "transaction", transaction);

  if (!exceptions.empty()) {
    out["exception"] = valueList(exceptions, [](const ExceptionValue& e) {
      json v = json::object();
      put(v, "type", e.type);
      put(v, "value", e.value);
      put(v, "module", e.module);
      if (e.mechanism) {
        json m{{"type", e.mechanism->type}};
        put(m, "handled", e.mechanism->handled);
        v["mechanism"] = std::move(m);
      }
      if (!e.frames.empty()) v["stacktrace"] = framesJson(e.frames);
      return v;
    });
  }
  if (!threads.empty()) {
    out["threads"] = valueList(threads, [](const ThreadValue& t) {
      json v = json::object();
      put(v, "id", t.id);
      put(v, "name", t.name);
      put(v, "crashed", t.crashed);
      if (!t.frames.empty()) v["stacktrace"] = framesJson(t.frames);
      return v;
    });
  }
  if (!debugImages.empty()) {
    json images = json::array();
    for (const auto& image : debugImages) {
      json i{{"type", image.type}};
      put(i, "code_file", image.codeFile);
      put(i, "debug_file", image.debugFile);
      put(i, "debug_id", image.debugId);
      put(i, "image_addr", image.imageAddr);
      images.push_back(std::move(i));
    }
    out["debug_meta"] = json{{"images", std::move(images)}};
  }
  if (!contexts.empty()) out["contexts"] = json(contexts);
  if (user) out["user"] = userJson(*user);
  if (!tags.empty()) out["tags"] = json(tags);
  if (!breadcrumbs.empty()) {
    out["breadcrumbs"] = valueList(breadcrumbs, [](const Breadcrumb& b) {
      json v{{"timestamp", seconds(b.timestamp)}, {"level", levelName(b.level)}};
      put(v, "category", b.category);
      put(v, "message", b.message);
      if (!b.data.empty()) v["data"] = b.data;
      return v;
    });
  }
  if (kind == Kind::transaction) {
    json list = json::array();
    for (const auto& s : spans) {
      json v{{"span_id", s.spanId},     {"parent_span_id", s.parentSpanId},
             {"trace_id", s.traceId},   {"op", s.operation},
             {"origin", s.origin},      {"start_timestamp", seconds(s.start)},
             {"timestamp", seconds(s.end)}};
      if (s.status) v["status"] = spanStatusName(*s.status);
      if (!s.data.empty()) v["data"] = s.data;
      list.push_back(std::move(v));
    }
    out["spans"] = std::move(list);
    out["transaction_info"] = json{{"source", "custom"}};
  }
  return out;
}

}  // namespace vellumo::crash_report
