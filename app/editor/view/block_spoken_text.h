// BlockSpokenText: what a screen reader says for one text block.
//
// The ordinal and ". " for a numbered item, then the block's text with each
// mention read as its page's title ("Deleted page" when the page is unknown,
// "Untitled" when its title is empty); other inline objects say nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QTextBlock>

namespace vellumo {

struct SpokenBlock {
  QString text;
  std::vector<std::string> mentionedPages;  // each page once, in text order
};

struct SpokenTexts {
  QString deletedPage = QStringLiteral("Deleted page");
  QString untitled = QStringLiteral("Untitled");
};

struct BlockSpokenText {
  // `titleOf` answers none for a page it does not know.
  using TitleOf = std::function<std::optional<std::string>(const std::string& pageUid)>;

  static SpokenBlock of(const QTextBlock& block, std::optional<int> ordinal, const TitleOf& titleOf,
                        const SpokenTexts& texts);
  // The title a mention shows and is read as.
  static QString mentionTitle(const std::optional<std::string>& title, const SpokenTexts& texts);
};

}  // namespace vellumo
