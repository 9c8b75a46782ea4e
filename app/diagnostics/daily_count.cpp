/*
 * Converts the per-day report count to and from its stored text. Parsing splits at the last colon
 * and checks both halves, so a damaged value reads as none instead of as a wrong count.
 */
#include "diagnostics/daily_count.h"

#include <charconv>

#include <QRegularExpression>

namespace vellumo {

std::optional<DailyCount> DailyCount::parse(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto colon = text->rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  const std::string countText = text->substr(colon + 1);
  int count = 0;
  const auto [end, error] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
  // from_chars stops at the first non-digit, so "7x" is caught by the end check; it accepts a
  // minus sign, hence the test for negatives.
  if (countText.empty() || error != std::errc() || end != countText.data() + countText.size() || count < 0) {
    return std::nullopt;
  }
  // \z matches only at the very end, whereas $ would also let a trailing newline through.
  static const QRegularExpression dayPattern(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}\\z"));
  const std::string day = text->substr(0, colon);
  if (!dayPattern.match(QString::fromStdString(day)).hasMatch()) return std::nullopt;
  return DailyCount{day, count};
}

std::string DailyCount::encode(const DailyCount& count) { return count.day + ":" + std::to_string(count.count); }

}  // namespace vellumo
