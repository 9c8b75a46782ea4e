/*
 * Counts the text of a page's blocks on a background thread, then asks the database how many pages
 * link to it, and joins both with the page's own times. The two steps run one after the other: the
 * query starts only once the counting is done. countText does the text half and touches no
 * database.
 */
#include "store/pages/compute_page_stats.h"

#include <memory>

#include <QRegularExpression>
#include <QString>

#include "model/blocks/inline_content.h"
#include "platform/cross_thread_call.h"
#include "store/engine/app_database.h"
#include "store/pages/linking_pages.h"

namespace vellumo {
namespace {

const QRegularExpression& wordPattern() {
  static const QRegularExpression pattern(QStringLiteral("[\\p{L}\\p{N}]+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

// Each match is one word, and whatever is neither letter nor digit splits: "don't stop" gives don,
// t and stop, so 3.
std::int64_t countWords(const std::string& text) {
  std::int64_t words = 0;
  const QString subject = QString::fromStdString(text);
  for (auto it = wordPattern().globalMatch(subject); it.hasNext(); it.next()) ++words;
  return words;
}

std::int64_t countCharacters(const std::string& text) {
  std::int64_t characters = 0;
  for (const char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts a code point once, at
    // its lead byte. "é b" is the bytes C3 A9 20 62 and gives 2.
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
  auto shared = std::make_shared<std::vector<Block>>(std::move(blocks));
  // Taken before the job starts, because the job moves the blocks out of the shared vector.
  const auto blockCount = static_cast<std::int64_t>(shared->size());
  // The words of a long page take tens of milliseconds to count: they are
  // counted on a background thread, and the blocks are handed over whole
  // (never copied with the job) and freed there.
  auto counting = runInBackground([shared] {
    const std::vector<Block> held = std::move(*shared);
    return countText(held);
  });
  const TextCounts counts = co_await std::move(counting);
  auto task = database_.run([uid = page.uid](SqlSession& session) { return LinkingPages::count(session, uid); });
  const std::int64_t linking = co_await std::move(task);
  co_return PageStatistics{.createdAt = page.createdAt,
                           .editedAt = page.editedAt,
                           .words = counts.words,
                           .characters = counts.characters,
                           .blocks = blockCount,
                           .mentionedIn = linking};
}

}  // namespace vellumo
