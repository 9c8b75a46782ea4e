/*
 * Links and unlinks pages of a relation value in a searchable list, creates new entries, and can
 * close with a page to open. It shows the linked pages at once, while load() fetches the
 * candidates and facts about the target. The filter holds linked pages and candidates and yields
 * rows_; widgets are built only for a leading part of them, and more follow on scrolling or key
 * movement. Changes run through toggle(), which updates the filter, redraws and then reports the
 * value.
 */
#include "collections/editors/ui/relation_value_editor.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "collections/editors/ui/editor_header.h"
#include "collections/editors/ui/editor_search_top.h"
#include "collections/editors/ui/editor_scroll_area.h"
#include "collections/editors/ui/styled_text.h"
#include "collections/editors/ui/value_editor_row.h"
#include "model/collections/property_config.h"
#include "log/diagnostic_log.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_text_field.h"

namespace vellumo {
namespace {

constexpr int kRelationListMaxHeight = 320;
constexpr int kHintHeight = 40;

std::vector<LinkedPage> linkedPagesOf(const std::optional<RelationValue>& value) {
  return value ? value->pages : std::vector<LinkedPage>{};
}

}  // namespace

RelationValueEditor::RelationValueEditor(RelationEditorParams params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)), filter_(linkedPagesOf(params_.value)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 12, 0, 12);
  column->setSpacing(0);
  EditorKeyActions keys;
  keys.onEnter = [this] { activateHighlighted(); };
  keys.onModEnter = [this] { openHighlighted(); };
  keys.onUp = [this] { moveHighlight(-1); };
  keys.onDown = [this] { moveHighlight(1); };
  const EditorSearchTop top =
      addEditorSearchTop(column, this, params_.title, {}, params_.texts.relationSearch, std::move(keys));
  header_ = top.header;
  search_ = top.search;
  list_ = new QWidget;
  auto* listColumn = new QVBoxLayout(list_);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(0);
  // Rows get a layout of their own, so clearEditorRows() can empty it without taking the pending
  // row and the hint that stand below.
  rowsColumn_ = new QVBoxLayout;
  rowsColumn_->setSpacing(0);
  listColumn->addLayout(rowsColumn_);
  pending_ = new QWidget(list_);
  pending_->setFixedHeight(ValueEditorRow::kMinHeight);
  listColumn->addWidget(pending_);
  auto* hint = new QLabel(params_.texts.relationEmpty, list_);
  hint->setObjectName(QStringLiteral("value-editor-hint"));
  hint->setContentsMargins(12, 8, 12, 8);
  hint->setWordWrap(true);
  applyTextStyle(hint, kits::TyText::captionSecondary);
  hint_ = hint;
  listColumn->addWidget(hint_);
  listColumn->addStretch(1);
  scroll_ = editorScrollArea(list_, this);
  column->addWidget(scroll_);
  // Rows further down are built as the list nears its end.
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // Starts two row heights before the end, so the next batch is usually there before the user
    // reaches the bottom.
    if (value >= scroll_->verticalScrollBar()->maximum() - 2 * ValueEditorRow::kMinHeight) {
      buildMoreRows(builtRows() + kRowBatch);
    }
  });

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(12, 8, 12, 0);
  buttons->addStretch(1);
  auto* done = new kits::TyButton(params_.texts.done, kits::TyButtonKind::primary, this);
  done->setObjectName(QStringLiteral("value-editor-done"));
  // Done only closes, with no page to open: each toggle has already been reported.
  done->setOnPressed([close = params_.close] {
    if (close) close(std::nullopt);
  });
  buttons->addWidget(done);
  column->addLayout(buttons);

  search_->setOnChanged([this](const QString&) { searchChanged(); });

  rows_ = filter_.rows({});
  updateHeader();
  rebuildRows();
  updateListHeight();
  search_->editor()->setFocus();
  // Comes last because a QCoro task runs at once up to its first wait. With no target and no info
  // port, load() finishes inside this call and already uses the header, the rows and the scroll
  // area.
  scope_.start(load(), "collections");
}

// Stops load() or create() before the members and child widgets they use are destroyed.
RelationValueEditor::~RelationValueEditor() { scope_.end(); }

// Fetches the candidates, then the target's info. If the info fails, the candidates are kept; if
// the candidates fail, the info is not asked for. Either way the code after the try block runs and
// redraws the editor.
QCoro::Task<void> RelationValueEditor::load() {
  const std::optional<std::string> target = PropertyConfig::target(params_.property.config);
  std::vector<LinkedPage> entries;
  std::optional<RelationTargetInfo> info;
  try {
    if (target && params_.ports.candidates) {
      entries = co_await scope_.await([&] { return params_.ports.candidates(*target); });
    }
    if (params_.ports.info) info = co_await scope_.await([&] { return params_.ports.info(params_.property); });
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    // What loaded before the failure is kept; linked pages can still go.
    DiagnosticLog::record("collections", error);
  }
  filter_.setCandidates(std::move(entries));
  info_ = std::move(info);
  // The user may have typed while the load was running, so the current search text is applied.
  rows_ = filter_.rows(search_->text());
  // Keeps the highlight near where the user left it. The inner max matters for an empty list: size
  // 0 would give an upper bound of -1, and std::clamp is undefined when the upper bound is below
  // the lower.
  highlighted_ = std::clamp(highlighted_, 0, std::max(0, int(rows_.size()) - 1));
  updateHeader();
  rebuildRows();
  updateListHeight();
}

void RelationValueEditor::updateHeader() {
  const ValueEditorTexts& texts = params_.texts;
  // Until the info arrives, the two-way wording stands; only a loaded info without a pair name
  // switches to the one-way text. A target title that is not blank goes in front, followed by ".
  // ".
  QString hint = !info_ || info_->pairName ? texts.relationHint : texts.relationOneWayHint;
  if (info_ && info_->targetTitle && !QString::fromStdString(*info_->targetTitle).trimmed().isEmpty()) {
    hint = texts.relationTarget(QString::fromStdString(*info_->targetTitle)) + QStringLiteral(". ") + hint;
  }
  header_->setSubtitle(hint);
}

void RelationValueEditor::updateListHeight() {
  // As high as every page needs (at most the limit), so the popover keeps
  // its size while the search narrows the rows.
  std::size_t pages = filter_.linked().size();
  // Linked pages are already counted, so only unlinked candidates add to the total: 3 linked pages
  // and 10 candidates, 2 of them linked, make 3 + 8 = 11.
  for (const auto& candidate : filter_.candidates()) {
    if (!filter_.isLinked(candidate.uid)) ++pages;
  }
  // One more row is counted for the create row. Capping the count at 64 before the conversion
  // keeps the product small however large the collection is.
  int needed = int(std::min<std::size_t>(pages + 1, 64)) * ValueEditorRow::kMinHeight + 8;
  if (!filter_.loaded()) needed += ValueEditorRow::kMinHeight;
  // Tests isHidden(), not isVisible(), which is false for any widget whose window is not shown
  // yet, as during construction. rebuildRows() sets the hint's state, so it has to run first.
  if (!hint_->isHidden()) needed = std::max(needed, kHintHeight + 8);
  scroll_->setFixedHeight(std::min(kRelationListMaxHeight, needed));
  // The popover follows: entries that arrive after it opened get their room.
  updateGeometry();
}

void RelationValueEditor::searchChanged() {
  highlighted_ = 0;
  rows_ = filter_.rows(search_->text());
  rebuildRows();
  // The new results are read from the top; otherwise the list could stay scrolled to where the old
  // ones were.
  scroll_->verticalScrollBar()->setValue(0);
}

void RelationValueEditor::rebuildRows() {
  clearEditorRows(rowsColumn_);
  rowViews_.clear();
  // Builds at least one batch, and more if the highlighted row lies further down, so that row has
  // a widget to carry the highlight.
  buildMoreRows(std::max(kRowBatch, highlighted_ + 1));
  pending_->setVisible(!filter_.loaded());
  hint_->setVisible(filter_.loaded() && filter_.candidates().empty() && filter_.linked().empty() &&
                    search_->text().trimmed().isEmpty());
}

// `upTo` is the total wanted, not a number to add; a total already reached does nothing. Rows are
// appended in order, so rowViews_ always matches the start of rows_.
void RelationValueEditor::buildMoreRows(int upTo) {
  const int end = std::min(upTo, int(rows_.size()));
  for (int i = builtRows(); i < end; ++i) {
    ValueEditorRow* view = makeRow(i);
    rowsColumn_->addWidget(view);
    rowViews_.push_back(view);
  }
}

ValueEditorRow* RelationValueEditor::makeRow(int index) {
  const RelationRow& row = rows_[std::size_t(index)];
  const ValueEditorTexts& texts = params_.texts;
  ValueEditorRowLook look;
  look.highlighted = index == highlighted_;
  QString key;
  QString label;
  std::function<void()> pressed;
  std::optional<std::string> openUid;
  QString name;  // the page's title as shown
  if (row.kind == RelationRow::Kind::create) {
    const std::string typed = search_->text().trimmed().toStdString();
    look.text = texts.createNamed(QString::fromStdString(typed));
    look.icon = kits::FwIcons::plus;
    label = look.text;
    key = QStringLiteral("value-editor-create");
    pressed = [this, typed] { createEntry(typed); };
  } else {
    const LinkedPage& page = filter_.pageOf(row);
    const bool linked = row.kind == RelationRow::Kind::linked;
    look.check = linked;
    look.pageIcon = QString::fromStdString(page.icon.value_or(std::string()));
    look.textSecondary = page.title.empty();
    look.text = page.title.empty() ? texts.untitled : QString::fromStdString(page.title);
    label = look.text;
    name = look.text;
    // The semantic label says "archived" as well, since the caption alone is only visual; `name`
    // stays plain for the label of the open button.
    if (linked && page.archived) {
      look.caption = texts.archived;
      label += QStringLiteral(", ") + texts.archived;
    }
    key = QStringLiteral("value-editor-option-") + QString::fromStdString(page.uid);
    // Copies the page's fields, because toggle() changes the filter that `page` refers into.
    pressed = [this, uid = page.uid, icon = page.icon, title = page.title] { toggle(uid, icon, title); };
    if (linked) openUid = page.uid;
  }
  auto* view = new ValueEditorRow(std::move(look), list_);
  view->setObjectName(key);
  view->setSemanticLabel(label);
  view->setOnPressed(std::move(pressed));
  // Keeps the focus in the search field when a row is clicked.
  view->setFocusPolicy(Qt::NoFocus);
  view->setOnHover([this, index] { setHighlight(index); });
  // Only linked rows get the chevron. It opens the page in the current tab, whereas
  // openHighlighted() asks for a new one.
  if (openUid) {
    auto* open = new kits::TyIconButton(kits::FwIcons::chevronRight, texts.relationOpen(name), view, 28);
    open->setObjectName(QStringLiteral("value-editor-relation-open-") + QString::fromStdString(*openUid));
    open->setFocusPolicy(Qt::NoFocus);
    open->setOnPressed([close = params_.close, uid = *openUid] {
      if (close) close(OpenRelatedPage{uid, false});
    });
    view->setTrailing(open);
  }
  return view;
}

void RelationValueEditor::setHighlight(int index) {
  if (index == highlighted_) return;
  // Both ends are checked against the built rows, as rows_ can be longer than rowViews_.
  if (highlighted_ >= 0 && highlighted_ < builtRows()) rowViews_[std::size_t(highlighted_)]->setHighlighted(false);
  highlighted_ = index;
  if (index >= 0 && index < builtRows()) rowViews_[std::size_t(index)]->setHighlighted(true);
}

void RelationValueEditor::moveHighlight(int delta) {
  if (rows_.empty()) return;
  const int next = std::clamp(highlighted_ + delta, 0, int(rows_.size()) - 1);
  if (next == highlighted_) return;
  // The target row may not be built yet. It has to exist before the highlight moves, because
  // rowViews_[next] is read below.
  if (next >= builtRows()) buildMoreRows(next + kRowBatch);
  setHighlight(next);
  showEditorRowSoon(scroll_, rowViews_[std::size_t(next)]);
}

void RelationValueEditor::activateHighlighted() {
  if (rows_.empty()) return;
  const RelationRow row = rows_[std::size_t(std::clamp(highlighted_, 0, int(rows_.size()) - 1))];
  if (row.kind == RelationRow::Kind::create) {
    createEntry(search_->text().toStdString());
    return;
  }
  // A copy, since toggle() takes references to these fields while it changes the filter's lists.
  const LinkedPage page = filter_.pageOf(row);
  toggle(page.uid, page.icon, page.title);
}

void RelationValueEditor::openHighlighted() {
  if (rows_.empty()) return;
  const RelationRow& row = rows_[std::size_t(std::clamp(highlighted_, 0, int(rows_.size()) - 1))];
  // Unlinked pages and the create row have nothing to open here, so the key does nothing on them.
  if (row.kind != RelationRow::Kind::linked) return;
  if (params_.close) params_.close(OpenRelatedPage{filter_.pageOf(row).uid, true});
}

void RelationValueEditor::toggle(const std::string& pageUid, const std::optional<std::string>& icon,
                                 const std::string& title) {
  // The filter changes first, then rows and highlight follow from it. Unlinking can shorten the
  // list, hence the clamp. The callback runs last, when the editor already shows the new state.
  const std::optional<PropertyValue> value = filter_.toggle(pageUid, icon, title);
  rows_ = filter_.rows(search_->text());
  highlighted_ = std::clamp(highlighted_, 0, std::max(0, int(rows_.size()) - 1));
  rebuildRows();
  // A click on a row leaves the keys with the search, as before it.
  search_->editor()->setFocus();
  if (params_.onChange) params_.onChange(value);
}

void RelationValueEditor::createEntry(const std::string& text) {
  const std::optional<std::string> target = PropertyConfig::target(params_.property.config);
  const QString trimmed = QString::fromStdString(text).trimmed();
  // Needs a target collection, a title that is not blank and a port to create with. The flag set
  // below turns away a second request until the first has finished.
  if (creating_ || !target || trimmed.isEmpty() || !params_.ports.createEntry) return;
  creating_ = true;
  scope_.start(create(*target, trimmed.toStdString()), "collections");
}

QCoro::Task<void> RelationValueEditor::create(std::string collectionUid, std::string title) {
  try {
    const LinkedPage page =
        co_await scope_.await([&] { return params_.ports.createEntry(std::move(collectionUid), std::move(title)); });
    // The page becomes a candidate and the search is cleared before toggle(), which takes its rows
    // from the filter and the search text; the new page then shows linked in the full list.
    filter_.addCandidate(page);
    kits::clearTextField(search_->editor());
    highlighted_ = 0;
    toggle(page.uid, page.icon, page.title);
    // toggle() leaves the height alone, but here the number of pages has grown. It runs after
    // toggle() because the height depends on the hint that the rebuild updates.
    updateListHeight();
  } catch (const ScopeEnded&) {
    // The editor is going away, so the flag below is left untouched.
    throw;
  } catch (...) {
    // The store logs what failed under its label; the editor stays as it was.
  }
  creating_ = false;
}

}  // namespace vellumo
