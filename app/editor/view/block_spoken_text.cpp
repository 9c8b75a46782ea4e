/*
 * Builds a block's spoken line by walking its fragments in order: plain text is copied, mentions
 * become titles and other objects are skipped. The page uids met on the way are gathered beside
 * the text.
 */
#include "editor/view/block_spoken_text.h"

#include <algorithm>

#include "editor/document/node_format.h"

namespace vellumo {

QString BlockSpokenText::mentionTitle(const std::optional<std::string>& title, const SpokenTexts& texts) {
  if (!title) return texts.deletedPage;
  const QString text = QString::fromStdString(*title).trimmed();
  // Trimming serves only the test for emptiness: a title of two spaces reads as untitled, while "
  // Plan " keeps its spaces.
  return text.isEmpty() ? texts.untitled : QString::fromStdString(*title);
}

SpokenBlock BlockSpokenText::of(const QTextBlock& block, std::optional<int> ordinal, const TitleOf& titleOf,
                                const SpokenTexts& texts) {
  SpokenBlock spoken;
  if (ordinal) spoken.text = QString::number(*ordinal) + QStringLiteral(". ");
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid()) continue;
    const QTextCharFormat format = fragment.charFormat();
    if (format.objectType() == NodeFormat::kMentionObject) {
      // An empty titleOf counts as knowing no page, so the mention then reads as deleted.
      const std::string uid = format.stringProperty(NodeFormat::kMentionUid).toStdString();
      // One object character per fragment position: a fragment of several
      // equal mentions reads each of them.
      const QString title = mentionTitle(titleOf ? titleOf(uid) : std::nullopt, texts);
      for (int i = 0; i < fragment.length(); ++i) spoken.text += title;
      if (std::find(spoken.mentionedPages.begin(), spoken.mentionedPages.end(), uid) == spoken.mentionedPages.end()) {
        spoken.mentionedPages.push_back(uid);
      }
    } else if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject) {
      continue;
    } else {
      QString text = fragment.text();
      // QTextDocument keeps a line break inside a block as U+2028.
      text.replace(QChar(0x2028), QLatin1Char('\n'));
      spoken.text += text;
    }
  }
  return spoken;
}

}  // namespace vellumo
