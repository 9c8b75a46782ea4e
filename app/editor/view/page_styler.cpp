#include "editor/view/page_styler.h"

#include <QTextLayout>

#include "editor/document/lazy_relayout.h"
#include "editor/document/node_format.h"

namespace vellumo {

PageStyler::PageStyler(QTextDocument& document, PageStylesheet stylesheet)
    : document_(&document), stylesheet_(std::move(stylesheet)) {
  connect(&document, &QTextDocument::contentsChange, this, &PageStyler::onContentsChange);
}

PageStyler::~PageStyler() {
  if (!document_) return;
  // The document outlives this view: its blocks drop the page's look.
  for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
    if (block.layout() != nullptr) block.layout()->clearFormats();
  }
}

bool PageStyler::setStylesheet(PageStylesheet stylesheet, qreal laidOutTo) {
  if (stylesheet.key() == stylesheet_.key()) return false;
  stylesheet_ = std::move(stylesheet);
  runFormats_.clear();
  styleAll(laidOutTo);
  return true;
}

const QTextCharFormat& PageStyler::runFormat(const QTextCharFormat& stored, const BlockStyle& style,
                                             const QString& styleKey) const {
  RunLook key{styleKey, stored.intProperty(NodeFormat::kMarks), stored.isAnchor(),
              stored.stringProperty(NodeFormat::kHighlight)};
  auto it = runFormats_.constFind(key);
  if (it == runFormats_.constEnd()) it = runFormats_.insert(std::move(key), stylesheet_.runFormat(stored, style));
  return it.value();
}

void PageStyler::styleBlock(const QTextBlock& block) const {
  QTextLayout* layout = block.layout();
  if (layout == nullptr) return;
  const QString styleKey = PageStylesheet::styleKeyOf(block);
  const BlockStyle style = stylesheet_.blockStyle(block);
  const int start = block.position();
  // One range gives the whole block its plain look and each other run lies
  // over it (a later range wins where both set a property). Qt's layout
  // goes through every range once per run of the block, so a long line of
  // many marked words lays out in half the time it would take with a range
  // for each plain run too.
  QList<QTextLayout::FormatRange> ranges;
  if (const int length = block.length() - 1; length > 0) {
    ranges.push_back({0, length, runFormat(QTextCharFormat(), style, styleKey)});
  }
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid()) continue;
    const QTextCharFormat stored = fragment.charFormat();
    const bool plain = stored.intProperty(NodeFormat::kMarks) == 0 && !stored.isAnchor() &&
                       !stored.hasProperty(NodeFormat::kHighlight);
    if (plain) continue;
    ranges.push_back({fragment.position() - start, fragment.length(), runFormat(stored, style, styleKey)});
  }
  layout->setFormats(ranges);
}

void PageStyler::styleFrom(QTextBlock first) const {
  for (QTextBlock block = first; block.isValid(); block = block.next()) styleBlock(block);
}

void PageStyler::styleAll(qreal laidOutTo) {
  if (!document_) return;
  QTextDocument& document = *document_;
  LazyRelayout::run(
      document,
      [&] {
        document.setDefaultFont(stylesheet_.baseFont());
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) styleBlock(block);
        // Takes up the blocks' new formats while the layout waits.
        document.markContentsDirty(0, document.characterCount());
      },
      laidOutTo);
}

void PageStyler::onContentsChange(int position, int /*removed*/, int added) {
  if (styling_ || !document_) return;
  styling_ = true;
  const QTextBlock last = document_->findBlock(position + std::max(0, added));
  for (QTextBlock block = document_->findBlock(position); block.isValid(); block = block.next()) {
    styleBlock(block);
    document_->markContentsDirty(block.position(), block.length());
    if (block == last) break;
  }
  styling_ = false;
}

}  // namespace vellumo
