#include "editor/document/base_direction.h"

#include <algorithm>

#include <QTextCursor>
#include <QTextOption>
#include <QtGui/private/qtextdocument_p.h>

namespace vellumo {
namespace {

QString textOf(QTextDocument& document, int position, int length) {
  QTextCursor cursor(&document);
  cursor.setPosition(std::clamp(position, 0, document.characterCount() - 1));
  cursor.setPosition(std::clamp(position + length, 0, document.characterCount() - 1), QTextCursor::KeepAnchor);
  return cursor.selectedText();
}

}  // namespace

BaseDirection::BaseDirection(QTextDocument& document) : document_(document) {
  if (!hasRightToLeft(document_.toRawText())) {
    QTextOption option = document_.defaultTextOption();
    if (option.textDirection() == Qt::LayoutDirectionAuto) {
      option.setTextDirection(Qt::LeftToRight);
      document_.setDefaultTextOption(option);
      leftToRightOnly_ = true;
    }
  }
  // Reported before Qt lays the change out.
  connection_ = QObject::connect(&document_, &QTextDocument::contentsChange,
                                 [this](int position, int /*removed*/, int added) { arrived(position, added); });
}

BaseDirection::~BaseDirection() { QObject::disconnect(connection_); }

void BaseDirection::arrived(int position, int length) {
  if (leftToRightOnly_ && length > 0 && hasRightToLeft(textOf(document_, position, length))) giveBack();
}

bool BaseDirection::hasRightToLeft(const QString& text) {
  // Every letter written right to left is at U+0590 or above.
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t unit = text[i].unicode();
    if (unit < 0x0590) continue;
    char32_t c = unit;
    if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
      c = QChar::surrogateToUcs4(unit, text[++i].unicode());
    }
    const QChar::Direction direction = QChar::direction(c);
    if (direction == QChar::DirR || direction == QChar::DirAL) return true;
  }
  return false;
}

void BaseDirection::giveBack() {
  // Straight into the document's option: QTextDocument::setDefaultTextOption
  // would lay the whole page out again, and no block laid out so far needs it.
  QTextOption& option = QTextDocumentPrivate::get(&document_)->defaultTextOption;
  if (option.textDirection() == Qt::LeftToRight) option.setTextDirection(Qt::LayoutDirectionAuto);
  leftToRightOnly_ = false;
}

}  // namespace vellumo
