// Envelope: the service's upload format. One JSON header line, then for each
// item a JSON header line (its type and the payload's length in bytes) and
// the payload on its own line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vellumo::crash_report {

struct EnvelopeItem {
  std::string type;  // "event" or "transaction"
  std::string payload;
};

struct Envelope {
  nlohmann::json header = nlohmann::json::object();
  std::vector<EnvelopeItem> items;

  std::string serialize() const;
  // None when the text is not a well-formed envelope (bad JSON, a length that
  // does not match its payload).
  static std::optional<Envelope> parse(const std::string& text);
};

}  // namespace vellumo::crash_report
