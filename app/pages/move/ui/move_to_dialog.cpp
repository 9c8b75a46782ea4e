/*
 * Draws the move dialog from MovePageState and turns clicks and typing into controller events. The
 * constructor builds the lasting widgets, renders the current state and then subscribes, so from
 * there on a gesture goes through post to the controller and comes back as a new state to render.
 * render puts a skeleton, an empty state or the painted list into one slot, with the list's rows
 * made by rowsOf and handed over by showRows. A state with a result closes the dialog with an
 * encoded value, which MoveToDialog::show decodes for its caller.
 */
#include "pages/move/ui/move_to_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/tessary/ui/ty_breadcrumb_bar.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "kits/tessary/tree/ui/ty_tree_view.h"
#include "kits/tessary/ty_row_rules.h"
#include "kits/tessary/ui/ty_paint.h"
#include "kits/tessary/ui/ty_scrollbar.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ui/ty_skeleton_list.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "pages/ui/page_dialogs.h"
#include "pages/ui/page_list_panes.h"
#include "pages/ui/page_row_icon.h"
#include "kits/tessary/ty_text.h"
#include "ui_services/ui/app_dialogs.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {

using namespace kits;

namespace {

constexpr int kMoveGap = 4;
constexpr int kMoveIconSize = 16;
constexpr int kMoveListHeight = 240;

// A row of the painted list, laid out as the kit's list rows are: the icon
// in its leading slot, the title over the subtitle, the chevron at the end.
void paintMoveRow(QPainter& p, const QWidget* list, const QRectF& box, const MoveListRow& row) {
  using R = TyListRowRules;
  const FwTheme t = FwTheme::of(list);
  const FwTextStyle titleStyle = TyText::body(list);
  const FwTextStyle subStyle = TyText::captionSecondary(list);
  const double titleH = TyPaint::lineHeight(titleStyle);
  const double subH = row.subtitle.isEmpty() ? 0 : TyPaint::lineHeight(subStyle);
  // Title and subtitle are centred as one block and the icon follows the title line: with a box
  // centre of 30, a title of 20 and a subtitle of 16, top is 12 and the icon's centre 22. Without
  // a subtitle both centre on 30.
  const double top = box.center().y() - (titleH + subH) / 2;
  const double iconCentre = row.subtitle.isEmpty() ? box.center().y() : top + titleH / 2;
  PageRowIcon::paint(p, QRectF(box.left(), iconCentre - kMoveIconSize / 2.0, kMoveIconSize, kMoveIconSize), row.page,
                     t.icon.toQColor());
  // Only a chevron moves the text's right edge in; the max below keeps a narrow box from giving a
  // negative width.
  double right = box.right();
  if (row.chevron) {
    right -= kMoveIconSize;
    TyPaint::icon(p, list, FwIcons::chevronRight,
                  QRectF(right, box.center().y() - kMoveIconSize / 2.0, kMoveIconSize, kMoveIconSize), t.icon);
    right -= R::kGap;
  }
  const double left = box.left() + R::kLeadingSlot + R::kGap;
  const double width = std::max(0.0, right - left);
  TyPaint::text(p, QRectF(left, top, width, titleH), row.title, titleStyle);
  if (!row.subtitle.isEmpty()) TyPaint::text(p, QRectF(left, top + titleH, width, subH), row.subtitle, subStyle);
}

// Trimming only decides whether the title is blank: a title with spaces around it keeps them, one
// of spaces alone becomes the untitled text.
QString moveTitleOf(const Page& page, const QString& untitled) {
  const QString title = QString::fromStdString(page.title).trimmed();
  return title.isEmpty() ? untitled : QString::fromStdString(page.title);
}

QString moveTitleOf(const std::string& title, const QString& untitled) {
  return QString::fromStdString(title).trimmed().isEmpty() ? untitled : QString::fromStdString(title);
}

}  // namespace

MoveDialogTexts MoveDialogTexts::of(const QObject* context) {
  const auto [app, core, kit] = pageCataloguesOf(context);
  return {.title = app.moveToLabel(),
          .searchHint = app.searchForPage(),
          .upTooltip = kit.back(),
          .topLevel = app.searchTypePages(),
          .untitled = core.untitledPageTitle(),
          .noResultsTitle = app.noPageWithThatName(),
          .noResultsHint = app.tryAnotherWord(),
          .noChildrenTitle = app.noSubpagesHere(),
          .noChildrenHint = app.noSubpagesHereHint(),
          .intoItself = app.cannotMoveIntoItself(),
          .intoCollection = app.cannotMoveIntoCollection(),
          .alreadyHere = app.pageAlreadyHere(),
          .cancel = kit.cancelButton(),
          .moveHere = app.moveHere()};
}

MoveToDialogView::MoveToDialogView(std::shared_ptr<MovePageController> controller, MoveDialogTexts texts,
                                   QWidget* parent)
    : TyDialog(texts.title, TyDialogSize::medium, parent), controller_(std::move(controller)), texts_(std::move(texts)) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kMoveGap);

  search_ = new TySearchField(texts_.searchHint);
  search_->setObjectName("move-to-search");
  search_->setOnChanged([this](const QString& text) { post(MoveQueryChanged{text}); });
  column->addWidget(search_);

  browseRow_ = new QWidget;
  auto* browse = new QHBoxLayout(browseRow_);
  browse->setContentsMargins(0, 0, 0, 0);
  browse->setSpacing(kMoveGap);
  up_ = new TyIconButton(FwIcons::chevronLeft, texts_.upTooltip, nullptr, 28);
  up_->setObjectName("move-to-up");
  breadcrumb_ = new TyBreadcrumbBar;
  browse->addWidget(up_);
  browse->addWidget(breadcrumb_, 1);
  column->addWidget(browseRow_);

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // The fixed height keeps the dialog's size steady while skeleton, empty state and rows take
  // turns inside.
  scroll->setFixedHeight(kMoveListHeight);
  scroll->viewport()->setAutoFillBackground(false);
  auto* list = new QWidget;
  list->setAutoFillBackground(false);
  contentLayout_ = new QVBoxLayout(list);
  contentLayout_->setContentsMargins(0, 0, 0, 0);
  contentLayout_->setSpacing(0);
  scroll->setWidget(list);
  new TyScrollbar(scroll, Qt::Vertical);
  list_ = new TyTreeView;
  list_->setObjectName("move-to-list");
  list_->hide();
  // The list stays in this layout for good, hidden when something else shows. replaceContent
  // inserts that at index 0, and the stretch keeps it at the top.
  contentLayout_->addWidget(list_);
  contentLayout_->addStretch(1);
  // rows() dereferences this, so it must never be null.
  rows_ = std::make_shared<const std::vector<MoveListRow>>();
  body->setMinimumWidth(kColumnWidth);
  column->addWidget(scroll);

  reasonRow_ = new QWidget;
  reasonRow_->setObjectName("move-to-reason-row");
  auto* reason = new QHBoxLayout(reasonRow_);
  reason->setContentsMargins(0, 8, 0, 0);
  reason->setSpacing(8);
  auto* info = new FwIcon(FwIcons::info, kMoveIconSize);
  reason_ = new StyledLabel({}, [](const QObject* c) { return TyText::body(c); });
  reason_->setObjectName("move-to-reason");
  reason_->setWordWrap(true);
  reason->addWidget(info, 0, Qt::AlignTop);
  reason->addWidget(reason_, 1);
  column->addWidget(reasonRow_);

  setContent(body);
  setInitialFocus(search_->editor());
  // "Move here" must stay last: moveButton finds it by position. Its handler here is provisional,
  // as render sets or removes it with each state.
  setActions({{texts_.cancel, [this] { closeWithoutResult(); }, TyButtonKind::secondary},
              {texts_.moveHere, [this] { post(MoveConfirmed{}); }, TyButtonKind::primary, true}});
  // Runs only after the widgets and actions exist, because render uses them without null checks,
  // apart from the move button.
  render(controller_->state());
  subscription_ = controller_->subscribe([this](const MovePageState& state) { render(state); });
}

MoveToDialogView::~MoveToDialogView() = default;

TyButton* MoveToDialogView::moveButton() const {
  const std::vector<TyButton*> buttons = actionButtons();
  return buttons.empty() ? nullptr : buttons.back();
}

// The top level becomes an empty list, not an invalid value, so that it stays distinct from a
// cancelled dialog: uid "p7" gives ["p7"], no uid gives [].
QVariant MoveToDialogView::encode(const MoveResult& result) {
  return QStringList(result.destinationUid ? QStringList{QString::fromStdString(*result.destinationUid)} : QStringList{});
}

// Reverses encode: a value that is no string list means no choice was made, an empty list means
// the top level.
std::optional<MoveResult> MoveToDialogView::decode(const QVariant& value) {
  if (!value.isValid() || value.typeId() != QMetaType::QStringList) return std::nullopt;
  const QStringList uids = value.toStringList();
  if (uids.isEmpty()) return MoveResult{};
  return MoveResult{uids.first().toStdString()};
}

// Swaps what the slot shows. Anything but list_ is used once and deleted when replaced, so callers
// must pass a fresh widget each time; list_ is kept and reused.
void MoveToDialogView::replaceContent(QWidget* content) {
  if (content_ && content_ != list_) {
    // deleteLater frees the widget only once control is back in the event loop, so without hiding
    // it the old content could show next to the new.
    content_->hide();
    content_->deleteLater();
  }
  content_ = content;
  if (content_ != list_) {
    contentLayout_->insertWidget(0, content_);
    // Empties the list behind the new content, so rows() reports none and the old rows' callbacks
    // go. For list_ itself this is skipped, since render has just filled it.
    showRows({});
  }
  list_->setVisible(content_ == list_);
  content_->show();
}

// A query selects the search hits, no query the level's children; the two are never mixed, which
// showRows relies on for its row height.
std::vector<MoveListRow> MoveToDialogView::rowsOf(const MovePageState& state) {
  std::vector<MoveListRow> rows;
  if (!state.query.isEmpty()) {
    for (const MoveSearchResult& hit : state.results) {
      // The path starts with the top level's name, so ancestors "Work" and "Plans" give "Pages ›
      // Work › Plans" and a hit without ancestors still has a subtitle.
      QStringList path{texts_.topLevel};
      for (const std::string& title : hit.path) path << moveTitleOf(title, texts_.untitled);
      const std::string uid = hit.page.uid;
      rows.push_back({.key = QString::fromStdString("move-result-" + uid),
                      .page = hit.page,
                      .title = moveTitleOf(hit.page, texts_.untitled),
                      .subtitle = path.join(QStringLiteral(" › ")),
                      .onChoose = [this, uid] {
                        search_->clear();
                        post(MoveToRowChosen{uid});
                      }});
    }
  } else {
    for (const PageTreeItem& child : state.children) {
      const std::string uid = child.page.uid;
      rows.push_back({.key = QString::fromStdString("move-row-" + uid),
                      .page = child.page,
                      .title = moveTitleOf(child.page, texts_.untitled),
                      .chevron = child.hasChildren,
                      .onChoose = [this, uid] { post(MoveToRowChosen{uid}); }});
    }
  }
  return rows;
}

void MoveToDialogView::showRows(std::vector<MoveListRow> rows) {
  auto held = std::make_shared<const std::vector<MoveListRow>>(std::move(rows));
  rows_ = held;
  // Items are row indexes: a level lists each page once, a search too.
  const auto rowOf = [held](const TyTreeItem& item) -> const MoveListRow* {
    bool ok = false;
    const int i = item.toInt(&ok);
    return ok && i >= 0 && i < int(held->size()) ? &(*held)[std::size_t(i)] : nullptr;
  };
  TyTreeViewProps props;
  for (std::size_t i = 0; i < held->size(); ++i) props.source.roots.push_back(QString::number(i));
  // To the tree every row is a leaf. The chevron is only painted, and activating a row asks the
  // controller for that level instead of expanding it in place.
  props.source.hasChildren = [](const TyTreeItem&) { return false; };
  props.source.isExpanded = [](const TyTreeItem&) { return false; };
  props.rowLabel = [rowOf](const TyTreeRow& row) {
    const MoveListRow* shown = rowOf(row.item);
    return shown ? shown->title : QString();
  };
  props.rowPainter = [this, rowOf](QPainter& p, const QRectF& box, const TyTreeRow& row) {
    if (const MoveListRow* shown = rowOf(row.item)) paintMoveRow(p, list_, box, *shown);
  };
  props.onActivate = [rowOf](const TyTreeItem& item) {
    const MoveListRow* shown = rowOf(item);
    if (shown && shown->onChoose) shown->onChoose();
  };
  // The first row speaks for all, as rowsOf gives either every row a subtitle or none.
  const bool hits = !held->empty() && !held->front().subtitle.isEmpty();
  props.rowHeight = (hits ? TyListRowRules::kHeightWithSubtitle : TyListRowRules::kHeight) + 1;
  props.semanticLabel = texts_.title;
  props.flat = true;
  list_->build(std::move(props));
}

void MoveToDialogView::render(const MovePageState& state) {
  // Remembering the result before finish keeps a repeated state with the same result from closing
  // the dialog twice; such a state is just drawn.
  if (state.result && state.result != closedWith_) {
    closedWith_ = state.result;
    finish(encode(*state.result));
    return;
  }
  const bool browsing = state.query.isEmpty();
  browseRow_->setVisible(browsing);
  const bool nested = state.destination.has_value();
  up_->setOnPressed(nested ? std::function<void()>([this] { post(MoveUp{}); }) : nullptr);
  up_->setEnabled(nested);
  // Each step but the current level is clickable. With ancestors A and B and destination C, the
  // top level, A and B get handlers and C none; at the top level its own step is the only one and
  // has none.
  std::vector<TyBreadcrumb> steps;
  steps.push_back({texts_.topLevel, nested ? std::function<void()>([this] { post(MoveToRowChosen{}); }) : nullptr});
  for (const Page& page : state.breadcrumb) {
    const std::string uid = page.uid;
    steps.push_back({moveTitleOf(page, texts_.untitled), [this, uid] { post(MoveToRowChosen{uid}); }});
  }
  if (state.destination) steps.push_back({moveTitleOf(*state.destination, texts_.untitled), nullptr});
  breadcrumb_->setSteps(std::move(steps));

  // Loading goes first, so lists that are still empty are not announced as having no results or no
  // subpages.
  if (state.status == MoveToStatus::loading) {
    replaceContent(new TySkeletonList(kLoadingRows));
  } else if (!browsing && state.results.empty()) {
    auto* empty = new TyEmptyState(texts_.noResultsTitle);
    empty->setObjectName("move-no-results");
    empty->setMessage(texts_.noResultsHint);
    replaceContent(empty);
  } else if (browsing && state.children.empty()) {
    auto* empty = new TyEmptyState(texts_.noChildrenTitle);
    empty->setObjectName("move-no-children");
    empty->setMessage(texts_.noChildrenHint);
    replaceContent(empty);
  } else {
    // Rows are built before the list is shown, so it never appears with those of an earlier state.
    showRows(rowsOf(state));
    replaceContent(list_);
  }

  const std::optional<MoveBlock> block = state.blockReason;
  // The reason concerns the browsed level, not the hits, so it is hidden during a search.
  reasonRow_->setVisible(browsing && block.has_value());
  if (block) {
    // alreadyHere is what remains after the other two; a new MoveBlock value would show its text
    // unless given a case here.
    reason_->setText(*block == MoveBlock::intoItself       ? texts_.intoItself
                     : *block == MoveBlock::intoCollection ? texts_.intoCollection
                                                           : texts_.alreadyHere);
  }
  if (TyButton* move = moveButton()) {
    // Confirming needs a loaded level that can take the page and is in view: typing a query
    // disables the button even when the level behind it would do.
    const bool enabled = state.status == MoveToStatus::ready && !block && browsing;
    move->setOnPressed(enabled ? std::function<void()>([this] { post(MoveConfirmed{}); }) : nullptr);
    move->setEnabled(enabled);
  }
}

QCoro::Task<std::optional<MoveResult>> MoveToDialog::show(
    QWidget* context, Page page, std::function<std::shared_ptr<MovePageController>()> makeController) {
  std::shared_ptr<MovePageController> controller = makeController();
  auto* view = new MoveToDialogView(controller, MoveDialogTexts::of(context));
  // Posted before the dialog is shown, so loading need not wait for it to open.
  view->post(MoveStarted{std::move(page)});
  auto asked = dialogResult([context, view](TyDialog::Completion done) { AppDialogs::show(context, view, std::move(done)); });
  // After this wait only the static decode is used, so nothing here depends on the view still
  // existing.
  const QVariant result = co_await std::move(asked);
  co_return MoveToDialogView::decode(result);
}

}  // namespace vellumo
