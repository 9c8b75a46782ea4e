#include "editor/view/page_styler.h"

#include <QTextLayout>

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

bool PageStyler::setStylesheet(PageStylesheet stylesheet) {
  if (stylesheet.key() == stylesheet_.key()) return false;
  stylesheet_ = std::move(stylesheet);
  styleAll();
  return true;
}

void PageStyler::styleBlock(const QTextBlock& block) const {
  QTextLayout* layout = block.layout();
  if (layout == nullptr) return;
  const BlockStyle style = stylesheet_.blockStyle(block);
  const int start = block.position();
  QList<QTextLayout::FormatRange> ranges;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid()) continue;
    ranges.push_back({fragment.position() - start, fragment.length(), stylesheet_.runFormat(fragment.charFormat(), style)});
  }
  layout->setFormats(ranges);
}

void PageStyler::styleAll() {
  if (!document_) return;
  document_->setDefaultFont(stylesheet_.baseFont());
  for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) styleBlock(block);
  styling_ = true;
  document_->markContentsDirty(0, document_->characterCount());
  styling_ = false;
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
