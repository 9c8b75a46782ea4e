/*
 * Trims the display name, falls back to the e-mail, cuts after the first grapheme and upper-cases
 * that piece. When both are blank the result is an empty string.
 */
#include "account/avatar_initial.h"

#include <QtCore/QLocale>
#include <QtCore/QTextBoundaryFinder>

namespace vellumo {

QString AvatarInitial::of(const AccountProfile& profile, const std::optional<QString>& language) {
  QString name = QString::fromStdString(profile.user.displayName.value_or("")).trimmed();
  if (name.isEmpty()) name = QString::fromStdString(profile.user.email.value_or("")).trimmed();
  if (name.isEmpty()) return {};
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
  const qsizetype end = graphemes.toNextBoundary();
  QString first = name.left(end > 0 ? end : name.size());
  if (!language) return first.toUpper();
  // QLocale maps deprecated codes ("iw" to "he") before the language is read.
  const QLocale::Language spoken = QLocale(*language).language();
  // The dotted capital is put in by hand before the general upper-casing: "izmir" gives "İ" for
  // "tr" but "I" for "en".
  if (spoken == QLocale::Turkish || spoken == QLocale::Azerbaijani) first.replace(QChar('i'), QChar(0x0130));
  return QLocale(*language).toUpper(first);
}

}  // namespace vellumo
