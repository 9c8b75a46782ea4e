/*
 * Decides by source tag and text shape whether a breadcrumb may go on, and passes it unchanged or
 * not at all.
 */
#include "diagnostics/breadcrumb_filter.h"

#include <QRegularExpression>

namespace vellumo {

bool BreadcrumbFilter::passes(const crash_report::Breadcrumb& breadcrumb) {
  // ASCII word characters only, whatever the regex engine's idea of \w.
  static const QRegularExpression category(QStringLiteral("^[A-Za-z0-9_:.\\-<>$]{1,80}\\z"));
  // One code-like word, then at most one key and value: "load_failed code:12" matches, "Load
  // failed" does not. Unlike "$", "\z" also refuses a trailing line break.
  static const QRegularExpression message(
      QStringLiteral("^[A-Za-z0-9_:.\\-<>$]{1,80}(?: [a-z]+:[A-Za-z0-9_?.\\-]{1,40})?\\z"));
  const auto source = breadcrumb.data.find(kSourceKey);
  if (source == breadcrumb.data.end() || *source != kSource) return false;
  // A missing category fails, as an empty one does; the message is held to the same rule.
  if (!breadcrumb.category || !category.match(QString::fromStdString(*breadcrumb.category)).hasMatch()) return false;
  return breadcrumb.message && message.match(QString::fromStdString(*breadcrumb.message)).hasMatch();
}

std::optional<crash_report::Breadcrumb> BreadcrumbFilter::beforeBreadcrumb(crash_report::Breadcrumb breadcrumb) {
  if (!passes(breadcrumb)) return std::nullopt;
  return breadcrumb;
}

}  // namespace vellumo
