#include "pages/ui/page_screen.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "attachments/sources/import_sources.h"
#include "attachments/sources/page_attachment_importer.h"
#include "attachments/ui/page_drop.h"
#include "editor/document/document_nodes.h"
#include "editor/ui/editor_viewport.h"
#include "editor/ui/page_editor_view.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_fonts.h"
#include "kits/fenwyk/fw_media_info.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "pages/page_body_layout.h"
#include "pages/page_title_rules.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_scrollbar.h"
#include "pages/cover_values.h"
#include "pages/ui/page_banner_view.h"
#include "pages/ui/page_cover.h"
#include "pages/ui/page_icon_button.h"
#include "pages/ui/page_icon_picker.h"
#include "pages/ui/toc_panel.h"

namespace vellumo {
namespace {

QString titleText(const Page& page) { return QString::fromStdString(page.title); }

QCoro::Task<void> awaitPageDrop(QCoro::Task<int> import) { co_await std::move(import); }
// Where a block the page was opened for comes to rest: a quarter down.
constexpr double kOpenedBlockAlignment = 0.25;

}  // namespace

PageScreen::PageScreen(Page page, PageScreenParts parts, QWidget* parent)
    : QWidget(parent), page_(std::move(page)), parts_(std::move(parts)) {
  setObjectName(QStringLiteral("page-screen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  path_ = new kits::TyBreadcrumbBar(this);
  path_->setObjectName(QStringLiteral("page-path"));
  path_->setAccessibleName(parts_.texts.pathLabel);
  column->addWidget(path_);

  // The notices stay in view above the scrolling page: they come and go
  // while the page is open, and the header inside the scroll surface keeps
  // one height (its height is a margin of the document, see layoutHeader).
  auto* banners = new QWidget(this);
  bannerColumn_ = new QVBoxLayout(banners);
  bannerColumn_->setSpacing(8);
  column->addWidget(banners);
  bannerHost_ = banners;

  config_.placeholder = parts_.texts.placeholder;
  config_.readOnly = page_.trashedAt.has_value();
  editor_ = new PageEditorView(parts_.controller, scaledConfig(), parts_.editorCallbacks, parts_.editorTexts, this);
  editor_->setObjectName(config_.readOnly ? QStringLiteral("editor-read") : QStringLiteral("editor-edit"));
  column->addWidget(editor_, 1);
  // The kit's thin bar over the page's right edge, in either theme.
  kits::TyScrollbar::decorate(editor_);
  editor_->installEventFilter(this);
  if (parts_.attachments != nullptr) editor_->viewport()->installEventFilter(this);
  if (parts_.paste != nullptr) {
    parts_.controller.host().pasteFiles = [paste = parts_.paste] { return paste->paste(); };
  }

  header_ = new QWidget(editor_->viewport());
  header_->setObjectName(QStringLiteral("page-header"));
  auto* headerColumn = new QVBoxLayout(header_);
  headerColumn->setContentsMargins(0, 0, 0, kHeaderBottom);
  headerColumn->setSpacing(0);
  // 32 px above the icon and title without a cover, 16 below a cover.
  headerTopSpace_ = new QWidget(header_);
  headerTopSpace_->setFixedHeight(kHeaderTop);
  headerColumn->addWidget(headerTopSpace_);
  icon_ = new PageIconButton(header_);
  icon_->setToolTip(QStringLiteral("Change icon"));
  headerColumn->addWidget(icon_, 0, Qt::AlignLeft);
  iconGap_ = new QWidget(header_);
  iconGap_->setFixedHeight(kIconGap);
  headerColumn->addWidget(iconGap_);
  iconAnchor_ = new QWidget(header_);
  iconAnchor_->setFixedSize(PageIconButton::kSize, 0);
  headerColumn->addWidget(iconAnchor_, 0, Qt::AlignLeft);

  title_ = new QPlainTextEdit(header_);
  title_->setObjectName(QStringLiteral("page-title"));
  title_->setFrameShape(QFrame::NoFrame);
  title_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  title_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A long title wraps over as many lines as it needs; the header grows
  // with it (see layoutHeader).
  title_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  title_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  title_->setTabChangesFocus(true);
  title_->setPlaceholderText(parts_.texts.untitled);
  title_->setAccessibleName(parts_.texts.untitled);
  // 8 px above and below the text, none beside it: the title lines up
  // with the blocks' text.
  title_->document()->setDocumentMargin(0);
  title_->setContentsMargins(0, kTitlePadding, 0, kTitlePadding);
  title_->setPlainText(titleText(page_));
  lastTitle_ = titleText(page_);
  title_->setReadOnly(config_.readOnly);
  title_->installEventFilter(this);
  headerColumn->addWidget(title_);
  counter_ = new QLabel(header_);
  counter_->setObjectName(QStringLiteral("page-title-counter"));
  counter_->setAlignment(Qt::AlignRight);
  // The counter's line is always there, shown or not, so the header keeps
  // its height (and the blocks their place) whatever the title; its font
  // and height follow the text scale (applyTextFonts).
  QSizePolicy keep = counter_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  counter_->setSizePolicy(keep);
  headerColumn->addWidget(counter_);
  if (parts_.underTitle != nullptr) {
    parts_.underTitle->setParent(header_);
    headerColumn->addWidget(parts_.underTitle);
    parts_.underTitle->installEventFilter(this);
  }
  applyTextFonts();

  cover_ = new PageCover(
      {}, {.reposition = [this] { if (parts_.pickCoverImage) parts_.pickCoverImage(true); },
           .replace = [this](QWidget* anchor) { showCoverMenu(anchor); },
           .remove = [this] { if (parts_.setCoverValue) parts_.setCoverValue(std::nullopt); }},
      editor_);
  buildHeaderPieces();

  connect(title_, &QPlainTextEdit::textChanged, this, &PageScreen::onTitleEdited);
  connect(editor_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PageScreen::layoutHeader);
  if (parts_.saveQueue != nullptr) {
    statusSubscription_ = parts_.saveQueue->watchStatus([this](SaveStatus) { buildBanners(); });
  }
  // The banner for very long pages changes only when the count crosses the
  // threshold; counting is O(1) per change.
  countSubscription_ = parts_.controller.changes().subscribe([this](const BlockChangeBatch&) {
    const bool shown = parts_.controller.blockCount() > PageBanners::kLongPageBlocks;
    const bool was = std::any_of(banners_.begin(), banners_.end(),
                                 [](const PageBanner& b) { return b.kind == PageBannerKind::tooLong; });
    if (shown != was) buildBanners();
  });
  buildBanners();
  // The window's theme, and every later switch (each frame of its fade):
  // the editor, the header and the banners restyle with the rest.
  const auto follow = [this](const kits::AppTheme& app) {
    setTheme(app.kitTheme.value_or(kits::FwTheme::of(this)), app.brightness == kits::FwBrightness::dark);
  };
  if (kits::KitScope<kits::AppTheme>::watch(this, this, follow)) follow(*kits::AppTheme::maybeOf(this));
  // The text zoom: the title, the counter and the page's text, at once.
  kits::FwMediaInfo::watchTextScale(this, this, [this](double) {
    applyTextFonts();
    editor_->setConfig(scaledConfig());
    layoutHeader();
  });
}

PageEditorConfig PageScreen::scaledConfig() const {
  PageEditorConfig scaled = config_;
  scaled.textScale *= kits::FwMediaInfo::textScaleOf(this);
  return scaled;
}

void PageScreen::applyTextFonts() {
  QFont font(kits::FwFonts::styleFor(kits::FwFontFamily::notoSans).family);
  font.setPixelSize(std::max(1, int(std::lround(kits::FwText::scaled(this, kTitleSize)))));
  font.setWeight(QFont::Weight(kTitleWeight));
  title_->setFont(font);
  counter_->setFont(kits::FwText::caption(this).font());
  // The counter's line is always there, so the header keeps its height.
  counter_->setFixedHeight(QFontMetrics(counter_->font()).height());
  titleHeight_.reset();
}

PageScreen::~PageScreen() {
  statusSubscription_ = {};
  countSubscription_ = {};
  if (parts_.paste != nullptr) parts_.controller.host().pasteFiles = {};
  parts_.titleSaver.send(TitleDisposed{});
}

void PageScreen::setTheme(const kits::FwTheme& theme, bool dark) {
  editor_->setTheme(theme, dark, kits::FwFontFamily::notoSans);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, theme.background.toQColor());
  palette.setColor(QPalette::Base, theme.background.toQColor());
  palette.setColor(QPalette::Text, theme.text.toQColor());
  palette.setColor(QPalette::WindowText, theme.textSecondary.toQColor());
  palette.setColor(QPalette::PlaceholderText, theme.textSecondary.toQColor());
  palette.setColor(QPalette::Highlight, editor_->stylesheet().selectionColor());
  palette.setColor(QPalette::HighlightedText, theme.text.toQColor());
  setPalette(palette);
  setAutoFillBackground(true);
  // Banners take the kit theme when they are made.
  banners_.clear();
  buildBanners();
  for (QWidget* widget : std::initializer_list<QWidget*>{title_, counter_, header_, bannerHost_}) widget->setPalette(palette);
  editor_->setPalette(editor_->palette());
  cover_->setTheme(dark, theme.placeholder.toQColor());
  icon_->setIconColor(theme.text.toQColor());
}

void PageScreen::setTableOfContentsShown(bool shown) {
  // Collections have none.
  shown = shown && page_.kind != PageKind::collection;
  if (shown == (toc_ != nullptr)) return;
  if (!shown) {
    delete toc_;
    toc_ = nullptr;
    return;
  }
  toc_ = new TocPanel(parts_.controller, *editor_, this);
  toc_->show();
  layoutHeader();
}

bool PageScreen::isReadOnly() const { return config_.readOnly; }

bool PageScreen::revealBlock(const std::string& blockUid, std::optional<std::pair<int, int>> range) {
  if (!EditorViewport::revealBlock(*editor_, parts_.controller, blockUid, true, false, kOpenedBlockAlignment, range)) {
    return false;
  }
  // The matched text is selected as well as flashed, and the editor takes
  // the keyboard, so that typing or copying acts on it at once.
  const auto node = parts_.controller.nodeForBlockId(blockUid);
  const auto valid = node ? parts_.controller.validFlashRange(*node, range) : std::nullopt;
  if (valid) {
    const QTextBlock block = parts_.controller.document().blockOf(*node);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + valid->first);
    cursor.setPosition(block.position() + valid->second, QTextCursor::KeepAnchor);
    editor_->setTextCursor(cursor);
    if (isVisible()) editor_->setFocus(Qt::OtherFocusReason);
  }
  return true;
}

void PageScreen::setPath(std::vector<kits::TyBreadcrumb> ancestors) {
  ancestors.push_back({page_.title.empty() ? parts_.texts.untitled : titleText(page_), {}});
  path_->setSteps(std::move(ancestors));
}

void PageScreen::setEditorConfig(const PageEditorConfig& config) {
  config_ = config;
  config_.readOnly = page_.trashedAt.has_value();
  if (config_.placeholder.isEmpty()) config_.placeholder = parts_.texts.placeholder;
  editor_->setConfig(scaledConfig());
}

void PageScreen::setPage(const Page& page) {
  const bool trashChanged = page.trashedAt.has_value() != page_.trashedAt.has_value();
  // Every save of the page's blocks moves its times: the header is laid
  // out again only when its title, width, cover or icon changed.
  bool headerChanged = trashChanged || page.cover != page_.cover || page.icon != page_.icon ||
                       page.fullWidth != page_.fullWidth;
  page_ = page;
  // The stored title shows only while nobody is editing it.
  if (!title_->hasFocus() && !parts_.titleSaver.pending() && titleText(page) != title_->toPlainText()) {
    applyingTitle_ = true;
    title_->setPlainText(titleText(page));
    applyingTitle_ = false;
    headerChanged = true;
  }
  lastTitle_ = title_->toPlainText();
  if (trashChanged) {
    config_.readOnly = page.trashedAt.has_value();
    title_->setReadOnly(config_.readOnly);
    editor_->setConfig(scaledConfig());
  }
  if (headerChanged) buildHeaderPieces();
  buildBanners();
}

void PageScreen::buildHeaderPieces() {
  const bool editable = !config_.readOnly;
  const std::string coverValue = page_.cover.value_or(std::string());
  const bool hasCover = !coverValue.empty();
  cover_->setVisible(hasCover);
  cover_->setEditable(editable);
  if (hasCover && coverValue != cover_->value()) {
    cover_->setValue(coverValue);
    if (const std::optional<std::string> uid = CoverValue::attachmentUid(coverValue); uid && parts_.loadCover) {
      QPointer<PageCover> view(cover_);
      parts_.loadCover(*uid, [view, coverValue](QImage image) {
        // A picture for a cover that has since changed is dropped.
        if (view && view->value() == coverValue) view->setImage(std::move(image));
      });
    }
  }
  headerTopSpace_->setFixedHeight(hasCover ? kHeaderTopBelowCover : kHeaderTop);
  const bool hasIcon = page_.icon.has_value() && !page_.icon->empty();
  icon_->setVisible(hasIcon);
  iconGap_->setVisible(hasIcon);
  icon_->setValue(QString::fromStdString(page_.icon.value_or(std::string())));
  if (editable && parts_.setIcon) {
    icon_->setOnPressed([this] { chooseIcon(icon_); });
  } else {
    icon_->setOnPressed({});
  }
  layoutHeader();
}

void PageScreen::chooseIcon(QWidget* anchor) {
  if (config_.readOnly || !parts_.setIcon) return;
  const std::optional<QString> current =
      page_.icon ? std::optional(QString::fromStdString(*page_.icon)) : std::nullopt;
  QPointer<PageScreen> self(this);
  PageIconPicker::open(anchor, current, parts_.iconPickerTexts, [self](IconChoice choice) {
    if (!self || !choice.chosen || !self->parts_.setIcon) return;
    self->parts_.setIcon(choice.value ? std::optional(choice.value->toStdString()) : std::nullopt);
  });
}

std::vector<kits::TyMenuEntry> PageScreen::coverChoices() {
  // The menus may outlive the screen (another pane closes it meanwhile).
  QPointer<PageScreen> self(this);
  std::vector<kits::TyMenuEntry> entries;
  entries.push_back(kits::TyMenuItem{.label = parts_.texts.chooseImage,
                                     .onSelected = [self] {
                                       if (self && self->parts_.pickCoverImage) self->parts_.pickCoverImage(false);
                                     },
                                     .icon = kits::FwIcons::image});
  entries.push_back(kits::TyMenuItem{.label = parts_.texts.chooseColor,
                                     .onSelected = [self] {
                                       if (self && self->parts_.chooseCoverColor) self->parts_.chooseCoverColor();
                                     },
                                     .icon = kits::FwIcons::palette});
  return entries;
}

void PageScreen::showCoverMenu(QWidget* anchor) {
  std::vector<kits::TyMenuEntry> entries = coverChoices();
  if (page_.cover) {
    entries.push_back(kits::TyMenuDivider{});
    entries.push_back(kits::TyMenuItem{.label = parts_.texts.removeCover,
                                       .onSelected = [this] { if (parts_.setCoverValue) parts_.setCoverValue(std::nullopt); }});
  }
  kits::TyContextMenu::show(anchor, entries, anchor->mapToGlobal(anchor->rect().bottomLeft()));
}

std::vector<kits::TyMenuEntry> PageScreen::headerMenuEntries() {
  std::vector<kits::TyMenuEntry> entries;
  if (config_.readOnly) return entries;
  if (!page_.icon && parts_.setIcon) {
    QPointer<PageScreen> self(this);
    entries.push_back(kits::TyMenuItem{.label = parts_.texts.addIcon,
                                       .onSelected = [self] {
                                         if (self) self->addIcon();
                                       },
                                       .icon = kits::FwIcons::emoji});
  }
  if (!page_.cover && (parts_.pickCoverImage || parts_.chooseCoverColor)) {
    entries.push_back(kits::TySubmenu{.label = parts_.texts.addCover, .items = coverChoices(), .icon = kits::FwIcons::image});
  }
  return entries;
}

void PageScreen::buildBanners() {
  const PageBannerInput input{
      .trashed = page_.trashedAt.has_value(),
      .saveFailed = parts_.saveQueue != nullptr && parts_.saveQueue->status() == SaveStatus::failed,
      .blockCount = parts_.controller.blockCount()};
  std::vector<PageBanner> shown = PageBanners::shown(input);
  if (shown == banners_ && bannerColumn_->count() == int(shown.size())) return;
  banners_ = std::move(shown);
  while (QLayoutItem* item = bannerColumn_->takeAt(0)) {
    // Hidden and renamed at once, deleted later: the banner whose button
    // is being pressed may be the one going.
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->setObjectName(QString());
      widget->deleteLater();
    }
    delete item;
  }
  const PageScreenTexts& t = parts_.texts;
  for (const PageBanner& banner : banners_) {
    PageBannerView* view = nullptr;
    switch (banner.kind) {
      case PageBannerKind::trash:
        view = new PageBannerView(banner.key, kits::FwIcons::trashCan, t.trashBanner, banner.actionKey, t.restore,
                                  [this] { if (parts_.restoreFromTrash) parts_.restoreFromTrash(); }, bannerHost_);
        break;
      case PageBannerKind::saveFailed:
        view = new PageBannerView(banner.key, kits::FwIcons::warning, t.saveFailedBanner, banner.actionKey, t.tryAgain,
                                  [this] {
                                    if (parts_.saveQueue != nullptr) scope_.start(parts_.saveQueue->flush(), "page_view");
                                  },
                                  bannerHost_);
        break;
      case PageBannerKind::tooLong:
        view = new PageBannerView(banner.key, kits::FwIcons::info, t.tooLongBanner, {}, {}, {}, bannerHost_);
        break;
    }
    bannerColumn_->addWidget(view);
  }
  layoutHeader();
}

void PageScreen::layoutHeader() {
  const double d = PageBodyLayout::inset(width(), page_.fullWidth, page_.kind == PageKind::collection);
  // The banners share the page's inset; the editor's viewport is inset by
  // d less the blocks' own padding, so the wheel still scrolls over the
  // margins (they belong to the scroll area) and the document is untouched.
  bannerColumn_->setContentsMargins(int(d), banners_.empty() ? 0 : kBannerTop, int(d), 0);
  const int side = int(std::max(0.0, d - kEditorInsetShare));
  editor_->setViewportInsets(side);
  QWidget* viewport = editor_->viewport();
  const int headerWidth = std::max(1, viewport->width() - 2 * kEditorInsetShare);
  header_->setFixedWidth(headerWidth);
  title_->setFixedHeight(titleHeightFor(headerWidth));
  header_->adjustSize();
  const bool coverShown = !cover_->isHidden();
  const int coverHeight = coverShown ? PageCover::kHeight : 0;
  // The blocks start below the cover and the header: the document's top
  // margin, or, once the page has an edit history (a margin change would
  // be one more undo step), room the view keeps above the document.
  const int inset = coverHeight + header_->height();
  EditorDocument& document = parts_.controller.document();
  if (document.topInset() + editor_->topRoom() != inset) {
    const int laidOutTo = editor_->verticalScrollBar()->value() + viewport->height();
    if (document.setInsets(inset, kBottomSpace, laidOutTo)) {
      editor_->setTopRoom(0);
    } else {
      editor_->setTopRoom(inset - int(document.topInset()));
    }
    viewport->update();
  }
  // The cover spans the whole editor and scrolls with the page: it sits
  // over the document's top margin like the header below it.
  const int scrolled = editor_->verticalScrollBar()->value() + editor_->topRoom();
  if (coverShown) {
    // Edge to edge: the kit's scrollbar lies over it.
    cover_->setGeometry(0, -scrolled, editor_->width(), PageCover::kHeight);
    cover_->raise();
    // The scrollbar's thumb stays above the cover.
    for (QWidget* thumb : editor_->findChildren<QWidget*>(QStringLiteral("ty-scrollbar-vertical"),
                                                        Qt::FindDirectChildrenOnly)) {
      thumb->raise();
    }
  }
  header_->move(kEditorInsetShare, coverHeight - scrolled);
  if (toc_ != nullptr) {
    // Collapsed or unfolded, its right edge stays where the bars are, and
    // it ends above the bottom of the body.
    toc_->setAvailableHeight(editor_->height() - TocPanel::kTop - TocPanel::kRight);
    toc_->resize(toc_->sizeHint());
    const QScrollBar* tocBar = editor_->verticalScrollBar();
    const int bodyRight = editor_->geometry().right() - (tocBar->isVisible() ? tocBar->width() : 0);
    toc_->move(bodyRight - TocPanel::kRight - toc_->width() + 1,
               editor_->geometry().top() + TocPanel::kTop);
    toc_->raise();
  }
}

// The field's height for its text wrapped at `width`: every line the text
// takes, and the padding above and below.
int PageScreen::titleHeightFor(int width) {
  const QString text = title_->toPlainText();
  // Laid out again only for a new text or width (this runs on every scroll).
  if (titleHeight_ && titleHeight_->text == text && titleHeight_->width == width) return titleHeight_->height;
  QTextLayout layout(text.isEmpty() ? title_->placeholderText() : text, title_->font());
  layout.setTextOption(title_->document()->defaultTextOption());
  int lines = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    ++lines;
  }
  layout.endLayout();
  const int height = std::max(1, lines) * QFontMetrics(title_->font()).lineSpacing() + 2 * kTitlePadding;
  titleHeight_ = MeasuredTitle{text, width, height};
  return height;
}

void PageScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutHeader();
}

void PageScreen::onTitleEdited() {
  if (applyingTitle_) return;
  const QString edited = title_->toPlainText();
  const TitleEdit edit = PageTitleRules::apply(lastTitle_, edited);
  if (edit.text != edited) {
    applyingTitle_ = true;
    title_->setPlainText(edit.text);
    applyingTitle_ = false;
  }
  if (edit.caret) {
    QTextCursor cursor = title_->textCursor();
    cursor.setPosition(std::min(*edit.caret, int(edit.text.size())));
    title_->setTextCursor(cursor);
  }
  if (edit.text != lastTitle_) {
    lastTitle_ = edit.text;
    parts_.titleSaver.send(TitleChanged{edit.text.toStdString()});
  }
  const QString counter = PageTitleRules::counterText(edit.text);
  counter_->setText(counter);
  counter_->setVisible(!counter.isEmpty());
  layoutHeader();
  if (edit.moveToBody) {
    QPointer<PageScreen> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->placeCaretInFirstText();
    });
  }
}

void PageScreen::placeCaretInFirstText() {
  const QTextDocument& document = parts_.controller.document().document();
  for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
    if (!DocumentNodes::isTextBlock(block)) continue;
    // The page stays where it is (a page opened at its reading position
    // keeps it): only the caret moves.
    QScrollBar* scroll = editor_->verticalScrollBar();
    const int shown = scroll->value();
    editor_->setTextCursor(QTextCursor(block));
    scroll->setValue(shown);
    break;
  }
  editor_->setFocus();
}

void PageScreen::focusTitle() {
  title_->setFocus();
  title_->moveCursor(QTextCursor::End);
}

bool PageScreen::handleEscape() {
  const EscapeStep step = EscapeChain::next({
      .previewShown = parts_.previewShown && parts_.previewShown(),
      .gutterMenuOpen = parts_.gutterMenuOpen && parts_.gutterMenuOpen(),
      .selectionExpanded = editor_->textCursor().hasSelection(),
  });
  switch (step) {
    case EscapeStep::hidePreview:
      parts_.hidePreview();
      return true;
    case EscapeStep::closeGutterMenu:
      parts_.closeGutterMenu();
      return true;
    case EscapeStep::dismissToolbar:
      ++toolbarDismissals_;
      emit toolbarDismissed();
      return true;
    case EscapeStep::none:
      return false;
  }
  return false;
}

// Local files dragged over the body are taken here, never inserted as text
// by the field; the drop imports them after the block under the pointer.
bool PageScreen::handleFileDrop(QEvent& event) {
  auto& drop = static_cast<QDropEvent&>(event);
  if (drop.mimeData() == nullptr || localFilesOf(*drop.mimeData()).empty()) return false;
  if (isReadOnly()) {
    drop.ignore();
    return true;
  }
  drop.acceptProposedAction();
  if (event.type() == QEvent::Drop) {
    scope_.start(
        awaitPageDrop(PageDrop::dropFiles(*parts_.attachments, *editor_, *drop.mimeData(), drop.position().toPoint())),
        "page_drop");
  }
  return true;
}

bool PageScreen::eventFilter(QObject* watched, QEvent* event) {
  if (parts_.attachments != nullptr && watched == editor_->viewport() &&
      (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop) &&
      handleFileDrop(*event)) {
    return true;
  }
  if (watched == title_ && event->type() == QEvent::FocusOut) parts_.titleSaver.send(TitleFocusLost{});
  // The table of contents keeps to the editor's top right corner when the
  // column's layout (banners coming and going, the first layout) moves it.
  if (watched == editor_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) layoutHeader();
  // What stands under the title grows and shrinks as it loads: the blocks
  // move with it.
  if (parts_.underTitle != nullptr && watched == parts_.underTitle &&
      (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
    QMetaObject::invokeMethod(this, [this] { layoutHeader(); }, Qt::QueuedConnection);
  }
  if (watched == editor_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // An open inline query takes Escape first (the editor's own keys).
    if (key->key() == Qt::Key_Escape && !parts_.controller.activeQuery() && handleEscape()) return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vellumo
