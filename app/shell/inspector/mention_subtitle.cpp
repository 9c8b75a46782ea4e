/*
 * Turns stored UTF-8 text into the strings inspector rows show.
 */
#include "shell/inspector/mention_subtitle.h"

namespace vellumo {

QString mentionSubtitle(const std::string& plainText) {
  const QString text = QString::fromStdString(plainText).simplified();
  // A text of 140 units stays whole; 141 units become 140 and the ellipsis.
  if (text.size() <= kMentionSubtitleUnits) return text;
  return text.left(kMentionSubtitleUnits) + QChar(0x2026);
}

QString shownTitle(const std::string& title, const QString& untitled) {
  const QString text = QString::fromStdString(title);
  return text.trimmed().isEmpty() ? untitled : text;
}

}  // namespace vellumo
