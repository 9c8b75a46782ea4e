/*
 * Produces the stored form of a log entry: the level's name, the UTC time text and the JSON object
 * that joins them with the optional fields.
 */
#include "log/log_entry.h"

#include <cstdio>

namespace vellumo {

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::info: return "info";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
  }
  return "info";
}

std::string toString(LogLevel level) { return std::string("LogLevel.") + logLevelName(level); }

std::string LogEntry::formatTime(std::chrono::sys_time<std::chrono::microseconds> time) {
  using namespace std::chrono;
  // Floor rounds towards the past, so a time before 1970 also gets its own date and a time of day
  // that is not negative.
  const auto day = floor<days>(time);
  const year_month_day ymd{day};
  const hh_mm_ss<microseconds> tod{time - day};
  const auto micros = tod.subseconds().count();
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", int(ymd.year()),
                unsigned(ymd.month()), unsigned(ymd.day()), int(tod.hours().count()),
                int(tod.minutes().count()), int(tod.seconds().count()), int(micros / 1000));
  std::string text = buffer;
  // A fraction of 678901 microseconds prints ".678" and then "901"; 678000 stops at ".678". The
  // zero padding keeps a remainder of 5 as "005".
  if (micros % 1000 != 0) {
    std::snprintf(buffer, sizeof buffer, "%03d", int(micros % 1000));
    text += buffer;
  }
  return text + "Z";
}

nlohmann::ordered_json LogEntry::toJson() const {
  // The ordered type keeps keys as inserted, so the order of these assignments is the order in the
  // line.
  nlohmann::ordered_json json;
  json["time"] = formatTime(time);
  json["level"] = logLevelName(level);
  json["area"] = area;
  if (type) json["type"] = *type;
  if (code) json["code"] = *code;
  if (stack) json["stack"] = *stack;
  json["version"] = version;
  return json;
}

}  // namespace vellumo
