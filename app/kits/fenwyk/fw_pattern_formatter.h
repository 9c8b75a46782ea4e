// FwPatternFormatter: the number field's input filter.
//
// An edit is kept when the whole new text matches the pattern and, read as
// a number ("," taken as "."), does not exceed the maximum; otherwise the
// old text stays. Text that is no number (the empty text) is accepted.
#pragma once
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

namespace vellumo::kits {

class FwPatternFormatter {
 public:
  FwPatternFormatter(const QString& pattern, int maximum);
  // The number field's filter: up to four digits.
  static FwPatternFormatter digits(int maximum) { return FwPatternFormatter(QStringLiteral("^[0-9]{0,4}$"), maximum); }

  QString format(const QString& oldText, const QString& newText) const;
  bool accepts(const QString& text) const;

 private:
  QRegularExpression pattern_;
  int maximum_;
};

}  // namespace vellumo::kits

namespace vellumo::kits {

// The characters of `text` that match `allowed` (one character each).
QString fwKeepMatching(const QString& text, const QRegularExpression& allowed);

}  // namespace vellumo::kits
