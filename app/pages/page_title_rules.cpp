/*
 * Normalizes a title edit in two steps, newlines first and then length, so the limit counts only
 * the characters that stay.
 */
#include "pages/page_title_rules.h"

#include <QList>

namespace vellumo {

int PageTitleRules::codePoints(const QString& text) { return int(text.toUcs4().size()); }

TitleEdit PageTitleRules::apply(const QString& old, const QString& edited) {
  TitleEdit edit{.text = edited};
  if (edited.contains(QLatin1Char('\n'))) {
    QString joined = edited;
    joined.remove(QLatin1Char('\n'));
    edit.moveToBody = true;
    // Only a newline was added, as when "Plan" becomes "Pl\nan": the old text returns and the
    // caret is left unset.
    if (joined == old) {
      edit.text = old;
    } else {
      edit.text = joined;
      edit.caret = int(joined.size());
    }
  }
  const QList<uint> points = edit.text.toUcs4();
  if (points.size() > kMaxCodePoints) {
    edit.text = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), kMaxCodePoints);
    // The limit counts code points but the caret counts UTF-16 units, so 300 emoji outside the BMP
    // put it at 600.
    edit.caret = int(edit.text.size());
  }
  return edit;
}

QString PageTitleRules::counterText(const QString& text) {
  const int count = codePoints(text);
  if (count < kCounterFrom) return {};
  return QString::number(count) + QLatin1Char('/') + QString::number(kMaxCodePoints);
}

}  // namespace vellumo
