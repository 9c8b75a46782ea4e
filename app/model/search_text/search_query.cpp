/*
 * Folds and splits the typed text once, in the constructor, then sorts the tokens on demand into
 * groups and renders them as full-text or LIKE arguments. The groups overlap: a token of three
 * code points is both a word and a trigram token, while a two-letter Latin one is a word only.
 */
#include "model/search_text/search_query.h"

#include <QtCore/QStringList>

#include "model/query_characters.h"
#include "model/search_text/search_text.h"

namespace vellumo {

namespace {

using QueryCharacters::cjkCharacter;
using QueryCharacters::separators;

// The shortest token the trigram table can match.
constexpr int kTrigramLength = 3;

std::string joined(const std::vector<QString>& parts, const QString& suffix) {
  QString out;
  for (const QString& part : parts) {
    if (!out.isEmpty()) out += QStringLiteral(" AND ");
    // The suffix stays outside the quotes because FTS5 reads a star as a prefix mark only there.
    out += SearchQuery::quote(part) + suffix;
  }
  return out.toStdString();
}

// A piece made only of invisible format characters (a zero-width space
// left by a paste, say): the full-text tables see no word in it, so as one
// more AND term it would make every query match nothing.
bool onlyFormatCharacters(const QString& piece) {
  // Goes by code points, since a format character beyond U+FFFF is two surrogates in UTF-16 and
  // neither has the format category itself.
  for (const char32_t point : piece.toUcs4()) {
    if (QChar::category(point) != QChar::Other_Format) return false;
  }
  return true;
}

}  // namespace

// Folding comes before splitting, so the tokens are cut from the folded text. text_ keeps its
// separators and is declared before tokens_, so it is ready when the body runs.
SearchQuery::SearchQuery(const QString& raw) : text_(SearchText::normalize(raw.trimmed())) {
  for (const QString& piece : text_.split(separators(), Qt::SkipEmptyParts)) {
    if (!onlyFormatCharacters(piece)) tokens_.push_back(piece);
  }
}

bool SearchQuery::isCjk(const QString& token) { return cjkCharacter().match(token).hasMatch(); }

int SearchQuery::codePoints(const QString& token) {
  int count = 0;
  for (qsizetype i = 0; i < token.size(); ++i) {
    // A surrogate pair counts once, and a lone surrogate counts as one.
    if (token[i].isHighSurrogate() && i + 1 < token.size() && token[i + 1].isLowSurrogate()) ++i;
    ++count;
  }
  return count;
}

std::vector<QString> SearchQuery::wordTokens() const {
  std::vector<QString> out;
  for (const QString& token : tokens_) {
    if (!isCjk(token) || codePoints(token) >= kTrigramLength) out.push_back(token);
  }
  return out;
}

std::vector<QString> SearchQuery::trigramTokens() const {
  std::vector<QString> out;
  for (const QString& token : tokens_) {
    if (codePoints(token) >= kTrigramLength) out.push_back(token);
  }
  return out;
}

std::vector<QString> SearchQuery::shortCjkTokens() const {
  std::vector<QString> out;
  for (const QString& token : tokens_) {
    if (isCjk(token) && codePoints(token) < kTrigramLength) out.push_back(token);
  }
  return out;
}

std::optional<std::string> SearchQuery::wordMatch() const {
  const std::vector<QString> words = wordTokens();
  if (words.empty()) return std::nullopt;
  return joined(words, QStringLiteral("*"));
}

std::optional<std::string> SearchQuery::trigramMatch() const {
  const std::vector<QString> grams = trigramTokens();
  // Fewer grams than tokens means a short token was left out, and matching without it would find
  // rows that lack it: "notes r" has two tokens but one gram, so it gives none. The empty test
  // covers a query without tokens, where both sizes are 0.
  if (grams.empty() || grams.size() < tokens_.size()) return std::nullopt;
  return joined(grams, QString());
}

QString SearchQuery::quote(const QString& token) {
  QString inner = token;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

std::string SearchQuery::likePattern(const QString& token) {
  QString escaped = token;
  // Backslashes go first, or those added for % and _ would be doubled in turn. For 50% the result
  // is %50\%%.
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return (QLatin1Char('%') + escaped + QLatin1Char('%')).toStdString();
}

}  // namespace vellumo
