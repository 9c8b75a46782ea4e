#include "editor/view/page_styler.h"

#include <QTextLayout>

#include <vector>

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

namespace {

// Stamps of looks, unique in the process: a look written by another styler
// or for another stylesheet never passes for the current one.
int lastStamp = 0;

// Runs of a block that holds written looks whose looks no longer hold, up to
// which each gets a layout format of its own; with more, the block is
// styled as one without written looks.
constexpr qsizetype kFewStale = 64;

// The length of the range that gives a block its plain look: past the end
// of any block, so that typing does not change it. A layout's formats are
// set again only when they change, and setting them relays out the block
// and the one after it.
constexpr int kToTheEnd = 1 << 28;

// Gives `layout` the formats `ranges` unless it has them already.
void setFormatsOf(QTextLayout& layout, const QList<QTextLayout::FormatRange>& ranges) {
  if (layout.formats() != ranges) layout.setFormats(ranges);
}

bool isPlain(const QTextCharFormat& stored) {
  return stored.intProperty(NodeFormat::kMarks) == 0 && !stored.isAnchor() &&
         !stored.hasProperty(NodeFormat::kHighlight);
}

}  // namespace

const PageStyler::Look& PageStyler::lookOf(const QTextCharFormat& stored, const QTextBlock& block,
                                           const QString& styleKey) const {
  RunLook key{styleKey, stored.intProperty(NodeFormat::kMarks), stored.isAnchor(),
              stored.stringProperty(NodeFormat::kHighlight)};
  auto it = runFormats_.constFind(key);
  if (it == runFormats_.constEnd()) {
    Look look;
    look.format = stylesheet_.runFormat(stored, stylesheet_.blockStyle(block));
    look.whole = look.format;
    if (!look.whole.hasProperty(QTextFormat::FontUnderline)) look.whole.setFontUnderline(false);
    if (!look.whole.hasProperty(QTextFormat::FontStrikeOut)) look.whole.setFontStrikeOut(false);
    if (!look.whole.hasProperty(QTextFormat::BackgroundBrush)) look.whole.setBackground(Qt::NoBrush);
    if (!look.whole.hasProperty(QTextFormat::TextUnderlineColor)) {
      look.whole.setUnderlineColor(look.whole.foreground().color());
    }
    look.stamp = ++lastStamp;
    it = runFormats_.insert(std::move(key), std::move(look));
  }
  return it.value();
}

QTextCharFormat PageStyler::looked(const QTextBlock& block, const QTextCharFormat& stored) {
  const Look& look = lookOf(stored, block, PageStylesheet::styleKeyOf(block));
  QTextCharFormat format = stored;
  format.merge(look.whole);
  format.setProperty(NodeFormat::kLook, look.stamp);
  return format;
}

void PageStyler::styleBlock(const QTextBlock& block) const {
  QTextLayout* layout = block.layout();
  if (layout == nullptr) return;
  const QString styleKey = PageStylesheet::styleKeyOf(block);
  // A block's runs share a few formats of the document: each is looked up
  // once per block.
  struct Run {
    int from;
    int length;
    int format;  // index in the document's formats
  };
  struct Seen {
    QTextCharFormat stored;
    Look look;
  };
  std::vector<Run> runs;
  QHash<int, Seen> seen;
  bool written = false;  // some run carries a written look
  int at = 0;            // the fragments follow each other from the block's start
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid()) continue;
    const int index = fragment.charFormatIndex();
    runs.push_back({at, fragment.length(), index});
    at += fragment.length();
    if (!seen.contains(index)) {
      const QTextCharFormat stored = fragment.charFormat();
      written = written || stored.hasProperty(NodeFormat::kLook);
      seen.insert(index, Seen{stored, lookOf(stored, block, styleKey)});
    }
  }
  QList<QTextLayout::FormatRange> ranges;
  if (written) {
    // Only the runs whose written look does not hold (typed since, marked
    // since, written for another stylesheet) need a layout format.
    for (const Run& run : runs) {
      const Seen& format = *seen.constFind(run.format);
      if (format.stored.intProperty(NodeFormat::kLook) == format.look.stamp) continue;
      ranges.push_back({run.from, run.length, format.look.whole});
      if (ranges.size() > kFewStale) break;
    }
    if (ranges.size() <= kFewStale) return setFormatsOf(*layout, ranges);
    ranges.clear();
  }
  // One range gives the whole block its plain look and each other run lies
  // over it (a later range wins where both set a property). Qt's layout
  // goes through every range once per run of the block, so a long line of
  // many marked words lays out in half the time it would take with a range
  // for each plain run too. Over written looks, the ranges leave nothing
  // of them.
  if (block.length() > 1) {
    const Look& plain = lookOf(QTextCharFormat(), block, styleKey);
    ranges.push_back({0, kToTheEnd, written ? plain.whole : plain.format});
  }
  for (const Run& run : runs) {
    const Seen& format = *seen.constFind(run.format);
    if (isPlain(format.stored)) continue;
    ranges.push_back({run.from, run.length, written ? format.look.whole : format.look.format});
  }
  return setFormatsOf(*layout, ranges);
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
  // The edit has its blocks laid out again; a block whose formats change
  // with it is marked again by Qt.
  for (QTextBlock block = document_->findBlock(position); block.isValid(); block = block.next()) {
    styleBlock(block);
    if (block == last) break;
  }
  styling_ = false;
}

}  // namespace vellumo
