#include "model/query_characters.h"

#include <QtCore/QString>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace vellumo::QueryCharacters {

const QRegularExpression& separators() {
  // Unicode semantics: \s, \p{P} and \p{S} over every script, not only
  // ASCII. Control characters separate too: FTS5 reads a NUL inside a
  // quoted word as the end of the query text.
  static const QRegularExpression pattern(QStringLiteral("[\\s\\p{P}\\p{S}\\p{Cc}]+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

const QRegularExpression& cjkCharacter() {
  static const QRegularExpression pattern(QStringLiteral("[\\p{Han}\\p{Hiragana}\\p{Katakana}\\x{30FC}]"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

namespace {

// Every CJK character is U+3040 or above, three or four bytes in UTF-8
// with a first byte of 0xE3 or more: a text without such a byte (most
// Latin, Cyrillic or Greek text) has none.
bool mayHoldCjk(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE3; });
}

// Marks the UTF-16 units of `text` that the pattern's matches cover.
std::vector<bool> covered(const QString& text, const QRegularExpression& pattern) {
  std::vector<bool> marks(static_cast<std::size_t>(text.size()), false);
  auto matches = pattern.globalMatch(text);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i) marks[static_cast<std::size_t>(i)] = true;
  }
  return marks;
}

struct CodePoint {
  qsizetype start;
  qsizetype length;
  bool separates;
  bool cjk;
};

}  // namespace

std::string shortCjkGrams(const std::string& utf8) {
  if (!mayHoldCjk(utf8)) return {};
  const QString text = QString::fromStdString(utf8);
  const std::vector<bool> cjk = covered(text, cjkCharacter());
  if (std::find(cjk.begin(), cjk.end(), true) == cjk.end()) return {};
  const std::vector<bool> separating = covered(text, separators());
  std::vector<CodePoint> points;
  points.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length =
        text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    const auto at = static_cast<std::size_t>(i);
    points.push_back({i, length, separating[at], cjk[at]});
    i += length;
  }
  QString out;
  std::unordered_set<QString> seen;
  auto add = [&](qsizetype start, qsizetype length) {
    QString gram = text.mid(start, length);
    if (!seen.insert(gram).second) return;
    if (!out.isEmpty()) out += QLatin1Char(' ');
    out += gram;
  };
  for (std::size_t i = 0; i < points.size(); ++i) {
    const CodePoint& point = points[i];
    if (point.separates) continue;
    if (point.cjk) add(point.start, point.length);
    if (i + 1 < points.size()) {
      const CodePoint& next = points[i + 1];
      if (!next.separates && (point.cjk || next.cjk)) add(point.start, point.length + next.length);
    }
  }
  return out.toStdString();
}

}  // namespace vellumo::QueryCharacters
