/*
 * Filters typed text, either as a whole edit checked against a pattern and a maximum or character
 * by character.
 */
#include "kits/fenwyk/fw_pattern_formatter.h"

#include <cmath>

namespace vellumo::kits {

FwPatternFormatter::FwPatternFormatter(const QString& pattern, int maximum)
    : pattern_(QRegularExpression::anchoredPattern(pattern)), maximum_(maximum) {}

bool FwPatternFormatter::accepts(const QString& text) const {
  // The constructor anchors the pattern, so a match on only part of the text fails.
  if (!pattern_.match(text).hasMatch()) return false;
  bool ok = false;
  const double number = text.trimmed().replace(u',', u'.').toDouble(&ok);
  // With a maximum of 50, "51" is refused, while "" has no number to compare and passes.
  if (!ok || !std::isfinite(number)) return true;
  return number <= maximum_;
}

QString FwPatternFormatter::format(const QString& oldText, const QString& newText) const {
  return accepts(newText) ? newText : oldText;
}

}  // namespace vellumo::kits

namespace vellumo::kits {

QString fwKeepMatching(const QString& text, const QRegularExpression& allowed) {
  QString kept;
  for (QChar c : text) {
    if (allowed.match(QString(c)).hasMatch()) kept += c;
  }
  return kept;
}

}  // namespace vellumo::kits
