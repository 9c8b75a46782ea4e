/*
 * Gathers what a link preview needs from a single session: the page row, its first non-blank block
 * texts, link counts in both directions and its ancestors. call hands the work to the database
 * worker as one job, and read does it step by step. A missing page ends read early, so the later
 * steps can rely on the page being there.
 */
#include "store/pages/page_preview_text.h"

#include <QRegularExpression>
#include <QString>

#include "model/blocks/inline_content.h"
#include "store/engine/app_database.h"
#include "store/write/block_store.h"
#include "store/pages/linking_pages.h"
#include "store/pages/page_ancestors.h"
#include "store/pages/page_store.h"

namespace vellumo {
namespace {

constexpr const char* kLinkedPages =
    "SELECT COUNT(DISTINCT target_page_uid) AS n FROM links WHERE source_page_uid = ? AND target_page_uid <> ?";

std::string collapseWhiteSpace(const std::string& text) {
  // The Unicode option lets \s match white space beyond ASCII, such as a no-break space. Trimming
  // comes last, so "  a \n b " becomes "a b" and a block of blanks becomes empty.
  static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
  return QString::fromStdString(text).replace(whiteSpace, QStringLiteral(" ")).trimmed().toStdString();
}

}  // namespace

QCoro::Task<PagePreview> PagePreviewText::call(std::string uid) {
  auto task = database_.run([uid](SqlSession& session) { return read(session, uid); });
  PagePreview preview = co_await std::move(task);
  co_return preview;
}

PagePreview PagePreviewText::read(SqlSession& session, const std::string& uid) {
  PagePreview preview{.uid = uid};
  preview.page = PageStore::pageByUid(session, uid);
  if (!preview.page) return preview;
  for (const Block& block : BlockStore::blocksOfPage(session, uid)) {
    std::string text = collapseWhiteSpace(InlineContent::toPlainText(block.text));
    if (text.empty()) continue;
    preview.texts.push_back(std::move(text));
    // Counted after the blank check, so skipped blocks do not use up the limit: with texts "",
    // "a", " ", "b", "c", "d" the preview keeps a, b and c.
    if (preview.texts.size() == kTexts) break;
  }
  preview.linking = LinkingPages::count(session, uid);
  // COUNT without grouping gives one row even when nothing matches, so at(0) holds for a page
  // without links. The uid is bound twice, as the source and as the target to leave out, so a link
  // to itself does not count.
  preview.linked = session.select(kLinkedPages, {uid, uid}).at(0).integer("n");
  preview.ancestors = PageAncestors::call(session, *preview.page);
  return preview;
}

}  // namespace vellumo
