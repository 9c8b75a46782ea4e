/*
 * Shows one page's document in a text edit and turns keys, clicks, scrolling and resizing into
 * controller commands, host callbacks and new places for the floating helpers. A key is offered to
 * the inline menus, the host, the key table and the block keys before Qt's text field gets it; a
 * click is tried as a decoration, a mention and a link before it places the caret. Config, theme
 * and loaded titles meet in one stylesheet key, and blocks are styled again only when that key
 * changes. The document belongs to the controller and outlives the view, so the hooks set in it by
 * the constructor are taken back by the destructor.
 */
#include "editor/ui/page_editor_view.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include "editor/document/block_geometry.h"
#include "editor/ui/attachment_slots.h"
#include "editor/document/document_nodes.h"
#include "editor/engine/block_keys.h"
#include "editor/input/link_target.h"
#include "editor/input/typing_reactions.h"
#include "editor/input/ui/editor_input_filter.h"
#include "editor/input/ui/mention_menu.h"
#include "editor/input/ui/slash_menu.h"
#include "editor/ui/block_decorations.h"
#include "editor/ui/block_gutter.h"
#include "editor/ui/editor_context_menu.h"
#include "editor/ui/editor_viewport.h"
#include "editor/ui/embed_caret.h"
#include "editor/ui/inline_menus.h"
#include "editor/ui/layout_pacer.h"
#include "editor/ui/shown_glyphs.h"
#include "editor/ui/page_editor_commands.h"
#include "editor/ui/page_object_handler.h"
#include "editor/ui/scroll_top_room.h"
#include "editor/ui/selection_toolbar.h"
#include "editor/ui/text_edit_binding.h"
#include "editor/view/annotation_colors.h"
#include "editor/view/editor_key_table.h"
#include "editor/view/page_styler.h"
#include "kits/tessary/ui/ty_context_menu.h"

namespace vellumo {

// Construction order matters here: the styler exists before the object handler that refers to it,
// the typing reactions before the input filter, and the commands before the toolbar and the
// gutter, which get them by reference.
PageEditorView::PageEditorView(EditorController& controller, PageEditorConfig config, PageEditorCallbacks callbacks,
                               PageEditorTexts texts, QWidget* parent)
    : QTextEdit(parent),
      controller_(controller),
      config_(std::move(config)),
      callbacks_(std::move(callbacks)),
      texts_(std::move(texts)) {
  binding_ = std::make_unique<TextEditBinding>(*this, controller_);
  QTextDocument& document = controller_.document().document();
  // The sheet starts in the light theme with the default font family, because the constructor is
  // given no theme; setTheme brings the real one and rebuilds only if the key differs.
  styler_ = std::make_unique<PageStyler>(document, PageStylesheet(keyFor(kits::FwTheme::currentLight(), false,
                                                                         kits::FwFontFamily::notoSans)));
  ++stylesheetBuilds_;
  controller_.document().setRunLooks(styler_.get());
  objects_ = std::make_unique<PageObjectHandler>(*styler_, callbacks_, texts_);
  objects_->registerWith(document);
  if (callbacks_.attachmentBlock) {
    attachments_ = new AttachmentSlots(*this, callbacks_.attachmentBlock, PageObjectHandler::kEmbedSpace);
    // The lambda keeps a plain pointer to the slots, so it has to be cleared before they are
    // deleted, as the destructor does.
    objects_->setSlotHeights([shown = attachments_](const QTextBlock& block) { return shown->heightOf(block); });
  }
  setCursorWidth(kCaretWidth);
  setFrameShape(QFrame::NoFrame);
  setLineWrapMode(QTextEdit::WidgetWidth);
  // A view not shown yet has no size of its own: its first resize, when it
  // is shown, gives the document its width and lays out what shows. Until
  // then the document has no page size, so that styling it and setting its
  // margins lay nothing out at a width it never has.
  if (!isVisible()) document.setPageSize(QSizeF(0, 0));
  styler_->styleAll();
  // Gives the document the bottom edge of the shown part in its own coordinates: scrolled to 1200
  // with a viewport 800 high, that is 2000. The lambda captures the view, so the destructor
  // replaces it with an empty one.
  controller_.document().setShownBottom(
      [this] { return qreal(verticalScrollBar()->value() + viewport()->height()); });
  // Blocks added to the document later have no looks yet: they are styled from the first new one
  // on, and only then are the attachment slots told of them.
  appendedSubscription_ =
      controller_.watchAppended([this](int first) {
        const QTextBlock block = controller_.document().blockAt(first);
        styler_->styleFrom(block);
        if (attachments_ != nullptr) attachments_->appended(block);
      });
  // A landed paste starts following the caret. The flag stays set after this first scroll, because
  // blocks laid out later can still push the caret out of sight; a key, a mouse press, the wheel
  // or the scroll bar ends it.
  pasteSubscription_ = controller_.watchPasteLanded([this](const int&) {
    followCaret_ = true;
    followCaret();
  });
  // Runs at each change of the document's height or width, but followCaret returns at once unless
  // a paste has set the flag.
  connect(document.documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          [this] { followCaret(); });
  // Qt emits actionTriggered for the user's actions on the bar and not for setValue, so the
  // scrolling done by followCaret itself does not end the following.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { followCaret_ = false; });
  flashFade_.setDuration(kFlashFadeMs);
  connect(&flashFade_, &QVariantAnimation::valueChanged, viewport(), [this] { viewport()->update(); });
  flashSubscription_ = controller_.watchFlash([this](const std::optional<FlashTarget>& flash) { onFlash(flash); });
  connect(this, &QTextEdit::cursorPositionChanged, this,
          [this] { setAccessibleDescription(spokenTextOfCurrentBlock()); });
  // Folding a toggle changes the document without moving the caret, so the check for a hidden
  // caret hangs on content changes rather than on cursor moves.
  connect(&document, &QTextDocument::contentsChanged, this, &PageEditorView::keepCaretVisible);
  reactions_ = std::make_unique<TypingReactions>(controller_, controller_.host().markdownShortcuts);
  inputFilter_ = std::make_unique<EditorInputFilter>(*this, controller_, *reactions_);
  // Raising the view's own counter makes the key differ although theme, darkness and font stay the
  // same; without it rebuildStylesheet would return early and the chips would keep their old size.
  const auto mentionsLoaded = [this] {
    ++mentionRevision_;
    const PageStylesheetKey& old = styler_->stylesheet().key();
    rebuildStylesheet(keyFor(old.theme, old.dark, old.fontFamily));
  };
  commands_ = std::make_unique<PageEditorCommands>(*this, controller_, callbacks_, texts_, mentionsLoaded);
  // The slash commands are handed over as a function, so the menus ask for them when needed
  // instead of holding a copy made now.
  menus_ = std::make_unique<InlineMenus>(*this, controller_, callbacks_, texts_.menus, mentionsLoaded,
                                         [this] { return commands_->slashCommands(); });
  toolbar_ = std::make_unique<SelectionToolbar>(*this, controller_, *commands_, texts_.toolbar);
  connect(this, &QTextEdit::selectionChanged, this, [this] { toolbar_->selectionChanged(); });
  gutter_ = std::make_unique<BlockGutter>(*this, controller_, *commands_, texts_);
  connect(&document, &QTextDocument::contentsChanged, this, [this] { gutter_->place(); });
  topRoom_ = new ScrollTopRoom(*this);
  pacer_ = new LayoutPacer(document, this);
  embedCaret_ = std::make_unique<EmbedCaret>(*this, kCaretWidth, [this] { return stylesheet().baseFont(); });
  connect(this, &QTextEdit::cursorPositionChanged, this, [this] { embedCaret_->follow(); });
  connect(this, &QTextEdit::selectionChanged, this, [this] { embedCaret_->follow(); });
  applyPalette();
  // Comes after the helpers are built, since it switches them on or off for the mode.
  applyMode();
  pendingReveal_ = controller_.takePendingReveal();
}

// Takes apart by hand whatever could still be called back, before the members and then the child
// objects go by themselves. The toolbar and the gutter hold the commands by reference and the
// menus reach them through a lambda, so these three go first.
PageEditorView::~PageEditorView() {
  // Cleared only while it still points at this view's styler; looks that someone else has set on
  // the shared document since then stay.
  if (controller_.document().runLooks() == styler_.get()) controller_.document().setRunLooks(nullptr);
  embedCaret_.reset();
  gutter_.reset();
  toolbar_.reset();
  menus_.reset();
  commands_.reset();
  inputFilter_.reset();
  flashSubscription_ = {};
  appendedSubscription_ = {};
  pasteSubscription_ = {};
  controller_.document().setShownBottom({});
  objects_->setSlotHeights({});
  // Done after the slot heights are cleared, as that function used this pointer. Deleting a child
  // by hand also removes it from its parent, so it is not deleted a second time.
  delete attachments_;
  // The document outlives the view: its own handlers take the objects back.
  objects_.reset();
  controller_.document().registerObjectHandlers();
}

// Collects every input the stylesheet depends on. The host's revision and the view's own counter
// are added, so raising either one gives a new key: a config revision of 2 with one mention load
// gives 3. It reads config_, so a new config has to be stored before this is called.
PageStylesheetKey PageEditorView::keyFor(const kits::FwTheme& theme, bool dark, kits::FwFontFamily family) const {
  return PageStylesheetKey{.theme = theme,
                           .dark = dark,
                           .textScale = config_.textScale,
                           .revision = config_.revision + mentionRevision_,
                           .fontFamily = family,
                           .boxSize = config_.boxSize};
}

void PageEditorView::setTopRoom(int room) { topRoom_->setRoom(room); }

int PageEditorView::topRoom() const { return topRoom_->room(); }

const PageStylesheet& PageEditorView::stylesheet() const { return styler_->stylesheet(); }

// The one way to a new stylesheet after construction. An equal key returns at once, which makes
// repeated calls with unchanged values cheap. The styler also gets the bottom edge of the shown
// part in document coordinates, and the palette follows because its colours come from the sheet.
void PageEditorView::rebuildStylesheet(PageStylesheetKey key) {
  if (key == styler_->stylesheet().key()) return;
  // Every block is styled again, which also sizes mention chips and
  // page-link rows anew (a new revision means new titles).
  styler_->setStylesheet(PageStylesheet(std::move(key)), verticalScrollBar()->value() + viewport()->height());
  ++stylesheetBuilds_;
  applyPalette();
  viewport()->update();
}

void PageEditorView::setTexts(PageEditorTexts texts) {
  // The menus, the toolbar and the gutter read these through references.
  texts_ = std::move(texts);
  gutter_->retranslate();
  toolbar_->retranslate();
  viewport()->update();
}

// The mode is compared before config_ is overwritten, and the key is made after, since keyFor
// reads the new values. The closing repaint serves fields outside the key, such as the
// placeholder.
void PageEditorView::setConfig(const PageEditorConfig& config) {
  const bool modeChanged = config.readOnly != config_.readOnly;
  config_ = config;
  const PageStylesheetKey& old = styler_->stylesheet().key();
  rebuildStylesheet(keyFor(old.theme, old.dark, old.fontFamily));
  if (modeChanged) applyMode();
  viewport()->update();
}

void PageEditorView::setTheme(const kits::FwTheme& theme, bool dark, kits::FwFontFamily family) {
  rebuildStylesheet(keyFor(theme, dark, family));
}

void PageEditorView::applyMode() {
  setObjectName(config_.readOnly ? QStringLiteral("editor-read") : QStringLiteral("editor-edit"));
  // Qt's setReadOnly chooses interaction flags of its own, so the flags wanted here have to be set
  // after it.
  setReadOnly(config_.readOnly);
  // The reader selects with the mouse only: keyboard selection would draw
  // a caret, and a read page has none.
  setTextInteractionFlags(config_.readOnly ? Qt::TextSelectableByMouse : Qt::TextEditorInteraction);
  setAccessibleName(QStringLiteral("vellumo-page-") + QString::fromStdString(controller_.pageUid()));
  if (menus_) menus_->setEnabled(!config_.readOnly);
  if (toolbar_) toolbar_->setEnabled(!config_.readOnly);
  if (gutter_) gutter_->setEnabled(!config_.readOnly);
  if (embedCaret_) embedCaret_->follow();
}

void PageEditorView::applyPalette() {
  const PageStylesheet& sheet = stylesheet();
  QPalette palette = this->palette();
  palette.setColor(QPalette::Base, sheet.backgroundColor());
  palette.setColor(QPalette::Window, sheet.backgroundColor());
  // The caret is drawn in the text colour.
  palette.setColor(QPalette::Text, sheet.caretColor());
  QColor selection = sheet.selectionColor();
  palette.setColor(QPalette::Highlight, selection);
  palette.setColor(QPalette::HighlightedText, sheet.textColor());
  setPalette(palette);
  viewport()->setAutoFillBackground(true);
  setAutoFillBackground(true);
}

// Shows two kinds of flash. A range becomes an extra selection that appears at once and goes with
// the next call; a whole block is only remembered here and drawn by paintEvent with the opacity of
// the running fade. An empty flash clears the selection and fades the block out.
void PageEditorView::onFlash(const std::optional<FlashTarget>& flash) {
  QList<QTextEdit::ExtraSelection> extras;
  const bool dark = stylesheet().key().dark;
  if (flash && flash->range) {
    // A range flashes like a selection in the flash colour.
    const QTextBlock block = controller_.document().blockOf(flash->nodeId);
    if (block.isValid()) {
      QTextCursor cursor(block);
      cursor.setPosition(block.position() + flash->range->first);
      cursor.setPosition(block.position() + flash->range->second, QTextCursor::KeepAnchor);
      QTextCharFormat format;
      format.setBackground(AnnotationColors::flash(dark));
      extras.push_back({cursor, format});
    }
  }
  setExtraSelections(extras);
  const bool blockFlash = flash && !flash->range;
  // Not reset when the flash ends, because the fade-out still needs to know which block to draw.
  if (blockFlash) flashedNode_ = flash->nodeId;
  // A fade that is interrupted goes on from the opacity it has reached, to avoid a jump. If a
  // block flash is withdrawn 100 ms into its 400 ms fade, it goes back down from 0.25 instead of
  // from 1.
  const double from = flashFade_.state() == QAbstractAnimation::Running ? flashFade_.currentValue().toDouble()
                                                                        : (blockFlash ? 0.0 : 1.0);
  flashFade_.stop();
  flashFade_.setStartValue(from);
  flashFade_.setEndValue(blockFlash ? 1.0 : 0.0);
  // With a duration of 0 the animation reaches its end value as soon as it starts.
  flashFade_.setDuration(config_.reduceMotion ? 0 : kFlashFadeMs);
  flashFade_.start();
  viewport()->update();
}

bool PageEditorView::event(QEvent* event) {
  // Take the table's keys before window shortcuts see them.
  if (event->type() == QEvent::ShortcutOverride && !config_.readOnly) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (EditorKeyTable::intentFor(key->key(), key->modifiers())) {
      // An accepted override makes Qt deliver the key as an ordinary press, which then reaches the
      // same table through keyPressEvent. In read mode nothing is claimed here, so window
      // shortcuts keep working.
      event->accept();
      return true;
    }
  }
  return QTextEdit::event(event);
}

bool PageEditorView::viewportEvent(QEvent* event) {
  // The user has taken over the scroll position, so later layout changes must not pull the view
  // back to a pasted caret.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel) followCaret_ = false;
  // A drop or the context menu's paste and cut edit the page: the whole of
  // it is there first (keys and input methods: EditorInputFilter).
  if (event->type() == QEvent::Drop || event->type() == QEvent::ContextMenu) controller_.ensureComplete();
  return QTextEdit::viewportEvent(event);
}

// Qt brings the content of both pastes and drops through here, so a paste that caused no viewport
// event also finds the whole page present.
void PageEditorView::insertFromMimeData(const QMimeData* source) {
  controller_.ensureComplete();
  QTextEdit::insertFromMimeData(source);
}

// The order decides who wins. While a query is open, Escape closes it before the host sees the
// key, and the arrows and Enter go to the view's own menus, then to the host's. A key that neither
// takes falls through to the host's general handler and the key table, so Enter without an open
// menu can still split a block later on.
bool PageEditorView::handleKey(QKeyEvent& event) {
  if (config_.readOnly) return false;
  const int key = event.key();
  if (controller_.activeQuery()) {
    if (key == Qt::Key_Escape) {
      controller_.handleIntent(ClosePopupIntent{});
      return true;
    }
    const bool menuKey = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (menuKey && menus_->handleKey(event)) return true;
    if (menuKey && callbacks_.inlineMenuKey && callbacks_.inlineMenuKey(key)) return true;
  }
  if (callbacks_.handleKey && callbacks_.handleKey(event)) return true;
  if (const auto intent = EditorKeyTable::intentFor(key, event.modifiers())) {
    controller_.handleIntent(*intent);
    return true;
  }
  return false;
}

void PageEditorView::keyPressEvent(QKeyEvent* event) {
  followCaret_ = false;
  // Shift+F10 opens the context menu as the menu key does (which Qt turns
  // into a context menu event of its own).
  if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
    openContextMenu(mapToGlobal(rect().center()));
    event->accept();
    return;
  }
  const bool erasing = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
  // The block keys are asked only when handleKey has declined, so an open menu gets Enter before
  // it can change blocks.
  if (handleKey(*event) || handleBlockKey(*event)) {
    event->accept();
  } else if (erasing && textCursor().hasSelection()) {
    // One step, so that a repair after it joins the removal's undo step.
    controller_.document().executeSteps([&] { QTextEdit::keyPressEvent(event); });
  } else {
    QTextEdit::keyPressEvent(event);
  }
  // Runs whether the key was taken above or left to Qt, since either way blocks may have changed.
  controller_.repairTodoDepths();
}

void PageEditorView::contextMenuEvent(QContextMenuEvent* event) {
  // From the keyboard the menu opens at the middle of the editor, as over
  // any other view that is not pressable.
  openContextMenu(event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center()) : event->globalPos());
  event->accept();
}

// Completes the page itself because Shift+F10 arrives here without passing through viewportEvent.
void PageEditorView::openContextMenu(QPoint globalPos) {
  controller_.ensureComplete();
  kits::TyContextMenu::show(viewport(), EditorContextMenu::items(texts_.editMenu, controller_, config_.readOnly),
                            globalPos);
}

bool PageEditorView::handleBlockKey(QKeyEvent& event) {
  if (config_.readOnly) return false;
  // Enter on the keypad carries the keypad modifier; without the mask it would count as modified
  // and skip the block handling.
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  // Shift+Enter stays a line break inside the block; words are deleted by
  // the text field itself.
  if (modifiers != Qt::NoModifier) return false;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return BlockKeys::handle(controller_, BlockKey::enter);
    case Qt::Key_Backspace:
      return BlockKeys::handle(controller_, BlockKey::backspace);
    case Qt::Key_Delete:
      return BlockKeys::handle(controller_, BlockKey::forwardDelete);
    default:
      return false;
  }
}

// Adds the scroll position to a viewport point. With a top room of 60 the bar stands at -60 at the
// very top, so a point 60 below the viewport's edge maps to 0, the top of the document.
QPointF PageEditorView::toDocument(const QPoint& viewportPoint) const {
  return QPointF(viewportPoint) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Takes a point in document coordinates and answers whether a check box, a chevron or a page-link
// row took the click. In read mode a box or chevron still takes it but changes nothing.
bool PageEditorView::handleClick(const QPointF& point, Qt::KeyboardModifiers modifiers) {
  const QTextDocument& document = controller_.document().document();
  // A fuzzy hit gives the nearest text position, so a click in the margin, where boxes and
  // chevrons sit, still finds its block.
  const int position = document.documentLayout()->hitTest(point, Qt::FuzzyHit);
  if (position < 0) return false;
  const QTextBlock hit = document.findBlock(position);
  // A to-do's check area is taller than its line and may reach past its
  // block: the neighbours are asked too.
  for (const QTextBlock& block : {hit, hit.previous(), hit.next()}) {
    // Blocks folded away inside a toggle are not on screen and must not take a click through a
    // neighbour.
    if (!block.isValid() || !block.isVisible()) continue;
    const NodeKind kind = DocumentNodes::kindOf(block);
    const QString id = DocumentNodes::idOf(block);
    if (kind == NodeKind::task && BlockDecorations::checkArea(block, config_.boxSize).contains(point)) {
      if (!config_.readOnly) controller_.toggleTaskNode(id);
      return true;
    }
    if (kind == NodeKind::paragraph && block.blockFormat().stringProperty(NodeFormat::kBlockType) == "toggle" &&
        BlockDecorations::chevronRect(block).contains(point)) {
      // The intent wants the id without dashes, while toggleTaskNode above takes it as the node
      // stores it.
      if (!config_.readOnly) controller_.handleIntent(ToggleCollapsedIntent{stripDashes(id)});
      return true;
    }
  }
  // The fuzzy hit also names this block for points outside it, so the rectangle is checked;
  // otherwise a click in empty space below a last page link would open the page.
  if (DocumentNodes::kindOf(hit) == NodeKind::embed && document.documentLayout()->blockBoundingRect(hit).contains(point)) {
    const auto uid = PageObjectHandler::linkedPageOf(hit);
    if (uid && objects_->pageLinkText(hit).second && callbacks_.openPage) {
      callbacks_.openPage(*uid, EditorKeyTable::isPrimary(modifiers));
      return true;
    }
  }
  return false;
}

std::optional<PageEditorView::MentionChipHit> PageEditorView::mentionChipAt(const QPoint& viewportPoint,
                                                                            qreal margin) const {
  const QTextCursor at = cursorForPosition(viewportPoint);
  const QTextBlock block = at.block();
  const QTextLayout* layout = block.layout();
  if (layout == nullptr || !DocumentNodes::isTextBlock(block)) return std::nullopt;
  const QPointF point = toDocument(viewportPoint);
  const int p = at.position() - block.position();
  // The cursor lands on the nearer side of a character. For a chip at offset 4, a point on its
  // left half gives p = 4 and one on its right half gives p = 5, so the character before p is
  // tried as well.
  for (int offset : {p, p - 1}) {
    // A block's length counts its separator, so the last real character is at length - 2.
    if (offset < 0 || offset >= block.length() - 1) continue;
    QTextCursor probe(block);
    // A cursor's charFormat describes the character before it, hence one past the offset to read
    // the chip's own format.
    probe.setPosition(block.position() + offset + 1);
    const QTextCharFormat format = probe.charFormat();
    if (format.objectType() != NodeFormat::kMentionObject) continue;
    const QTextLine line = layout->lineForTextPosition(offset);
    if (!line.isValid()) continue;
    const qreal x1 = line.cursorToX(offset);
    const qreal x2 = line.cursorToX(offset + 1);
    // In right-to-left text the end of the chip lies left of its start, so the smaller x comes
    // first. Line coordinates are relative to the layout, whose position moves them into the
    // document.
    const QRectF chip = QRectF(QPointF(std::min(x1, x2), line.y()), QPointF(std::max(x1, x2), line.y() + line.height()))
                            .translated(layout->position())
                            .adjusted(-margin, -margin, margin, margin);
    // A negative margin can use up a narrow chip: 5 wide with a margin of -3 leaves -1.
    if (chip.width() <= 0 || chip.height() <= 0) continue;
    // The right and bottom edges do not belong to the chip, so at margin 0 a point where two chips
    // touch hits only one of them.
    if (point.x() >= chip.left() && point.x() < chip.right() && point.y() >= chip.top() && point.y() < chip.bottom()) {
      return MentionChipHit{block, offset, format.stringProperty(NodeFormat::kMentionUid).toStdString()};
    }
  }
  return std::nullopt;
}

// With an edge of 3, a chip 40 wide opens its page on the middle 34 only. The click counts as
// taken even when no openPage is set.
bool PageEditorView::clickedMention(const QPoint& viewportPoint, Qt::KeyboardModifiers modifiers) {
  const std::optional<MentionChipHit> hit = mentionChipAt(viewportPoint, -kMentionEdge);
  if (!hit) return false;
  if (callbacks_.openPage) callbacks_.openPage(hit->pageUid, EditorKeyTable::isPrimary(modifiers));
  return true;
}

bool PageEditorView::clickedLink(const QPoint& viewportPoint, Qt::KeyboardModifiers modifiers) {
  if (!config_.readOnly && !EditorKeyTable::isPrimary(modifiers)) return false;
  const QString href = anchorAt(viewportPoint);
  if (href.isEmpty()) return false;
  if (const auto uid = PageLink::uidOf(href)) {
    // While editing, the primary modifier is already needed to open the link at all, so it can ask
    // for a new tab only in read mode.
    if (callbacks_.openPage) callbacks_.openPage(*uid, config_.readOnly && EditorKeyTable::isPrimary(modifiers));
    return true;
  }
  const QUrl url(href);
  const QString scheme = url.scheme().toLower();
  // Other schemes, and addresses without one, are not handed out; returning false leaves the click
  // to the text field.
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")) {
    return false;
  }
  if (callbacks_.openUrl) callbacks_.openUrl(url);
  return true;
}

// Tries the three kinds of target in turn and stops at the first that takes the click. handleClick
// wants document coordinates, the other two the viewport point. If none takes it, the event goes
// on to Qt and places the caret.
bool PageEditorView::pressedDecoration(QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return false;
  const QPoint point = event.position().toPoint();
  if (!handleClick(toDocument(point), event.modifiers()) && !clickedMention(point, event.modifiers()) &&
      !clickedLink(point, event.modifiers())) {
    return false;
  }
  event.accept();
  return true;
}

void PageEditorView::mousePressEvent(QMouseEvent* event) {
  if (!pressedDecoration(*event)) QTextEdit::mousePressEvent(event);
}

void PageEditorView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!pressedDecoration(*event)) QTextEdit::mouseDoubleClickEvent(event);
}

void PageEditorView::followCaret() {
  if (!followCaret_) return;
  // Laid out down to the caret first: the box of a block not laid out yet
  // is only a guess.
  const QTextBlock caret = textCursor().block();
  // The returned rectangle is not used; asking for it is what makes the layout reach this block.
  if (caret.isValid()) controller_.document().document().documentLayout()->blockBoundingRect(caret);
  ensureCursorVisible();
}

void PageEditorView::keepCaretVisible() {
  QTextCursor cursor = textCursor();
  if (cursor.block().isVisible()) return;
  QTextBlock block = cursor.block();
  while (block.isValid() && !block.isVisible()) block = block.previous();
  // With no visible block above, the caret stays where it is.
  if (!block.isValid()) return;
  // The length includes the separator: a block at 100 with length 6 gives 105, right behind its
  // fifth character.
  cursor.setPosition(block.position() + block.length() - 1);
  setTextCursor(cursor);
}

void PageEditorView::paintEvent(QPaintEvent* event) {
  QTextDocument& document = controller_.document().document();
  const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const QRectF visible = QRectF(event->rect()).translated(offset);
  // Both calls come before any drawing, because the decorations and the text are placed by the
  // layout of the visible blocks.
  LayoutPacer::keepAhead(document, visible.bottom());
  ShownGlyphs::keep(document, visible);
  DecorationState state{.sheet = stylesheet(),
                        .boxSize = config_.boxSize,
                        .flashedNode = flashedNode_,
                        .flashOpacity = flashFade_.currentValue().toDouble(),
                        .placeholder = config_.readOnly ? QString() : config_.placeholder};
  {
    // This painter lives in its own scope: it has to end before QTextEdit::paintEvent opens
    // another on the same viewport, as Qt allows only one active painter per device.
    QPainter painter(viewport());
    painter.translate(-offset);
    BlockDecorations::paintUnder(painter, document, visible, state);
  }
  QTextEdit::paintEvent(event);
  QPainter painter(viewport());
  // Drawn before the translation below, so the caret is painted in viewport coordinates while the
  // decorations after it use the document's.
  embedCaret_->paint(painter, stylesheet().caretColor());
  painter.translate(-offset);
  BlockDecorations::paintOver(painter, document, visible, state);
}

void PageEditorView::focusInEvent(QFocusEvent* event) {
  controller_.setFocused(true);
  QTextEdit::focusInEvent(event);
  embedCaret_->follow();
  toolbar_->focusChanged();
  gutter_->place();
}

void PageEditorView::dismissSelectionToolbar() { toolbar_->dismiss(); }

void PageEditorView::focusOutEvent(QFocusEvent* event) {
  controller_.setFocused(false);
  QTextEdit::focusOutEvent(event);
  // The caret, the toolbar and the gutter are brought up to date after Qt has handled the focus
  // change, here as in focusInEvent.
  embedCaret_->follow();
  toolbar_->focusChanged();
  gutter_->place();
}

void PageEditorView::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  // The reveal waits through resizes that come while the view is hidden or empty. The exchange
  // empties it as soon as it is queued, so another resize before the timer fires cannot queue it
  // twice, and the timer is dropped if the view is destroyed first.
  if (pendingReveal_ && isVisible() && !viewport()->size().isEmpty()) {
    // After this turn, when the screen around the view has its own size.
    QTimer::singleShot(0, this, [this, reveal = *std::exchange(pendingReveal_, std::nullopt)] {
      // Forced, and to the top: the block was the first one shown, so the
      // page comes back as it was left, also when that block would fit on
      // the first screen. A page left at its first block was left at its
      // top, with the title above that block.
      const QTextBlock first = controller_.document().document().firstBlock();
      if (first.isValid() && stripDashes(DocumentNodes::idOf(first)) == reveal.blockUid) return;
      EditorViewport::revealBlock(*this, controller_, reveal.blockUid, reveal.flash, true, kReadingPositionAlignment);
    });
  }
  // A banner that comes with the paste's blocks takes height from the top.
  followCaret();
  // The menus, the toolbar and the gutter are placed against the text, so they follow once the new
  // width has been applied.
  menus_->place();
  toolbar_->place();
  gutter_->place();
}

void PageEditorView::scrollContentsBy(int dx, int dy) {
  // Before anything asks for the blocks now shown (the menus, the gutter,
  // whoever follows the scroll position, the frame).
  LayoutPacer::keepAhead(controller_.document().document(), verticalScrollBar()->value() + viewport()->height());
  QTextEdit::scrollContentsBy(dx, dy);
  menus_->place();
  toolbar_->place();
  gutter_->place();
}

QString PageEditorView::spokenTextOfCurrentBlock() const {
  const QTextBlock block = textCursor().block();
  // An embed has no text to speak, so the description is empty there.
  if (!DocumentNodes::isTextBlock(block)) return {};
  std::optional<int> ordinal;
  if (DocumentNodes::kindOf(block) == NodeKind::listItem && block.blockFormat().boolProperty(NodeFormat::kOrdered)) {
    // Only items of numbered lists get an ordinal; for other blocks it stays empty.
    ordinal = BlockDecorations::ordinalOf(block);
  }
  return BlockSpokenText::of(block, ordinal, callbacks_.titleOf, texts_.spoken).text;
}

}  // namespace vellumo
