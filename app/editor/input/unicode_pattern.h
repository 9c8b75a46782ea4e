// The regular expressions of the editor's input rules: written as UTF-8
// literals, with \w, \s and \d matching by Unicode properties.
#pragma once

#include <QRegularExpression>
#include <QString>

namespace vellumo {

inline QRegularExpression unicodePattern(const char* text) {
  return QRegularExpression(QString::fromUtf8(text), QRegularExpression::UseUnicodePropertiesOption);
}

}  // namespace vellumo
