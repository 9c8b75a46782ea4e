#include "editor/ui/layout_pacer.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QTextLayout>
#include <QTimerEvent>

namespace vellumo {
namespace {

// The interval of the layout's background timer (its other timer, which
// reports the size, runs at once).
constexpr int kBackgroundInterval = 10;

bool hasLayout(const QTextBlock& block) { return block.layout() != nullptr && block.layout()->lineCount() > 0; }

// The block itself when it is shown, else the next shown one (blocks under
// a collapsed toggle have no lines wherever the layout is).
QTextBlock shownFrom(QTextBlock block) {
  while (block.isValid() && !block.isVisible()) block = block.next();
  return block;
}

QTextBlock shownBefore(QTextBlock block) {
  do {
    block = block.previous();
  } while (block.isValid() && !block.isVisible());
  return block;
}

bool isBackgroundTimer(QObject& layout, int timerId) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(layout.thread());
  if (dispatcher == nullptr) return false;
  for (const auto& timer : dispatcher->registeredTimers(&layout)) {
    if (timer.timerId == timerId) return timer.interval == kBackgroundInterval;
  }
  return false;
}

}  // namespace

LayoutPacer::LayoutPacer(QTextDocument& document, QObject* parent) : QObject(parent), document_(&document) {
  document.documentLayout()->installEventFilter(this);
}

QTextBlock LayoutPacer::frontier(const QTextDocument& document) {
  // The laid-out blocks are the first ones: a binary search over block
  // numbers for the first shown block without lines.
  int low = 0;
  int high = document.blockCount();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    const QTextBlock probe = shownFrom(document.findBlockByNumber(middle));
    if (probe.isValid() && hasLayout(probe)) {
      low = probe.blockNumber() + 1;
    } else {
      high = middle;
    }
  }
  return shownFrom(document.findBlockByNumber(low));
}

QTextBlock LayoutPacer::firstBlockReaching(const QTextDocument& document, qreal y) {
  auto* layout = document.documentLayout();
  const QTextBlock next = frontier(document);
  int low = 0;
  const int high0 = next.isValid() ? next.blockNumber() : document.blockCount();
  int high = high0;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    const QTextBlock probe = shownFrom(document.findBlockByNumber(middle));
    if (probe.isValid() && probe.blockNumber() < high0 && layout->blockBoundingRect(probe).bottom() < y) {
      low = probe.blockNumber() + 1;
    } else {
      high = middle;
    }
  }
  return shownFrom(document.findBlockByNumber(low));
}

bool LayoutPacer::step(QTextDocument& document) {
  const QTextBlock next = frontier(document);
  if (!next.isValid()) return false;
  const int before = next.position();
  document.documentLayout()->blockBoundingRect(next);
  const QTextBlock moved = frontier(document);
  return !moved.isValid() || moved.position() > before;
}

void LayoutPacer::keepAhead(QTextDocument& document, qreal bottom) {
  if (document.pageSize().isNull()) return;
  auto* layout = document.documentLayout();
  do {
    const QTextBlock next = frontier(document);
    if (!next.isValid()) return;
    // The last laid-out block is asked for its box only: that lays nothing out.
    const QTextBlock last = shownBefore(next);
    if (last.isValid() && layout->blockBoundingRect(last).bottom() >= bottom) return;
  } while (step(document));
}

bool LayoutPacer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Timer || !document_ || watched != document_->documentLayout() ||
      document_->pageSize().isNull() || !isBackgroundTimer(*watched, static_cast<QTimerEvent*>(event)->timerId())) {
    return QObject::eventFilter(watched, event);
  }
  // The layout's own turn would be a step twice as long as its last one.
  // Once everything is laid out the layout stops its timer itself; until
  // then a step that does not move on leaves the turn to it.
  return step(*document_);
}

}  // namespace vellumo
