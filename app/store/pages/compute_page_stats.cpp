#include "store/pages/compute_page_stats.h"

#include <memory>

#include <QRegularExpression>
#include <QString>

#include "model/blocks/inline_content.h"
#include "store/engine/app_database.h"
#include "store/pages/linking_pages.h"

namespace vellumo {
namespace {

const QRegularExpression& wordPattern() {
  static const QRegularExpression pattern(QStringLiteral("[\\p{L}\\p{N}]+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

std::int64_t countWords(const std::string& text) {
  std::int64_t words = 0;
  const QString subject = QString::fromStdString(text);
  for (auto it = wordPattern().globalMatch(subject); it.hasNext(); it.next()) ++words;
  return words;
}

std::int64_t countCharacters(const std::string& text) {
  std::int64_t characters = 0;
  for (const char c : text) {
    const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    if (!continuation && c != ' ' && c != '\n') ++characters;
  }
  return characters;
}

}  // namespace

TextCounts ComputePageStats::countText(const std::vector<Block>& blocks) {
  TextCounts counts;
  for (const Block& block : blocks) {
    const std::string plain = InlineContent::toPlainText(block.text);
    counts.words += countWords(plain);
    counts.characters += countCharacters(plain);
  }
  return counts;
}

QCoro::Task<PageStatistics> ComputePageStats::call(Page page, std::vector<Block> blocks) {
  struct Counted {
    TextCounts text;
    std::int64_t blocks = 0;
    std::int64_t linking = 0;
  };
  // Counted on the database's thread with the linking pages, off the UI
  // thread (a long page's text takes milliseconds). The blocks are handed
  // over whole, never copied with the job, and freed there too.
  auto shared = std::make_shared<std::vector<Block>>(std::move(blocks));
  auto task = database_.run([uid = page.uid, shared](SqlSession& session) {
    const std::vector<Block> held = std::move(*shared);
    return Counted{.text = countText(held),
                   .blocks = static_cast<std::int64_t>(held.size()),
                   .linking = LinkingPages::count(session, uid)};
  });
  const Counted counted = co_await std::move(task);
  co_return PageStatistics{.createdAt = page.createdAt,
                           .editedAt = page.editedAt,
                           .words = counted.text.words,
                           .characters = counted.text.characters,
                           .blocks = counted.blocks,
                           .mentionedIn = counted.linking};
}

}  // namespace vellumo
