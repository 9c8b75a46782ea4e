/*
 * Turns the preview of one page into a scrolling card, in two steps: MapPreviewLines::of works out
 * the strings, then build lays them out as widgets. The constructor starts fetch in the card's
 * task scope; when the answer arrives, fetch passes it to show, which stores it in preview_ and
 * calls build. Since build reads preview_, it must not run before show has set it. A further show
 * makes a new body and swaps it for the old one, so nothing is updated in place. The buttons
 * report back through open_ with the card's uid.
 */
#include "graph/ui/map_preview_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "editor/ui/page_icon_view.h"
#include "graph/ui/map_scroll_area.h"
#include "graph/ui/map_texts.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_flow_row.h"
#include "log/diagnostic_log.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

constexpr int kGap = 8;
constexpr int kTextLines = 3;
constexpr int kTitleLines = 2;

// A label cut after `lines` lines with an ellipsis.
StyledLabel* clipped(const QString& text, StyledLabel::Style style, int lines, QWidget* parent) {
  auto* label = new StyledLabel(text, std::move(style), parent);
  label->setWordWrap(true);
  // Page titles and text come from the user; with Qt's automatic format detection, text that looks
  // like HTML would be rendered as markup.
  label->setTextFormat(Qt::PlainText);
  const int lineHeight = label->fontMetrics().lineSpacing();
  // A maximum, not a fixed height, so shorter text takes less room. With a line spacing of 20 and
  // three lines the label may grow to 20 * 3 + 2 = 62 pixels. The limit is worked out once, from
  // the font the label has at this point.
  label->setMaximumHeight(lineHeight * lines + 2);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QString titled(const VellumoCoreLocalizations& core, const std::string& title) { return mapPageTitle(core, title); }

}  // namespace

MapPreviewLines MapPreviewLines::of(const PagePreview& preview, const QObject* context) {
  const MapCatalogues texts = MapCatalogues::of(context);
  MapPreviewLines lines;
  // Without a page the other fields stay empty; build tests `missing` first and so does not
  // dereference the absent page.
  if (!preview.page) {
    lines.missing = true;
    lines.missingText = texts.app.pageNoLongerExists();
    return lines;
  }
  const Page& page = *preview.page;
  lines.title = titled(texts.core, page.title);
  QStringList path;
  for (const Page& ancestor : preview.ancestors) path << titled(texts.core, ancestor.title);
  // The ancestors are joined in the order the preview gives them: Work, then Plans, reads "Work ›
  // Plans". With no ancestors the line says that the page is at the top level.
  lines.breadcrumb = path.isEmpty() ? texts.app.atTopLevelInPages() : path.join(QStringLiteral(" \u203a "));
  // A page that is both archived and in the trash shows the trash badge, because that test comes
  // first.
  if (page.trashedAt) {
    lines.status = texts.app.pageInTrashBadge();
  } else if (page.archivedAt) {
    lines.status = texts.app.pageArchivedBadge();
  }
  lines.counts = texts.app.mapCardMentionCount(preview.linking) + QStringLiteral(" \u00b7 ") +
                 texts.app.mapCardLinkCount(preview.linked);
  for (const std::string& text : preview.texts) lines.texts.push_back(QString::fromStdString(text));
  lines.emptyText = texts.app.pageHasNoTextYet();
  return lines;
}

// With an empty `load` nothing is fetched and the card stays blank until show is called from
// outside. The fetch starts last, when uid_ and open_ are in place, as it reads uid_.
MapPreviewCard::MapPreviewCard(std::string uid, Load load, Open open, QWidget* parent)
    : QScrollArea(parent), uid_(std::move(uid)), open_(std::move(open)) {
  setObjectName(QStringLiteral("map-preview"));
  dressMapScrollArea(*this);
  setWidget(new QWidget);
  widget()->setAutoFillBackground(false);
  if (load) scope_.start(fetch(std::move(load)), "map");
}

// `load` is taken by value so that it lives in the coroutine's frame: the lambda below refers to
// it, and a reference to the caller's object could dangle once the coroutine is suspended. The
// catch covers show as well, so an exception while the card is being built is logged too.
QCoro::Task<void> MapPreviewCard::fetch(Load load) {
  try {
    PagePreview preview = co_await scope_.await([&] { return load(uid_); });
    show(std::move(preview));
  } catch (...) {
    // The card stays empty; the map itself is not affected.
    DiagnosticLog::record("map", std::current_exception());
  }
}

void MapPreviewCard::show(PagePreview preview) {
  preview_ = std::move(preview);
  build();
}

// Builds the body off to the side and puts it in the scroll area at the end. A missing page gets
// its message alone, without buttons, as there is nothing to open.
void MapPreviewCard::build() {
  auto* body = new QWidget;
  body->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(kInset, kInset, kInset, kInset);
  column->setSpacing(kGap);
  const MapPreviewLines lines = MapPreviewLines::of(*preview_, this);
  const auto secondary = [](const QObject* c) { return kits::TyText::captionSecondary(c); };
  if (lines.missing) {
    auto* missing = new StyledLabel(lines.missingText, secondary, body);
    missing->setObjectName(QStringLiteral("map-preview-missing"));
    missing->setWordWrap(true);
    column->addWidget(missing);
  } else {
    auto* head = new QWidget(body);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    const Page& page = *preview_->page;
    // The second argument is the glyph for the kind of page, a collection or a plain page, given
    // along with the page's own icon, which may be absent.
    row->addWidget(new PageIconView(QString::fromStdString(page.icon.value_or(std::string())),
                                    page.isCollection() ? kits::FwIcons::collection : kits::FwIcons::fileText,
                                    kIconSize, PageIconView::Tint::icon, head),
                   0, Qt::AlignTop);
    // Labels answer assistive technology as static text whatever role they
    // declare, so the heading is a plain widget holding the title.
    auto* heading = new QWidget(head);
    heading->setObjectName(QStringLiteral("map-preview-heading"));
    kits::setAccessibleRole(heading, QAccessible::Heading);
    kits::setAccessibleLabel(heading, lines.title);
    auto* holder = new QVBoxLayout(heading);
    holder->setContentsMargins(0, 0, 0, 0);
    auto* title = clipped(lines.title, [](const QObject* c) { return kits::TyText::heading(c); }, kTitleLines, heading);
    title->setObjectName(QStringLiteral("map-preview-title"));
    holder->addWidget(title);
    row->addWidget(heading, 1);
    column->addWidget(head);
    auto* breadcrumb = new StyledLabel(lines.breadcrumb, secondary, body);
    breadcrumb->setObjectName(QStringLiteral("map-preview-breadcrumb"));
    breadcrumb->setWordWrap(true);
    column->addWidget(breadcrumb);
    if (!lines.status.isEmpty()) {
      auto* status = new StyledLabel(lines.status, [](const QObject* c) { return kits::TyText::label(c); }, body);
      status->setObjectName(QStringLiteral("map-preview-status"));
      column->addWidget(status);
    }
    auto* counts = new StyledLabel(lines.counts, [](const QObject* c) { return kits::TyText::caption(c); }, body);
    counts->setObjectName(QStringLiteral("map-preview-counts"));
    column->addWidget(counts);
    if (lines.texts.empty()) {
      auto* empty = new StyledLabel(lines.emptyText, secondary, body);
      empty->setObjectName(QStringLiteral("map-preview-empty-page"));
      column->addWidget(empty);
    }
    for (std::size_t i = 0; i < lines.texts.size(); ++i) {
      auto* text = clipped(lines.texts[i], [](const QObject* c) { return kits::TyText::body(c); }, kTextLines, body);
      // The index makes the names distinct: map-preview-line-0, map-preview-line-1 and so on.
      text->setObjectName(QStringLiteral("map-preview-line-%1").arg(i));
      column->addWidget(text);
    }
    auto* buttons = new QWidget(body);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, kGap / 2, 0, 0);
    buttonRow->setSpacing(kGap);
    const MapCatalogues texts = MapCatalogues::of(this);
    auto* open = new kits::TyButton(texts.app.urlEditorOpen(), kits::TyButtonKind::primary, buttons);
    open->setObjectName(QStringLiteral("map-preview-open"));
    open->setOnPressed([this] {
      if (open_) open_(uid_, false);
    });
    auto* newTab = new kits::TyButton(texts.app.mapCardOpenInNewTab(), kits::TyButtonKind::secondary, buttons);
    newTab->setObjectName(QStringLiteral("map-preview-open-new-tab"));
    newTab->setOnPressed([this] {
      if (open_) open_(uid_, true);
    });
    buttonRow->addWidget(open);
    buttonRow->addWidget(newTab);
    buttonRow->addStretch(1);
    column->addWidget(buttons);
  }
  // Takes up the spare height, so that the content stays at the top of a tall card.
  column->addStretch(1);
  // takeWidget hands the old body over to this method, which then has to delete it; setWidget on
  // its own would delete it at once. deleteLater waits for the event loop, so a handler of one of
  // the old widgets that is still running can finish.
  QWidget* old = takeWidget();
  placeMapContent(*this, body);
  if (old) old->deleteLater();
}

}  // namespace vellumo
