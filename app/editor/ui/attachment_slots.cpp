/*
 * Keeps a widget over each image or file block by collecting change notices and handling them in
 * one deferred pass. Edits widen a pair of cursors, and edits, layout signals and viewport events
 * all lead to schedulePlace, which queues a single place(). That pass renews the views in the
 * changed blocks, drops stale ones and then positions the rest. A height that differs from the
 * stored one marks its block dirty and queues another pass, so passes repeat until the heights
 * settle. Scrolling goes through follow(), which moves the views at once and asks for a pass only
 * when something else changed.
 */
#include "editor/ui/attachment_slots.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QLayout>
#include <QTimer>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "editor/document/document_nodes.h"
#include "editor/document/node_format.h"
#include "json/stored_json.h"

namespace vellumo {
namespace {

bool isAttachmentSlot(const QTextBlock& block) {
  if (DocumentNodes::kindOf(block) != NodeKind::embed) return false;
  const QString type = block.blockFormat().stringProperty(NodeFormat::kEmbedType);
  return type == QLatin1String("image") || type == QLatin1String("file");
}

std::optional<std::string> stringProp(const nlohmann::ordered_json& props, const char* name) {
  if (!props.is_object() || !props.contains(name) || !props[name].is_string()) return std::nullopt;
  return props[name].get<std::string>();
}

AttachmentBlockInput slotInputOf(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  const auto props =
      StoredJson::read(format.stringProperty(NodeFormat::kProps).toStdString());
  AttachmentBlockInput input;
  input.blockUid = DocumentNodes::idOf(block).toStdString();
  input.blockType = format.stringProperty(NodeFormat::kEmbedType).toStdString();
  input.attachment = stringProp(props, "att");
  input.alt = stringProp(props, "alt");
  return input;
}

// The newlines keep the parts apart, so "a" with alt "bc" differs from "ab" with alt "c". A
// missing value and an empty one give the same key.
std::string slotKeyOf(const AttachmentBlockInput& input) {
  return input.blockType + '\n' + input.attachment.value_or("") + '\n' + input.alt.value_or("");
}

}  // namespace

AttachmentSlots::AttachmentSlots(QTextEdit& view, AttachmentBlockFactory factory, qreal inset)
    : QObject(&view), view_(view), factory_(std::move(factory)), inset_(inset) {
  // The signals are bound to the layout the document has now, so that layout must be set before
  // this object is made.
  auto* layout = view_.document()->documentLayout();
  // The count of removed characters is not needed: dropStale finds a removed block through the
  // cursor of its view.
  connect(view_.document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
    noteChange(from, added);
    schedulePlace();
  });
  connect(layout, &QAbstractTextDocumentLayout::update, this, [this] { schedulePlace(); });
  connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { schedulePlace(); });
  // Scrolling moves the viewport's children already; placing again keeps
  // them exact when the layout moved too.
  connect(view_.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow(); });
  view_.viewport()->installEventFilter(this);
  schedulePlace();
}

AttachmentSlots::~AttachmentSlots() {
  // A widget that Qt destroyed earlier together with the viewport has left a null QPointer, and
  // deleting null does nothing.
  for (auto& [uid, shown] : views_) delete shown.view.data();
}

std::optional<qreal> AttachmentSlots::heightOf(const QTextBlock& block) const {
  const auto it = views_.find(DocumentNodes::idOf(block).toStdString());
  // A height of 0 means the view was made but not placed yet.
  if (it == views_.end() || it->second.height <= 0) return std::nullopt;
  return it->second.height;
}

QWidget* AttachmentSlots::viewOf(const std::string& blockUid) const {
  const auto it = views_.find(blockUid);
  return it == views_.end() ? nullptr : it->second.view.data();
}

bool AttachmentSlots::eventFilter(QObject* watched, QEvent* event) {
  // A view that changed what it shows asks its parent, the viewport, for a
  // new layout.
  if (watched == view_.viewport() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) {
    schedulePlace();
  }
  return QObject::eventFilter(watched, event);
}

void AttachmentSlots::schedulePlace() {
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the pass, because place() may itself ask for another one.
    pending_ = false;
    place();
  });
}

QPoint AttachmentSlots::scrolled() const {
  return {view_.horizontalScrollBar()->value(), view_.verticalScrollBar()->value()};
}

void AttachmentSlots::follow() {
  const QPoint offset = scrolled();
  bool resized = false;
  for (auto& [uid, shown] : views_) {
    if (!shown.view) continue;
    const QTextBlock block = shown.at.block();
    if (!isAttachmentSlot(block) || DocumentNodes::idOf(block).toStdString() != uid) {
      resized = true;  // its block went or changed: the walk sorts it out
      continue;
    }
    if (placeOne(block, offset, shown)) {
      resized = true;
      // The slot takes the height placeOne just stored, so the layout has to measure this block
      // again.
      view_.document()->markContentsDirty(block.position(), block.length());
    }
  }
  if (resized) schedulePlace();
}

void AttachmentSlots::noteChange(int from, int added) {
  QTextDocument& document = *view_.document();
  // The last cursor position is one less than the character count. With 11 characters, a change
  // from 8 that added 5 is cut to 8..10.
  const int last = std::max(0, document.characterCount() - 1);
  from = std::clamp(from, 0, last);
  const int to = std::clamp(from + added, 0, last);
  // Both cursors have moved with this change already; the part widens to
  // take it in.
  if (!changedFrom_ || !changedTo_) {
    changedFrom_ = QTextCursor(&document);
    changedFrom_->setPosition(from);
    changedTo_ = QTextCursor(&document);
    changedTo_->setPosition(to);
    return;
  }
  // The marked part only grows until a pass takes it: 5..8 followed by a change at 20 that added 3
  // becomes 5..23, including the untouched blocks between.
  if (from < changedFrom_->position()) changedFrom_->setPosition(from);
  if (to > changedTo_->position()) changedTo_->setPosition(to);
}

void AttachmentSlots::appended(const QTextBlock& first) {
  if (!first.isValid()) return;
  noteChange(first.position(), view_.document()->characterCount() - first.position());
  schedulePlace();
}

void AttachmentSlots::take(const QTextBlock& block) {
  AttachmentBlockInput input = slotInputOf(block);
  const std::string uid = input.blockUid;
  Shown& shown = views_[uid];
  // Built before input is moved into the factory below.
  const std::string key = slotKeyOf(input);
  if (!shown.view || shown.key != key) {
    delete shown.view.data();
    // The height starts at 0 and placeOne measures at least 1, so the first placing of a shown
    // block always reports a change.
    shown = Shown{factory_(std::move(input), view_.viewport()), key, 0, {}};
    if (!shown.view) {
      // An entry without a view must not stay, since placeOne dereferences the view.
      views_.erase(uid);
      return;
    }
  }
  if (shown.at.block() != block) shown.at = QTextCursor(block);
}

void AttachmentSlots::dropStale() {
  for (auto it = views_.begin(); it != views_.end();) {
    // When a block is deleted its cursor lands in a neighbouring block, whose id does not match
    // the key, and the view is dropped.
    const QTextBlock block = it->second.at.block();
    if (it->second.view && isAttachmentSlot(block) &&
        DocumentNodes::idOf(block).toStdString() == it->first) {
      ++it;
      continue;
    }
    delete it->second.view.data();
    it = views_.erase(it);
  }
}

void AttachmentSlots::place() {
  if (!factory_) return;
  QTextDocument& document = *view_.document();
  QTextBlock from;
  QTextBlock to;
  if (walkAll_) {
    from = document.begin();
    to = document.lastBlock();
  } else if (changedFrom_ && changedTo_) {
    from = document.findBlock(std::min(changedFrom_->position(), changedTo_->position()));
    to = document.findBlock(std::max(changedFrom_->position(), changedTo_->position()));
  }
  // The marks are cleared once the blocks are found, so a change noted during the walk is kept for
  // the next pass.
  walkAll_ = false;
  changedFrom_.reset();
  changedTo_.reset();
  lastLookedAt_ = 0;
  if (from.isValid() && to.isValid()) {
    for (QTextBlock block = from; block.isValid(); block = block.next()) {
      ++lastLookedAt_;
      if (isAttachmentSlot(block)) take(block);
      if (block == to) break;
    }
  }
  // Runs after the walk, because take() first points the cursor of a moved block at its new place;
  // the other way round its view would be dropped and made again.
  dropStale();
  const QPoint offset = scrolled();
  bool resized = false;
  for (auto& [uid, shown] : views_) {
    const QTextBlock block = shown.at.block();
    if (placeOne(block, offset, shown)) {
      resized = true;
      document.markContentsDirty(block.position(), block.length());
    }
  }
  if (resized) schedulePlace();
}

bool AttachmentSlots::placeOne(const QTextBlock& block, const QPoint& offset, Shown& shown) {
  QWidget& widget = *shown.view;
  const QTextLayout* layout = block.layout();
  if (!block.isVisible() || layout == nullptr || layout->lineCount() == 0) {
    // The stored height stays, so a block that is shown again at the same height needs no new
    // layout.
    widget.hide();
    return false;
  }
  const QTextBlockFormat format = block.blockFormat();
  // A document without a set width reports -1, which would make this negative; the width is kept
  // at 1 or more.
  const int width = std::max(1, int(view_.document()->textWidth() - format.leftMargin() - format.rightMargin()));
  // Measured at the width it gets: a view whose content wraps (a file
  // card's name) is as tall as it is drawn, and never below what its own
  // layout needs, so nothing of it is cut off at the bottom.
  if (widget.width() != width) {
    widget.resize(width, std::max(1, widget.height()));
    // The widget's own layout has to take in the new width before it is asked for a height.
    if (QLayout* own = widget.layout()) own->activate();
  }
  int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
  height = std::max({height, widget.minimumSizeHint().height(), widget.minimumHeight(), 1});
  const QTextLine line = layout->lineAt(0);
  const QPointF top = layout->position() + QPointF(line.x(), line.y() + inset_);
  // Document coordinates minus the scroll offset give viewport coordinates: a top of 408 scrolled
  // by 300 lands at 108.
  widget.setGeometry(QRect((top - QPointF(offset)).toPoint(), QSize(width, height)));
  widget.show();
  if (height == shown.height) return false;
  shown.height = height;
  return true;
}

}  // namespace vellumo
