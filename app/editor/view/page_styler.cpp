#include "editor/view/page_styler.h"

#include <QTextDocument>

namespace vellumo {

PageStyler::PageStyler(QTextDocument& document, PageStylesheet stylesheet)
    : QSyntaxHighlighter(&document), stylesheet_(std::move(stylesheet)) {
  document.setDefaultFont(stylesheet_.baseFont());
}

bool PageStyler::setStylesheet(PageStylesheet stylesheet) {
  if (stylesheet.key() == stylesheet_.key()) return false;
  stylesheet_ = std::move(stylesheet);
  if (document() != nullptr) document()->setDefaultFont(stylesheet_.baseFont());
  rehighlight();
  return true;
}

void PageStyler::highlightBlock(const QString& /*text*/) {
  const QTextBlock block = currentBlock();
  const BlockStyle style = stylesheet_.blockStyle(block);
  const int start = block.position();
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid()) continue;
    setFormat(fragment.position() - start, fragment.length(), stylesheet_.runFormat(fragment.charFormat(), style));
  }
}

}  // namespace vellumo
