/*
 * Folds text for search in two layers. foldChars lower-cases a string through ICU, then drops
 * combining marks and maps accented letters through the fold table. fold walks the source one code
 * point at a time so that it can record where each output unit came from; it handles ASCII itself
 * and keeps the foldChars result of other characters in a per-thread cache. Both normalize
 * overloads go through fold, so they give the same text for the same input.
 */
#include "model/search_text/search_text.h"

#include <QList>
#include <QString>
#include <unicode/ustring.h>

#include <unordered_map>

namespace vellumo {
namespace {

using FoldTable = std::unordered_map<char32_t, QString>;

// Lower-case accented letters and what they fold to; nothing else is mapped.
const FoldTable& foldTable() {
  // A function-local static is initialised once even when several threads arrive together, and it
  // is only read afterwards, so lookups need no lock.
  static const FoldTable table = [] {
    const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"a", u"àáâãäåāăą"}, {u"c", u"çćĉċč"},      {u"d", u"ďđ"},        {u"e", u"èéêëēĕėęě"},
        {u"g", u"ĝğġģ"},      {u"h", u"ĥħ"},         {u"i", u"ìíîïĩīĭįı"}, {u"j", u"ĵ"},
        {u"k", u"ķ"},         {u"l", u"ĺļľŀł"},      {u"n", u"ñńņňŉ"},     {u"o", u"òóôõöøōŏő"},
        {u"r", u"ŕŗř"},       {u"s", u"śŝşš"},       {u"t", u"ţťŧ"},       {u"u", u"ùúûüũūŭůűų"},
        {u"w", u"ŵ"},         {u"y", u"ýÿŷ"},        {u"z", u"źżž"},       {u"ae", u"æ"},
        {u"oe", u"œ"},        {u"ss", u"ß"},
    };
    FoldTable built;
    for (const auto& [base, letters] : rows) {
      const auto replacement = QString::fromUtf16(base);
      // toUcs4 splits the row into code points, so each accented letter becomes its own key to the
      // shared replacement.
      for (const auto letter : QString::fromUtf16(letters).toUcs4()) built.emplace(letter, replacement);
    }
    return built;
  }();
  return table;
}

bool isCombiningMark(char32_t cp) { return cp >= 0x300 && cp <= 0x36F; }

// Unicode full lower-case mapping of the root locale (İ gives i and U+0307).
QString lowerCase(const QString& text) {
  const auto* source = reinterpret_cast<const UChar*>(text.utf16());
  // With no buffer ICU only measures: it returns the needed length and reports a buffer overflow,
  // which is therefore the expected status here. The empty locale name selects the root locale, so
  // the result does not depend on the user's language.
  UErrorCode status = U_ZERO_ERROR;
  const auto length = u_strToLower(nullptr, 0, source, static_cast<int32_t>(text.size()), "", &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return text.toLower();
  QString lowered(length, Qt::Uninitialized);
  // ICU does nothing when handed a failed status, so the overflow left by the measuring call must
  // be cleared first. The buffer has no room reserved for a terminator; ICU reports that as a
  // warning, not a failure.
  status = U_ZERO_ERROR;
  u_strToLower(reinterpret_cast<UChar*>(lowered.data()), length, source, static_cast<int32_t>(text.size()), "",
               &status);
  return U_FAILURE(status) ? text.toLower() : lowered;
}

// The code point at `i` and its UTF-16 length; an unpaired surrogate is a
// code point of its own.
std::pair<char32_t, int> codePointAt(const QString& text, qsizetype i) {
  const QChar unit = text[i];
  if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    return {QChar::surrogateToUcs4(unit, text[i + 1]), 2};
  }
  return {unit.unicode(), 1};
}

}  // namespace

QString SearchText::foldChars(const QString& text) {
  const auto lowered = lowerCase(text);
  QString out;
  out.reserve(lowered.size());
  const auto& table = foldTable();
  for (qsizetype i = 0; i < lowered.size();) {
    const auto [cp, units] = codePointAt(lowered, i);
    // Marks are tested after lower-casing because lower-casing can create them: İ becomes i and
    // U+0307, and dropping the mark leaves a plain i.
    if (!isCombiningMark(cp)) {
      if (const auto found = table.find(cp); found != table.end()) {
        out += found->second;
      } else {
        out += QStringView(lowered).mid(i, units);
      }
    }
    i += units;
  }
  return out;
}

FoldedText SearchText::fold(const QString& text) {
  // An entry depends on its code point alone, so it never goes stale, and being per thread the
  // cache needs no lock.
  thread_local std::unordered_map<char32_t, QString> cache;
  FoldedText folded;
  folded.sourceLength = static_cast<int>(text.size());
  folded.text.reserve(text.size());
  folded.offsets.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size();) {
    const auto [cp, units] = codePointAt(text, i);
    const auto position = static_cast<int>(i);
    if (cp < 0x80) {
      // ASCII folds to its lower case alone; no need to consult the cache.
      folded.text += QChar(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
      folded.offsets.push_back(position);
    } else {
      const QString* piece = nullptr;
      // Declared outside the branches because piece may point at it until the text is appended
      // below.
      QString uncached;
      if (const auto found = cache.find(cp); found != cache.end()) {
        piece = &found->second;
      } else {
        // Folding the character alone keeps its neighbours from affecting the result, which is
        // what makes it cacheable: a capital Σ gives σ even at the end of a word.
        uncached = foldChars(text.mid(i, units));
        if (cache.size() < kCacheLimit) {
          piece = &cache.emplace(cp, uncached).first->second;
        } else {
          piece = &uncached;
        }
      }
      // Each folded unit gets the offset of its source character, keeping offsets as long as text.
      // "aßb" gives "assb" with offsets 0, 1, 1, 2; a lone combining mark folds to nothing and
      // adds no offset.
      folded.offsets.insert(folded.offsets.end(), static_cast<std::size_t>(piece->size()), position);
      folded.text += *piece;
    }
    i += units;
  }
  return folded;
}

QString SearchText::normalize(const QString& text) { return fold(text).text; }

std::string SearchText::normalize(std::string_view utf8) {
  return normalize(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))).toStdString();
}

}  // namespace vellumo
