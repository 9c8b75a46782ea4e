#include "export/front_matter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "export/export_spaces.h"
#include "export/number_text.h"

namespace vellumo {
namespace {

// Plain keys of this shape read as text, except the words YAML resolves to
// null or a boolean (in both the 1.1 and 1.2 schemas), which would turn a
// property named "null" or "Yes" into a key that is no text at all.
bool isPlainKey(std::string_view key) {
  if (key.empty() || ExportSpaces::trim(key) != key) return false;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(key.front())) return false;
  for (const char c : key) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != ' ') return false;
  }
  static constexpr std::string_view kResolvedWords[] = {
      "null", "Null", "NULL", "true", "True", "TRUE", "false", "False", "FALSE", "yes", "Yes", "YES",
      "no",   "No",   "NO",   "on",   "On",   "ON",   "off",   "Off",   "OFF",   "y",   "Y",   "n", "N"};
  for (const std::string_view word : kResolvedWords) {
    if (key == word) return false;
  }
  return true;
}

// The byte length of the UTF-8 sequence starting with `lead` (1 for a byte
// that starts none).
std::size_t sequenceLength(unsigned char lead) {
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

}  // namespace

std::string FrontMatter::quote(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char escape[16];
    if (byte == '\n') out += "\\n";
    else if (byte == '\t') out += "\\t";
    else if (byte == '\r') out += "\\r";
    else if (byte == '"') out += "\\\"";
    else if (byte == '\\') out += "\\\\";
    else if (byte < 0x20 || byte == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      // The C1 controls U+0080..U+009F are not printable YAML: a reader
      // refuses the whole file when they appear unescaped.
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[i + 1]));
      out += escape;
      i += 2;
      continue;
    } else if (byte == 0xEF && text.substr(i, 3) == "\xEF\xBF\xBE") {
      out += "\\uFFFE";  // the two noncharacters YAML does not allow either
      i += 3;
      continue;
    } else if (byte == 0xEF && text.substr(i, 3) == "\xEF\xBF\xBF") {
      out += "\\uFFFF";
      i += 3;
      continue;
    } else {
      const std::size_t length = std::min(sequenceLength(byte), text.size() - i);
      out += text.substr(i, length);
      i += length;
      continue;
    }
    ++i;
  }
  out += '"';
  return out;
}

std::string FrontMatter::scalar(const FrontMatterScalar& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
  if (const auto* raw = std::get_if<RawScalar>(&value)) return raw->text;
  if (const double* number = std::get_if<double>(&value)) {
    if (!std::isfinite(*number)) return quote(NumberText::nonFinite(*number));
    return NumberText::cell(*number);
  }
  return quote(std::get<std::string>(value));
}

std::string FrontMatter::write(const FrontMatterMap& map) {
  std::string out = "---\n";
  for (const auto& [key, value] : map) {
    if (std::holds_alternative<std::monostate>(value)) continue;
    out += isPlainKey(key) ? key : quote(key);
    if (const auto* list = std::get_if<FrontMatterList>(&value)) {
      if (list->empty()) {
        out += ": []\n";
        continue;
      }
      out += ":\n";
      for (const FrontMatterScalar& item : *list) out += "  - " + scalar(item) + "\n";
      continue;
    }
    out += ": ";
    out += std::visit(
        [](const auto& v) -> std::string {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, FrontMatterList>) {
            return {};
          } else {
            return FrontMatter::scalar(FrontMatterScalar(v));
          }
        },
        value);
    out += '\n';
  }
  out += "---\n";
  return out;
}

}  // namespace vellumo
