// mentionSubtitle: the line under a mention in the inspector.
#pragma once

#include <QString>

#include <string>

namespace vellumo {

// At most this many UTF-16 code units of a mention's text are shown.
inline constexpr int kMentionSubtitleUnits = 140;

// The block's plain text with every run of white space made one space and
// trimmed; cut to its first kMentionSubtitleUnits code units followed by
// "…" when longer. Empty when nothing is left.
QString mentionSubtitle(const std::string& plainText);

// "Untitled" for a title that is empty or white space, else the title.
QString shownTitle(const std::string& title, const QString& untitled);

}  // namespace vellumo
