#include "platform/crash_report/envelope.h"

#include "json/checked_json.h"

namespace vellumo::crash_report {

std::string Envelope::serialize() const {
  std::string out = header.dump() + "\n";
  for (const auto& item : items) {
    nlohmann::json itemHeader{{"type", item.type},
                              {"length", item.payload.size()},
                              {"content_type", "application/json"}};
    out += itemHeader.dump() + "\n" + item.payload + "\n";
  }
  return out;
}

std::optional<Envelope> Envelope::parse(const std::string& text) {
  Envelope envelope;
  std::size_t pos = text.find('\n');
  if (pos == std::string::npos) return std::nullopt;
  envelope.header = CheckedJson::readUnordered(std::string_view(text).substr(0, pos), "crash_report");
  if (!envelope.header.is_object()) return std::nullopt;
  ++pos;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) return std::nullopt;
    const auto itemHeader = CheckedJson::readUnordered(std::string_view(text).substr(pos, end - pos), "crash_report");
    if (!itemHeader.is_object() || !itemHeader.contains("type") || !itemHeader.contains("length")) {
      return std::nullopt;
    }
    const auto length = itemHeader["length"].get<std::size_t>();
    pos = end + 1;
    if (pos + length > text.size()) return std::nullopt;
    envelope.items.push_back({itemHeader["type"].get<std::string>(), text.substr(pos, length)});
    pos += length;
    if (pos < text.size()) {
      if (text[pos] != '\n') return std::nullopt;
      ++pos;
    }
  }
  return envelope;
}

}  // namespace vellumo::crash_report
