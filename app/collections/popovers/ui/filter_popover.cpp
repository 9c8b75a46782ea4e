/*
 * Shows either the filter list or the editor for one filter, and editing_ decides which when build
 * runs. startNew and edit fill editing_, and the editor's callbacks clear it again: on cancel
 * without touching filters_, on apply through commit. commit stores the new list, redraws and then
 * reports it. Titles of related pages load in the background and reach the rows once the loop over
 * the targets is done.
 */
#include "collections/popovers/ui/filter_popover.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "collections/popovers/filter_vocabulary.h"
#include "collections/popovers/ui/filter_value_editor.h"
#include "collections/popovers/ui/filter_words.h"
#include "collections/popovers/ui/popover_header.h"
#include "collections/popovers/ui/popover_rows.h"
#include "log/diagnostic_log.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_flow_row.h"
#include "kits/tessary/ui/ty_list_row.h"

namespace vellumo {

using kits::FwIcons;

FilterPopover::FilterPopover(ViewPopoverContext context, std::vector<ViewFilter> filters,
                             std::function<void(const std::vector<ViewFilter>&)> onChanged,
                             std::optional<ViewFilter> initial, QWidget* parent)
    : ViewPopoverBody(parent),
      context_(std::move(context)),
      filters_(std::move(filters)),
      onChanged_(std::move(onChanged)),
      editing_(std::move(initial)) {
  setObjectName(QStringLiteral("filter-popover"));
  // Without entriesOf the titles stay unloaded, and the rows are drawn from the empty map.
  if (context_.entriesOf) scope_.start(loadRelationTitles(), "collections");
  redraw();
  focusFallbackSoon();
}

FilterPopover::~FilterPopover() = default;

QCoro::Task<void> FilterPopover::loadRelationTitles() {
  // Gathered apart from relationTitles_, so a redraw while a target is still loading doesn't see
  // half the titles.
  std::map<std::string, std::string> titles;
  for (const auto& property : context_.schema.properties()) {
    if (property.propertyType() != PropertyType::relation) continue;
    const auto target = property.config.find("target");
    if (target == property.config.end() || !target->is_string()) continue;
    const std::string uid = target->get<std::string>();
    try {
      auto pages = co_await scope_.await([&] { return context_.entriesOf(uid); });
      for (const auto& page : pages) titles[page.uid] = page.title;
    } catch (const ScopeEnded&) {
      // Has to come before the general handler: the end of the scope must stop the loop and isn't
      // a target that failed to load.
      throw;
    } catch (const std::exception& error) {
      // One unreadable target leaves the others' titles.
      DiagnosticLog::record("collections", error);
    }
  }
  relationTitles_ = std::move(titles);
  // A redraw now would replace the open editor and lose what was typed; the list uses the titles
  // when it is next built.
  if (!editing_) redraw();
}

// filters_ is set first, so both the rows and a callback that asks filters() see the new list.
void FilterPopover::commit(std::vector<ViewFilter> filters) {
  filters_ = std::move(filters);
  redraw();
  if (onChanged_) onChanged_(filters_);
}

QString FilterPopover::summaryText(const ViewFilter& filter) const {
  return FilterWords::summary(filter, context_, relationTitles_);
}

void FilterPopover::build(QWidget* column, QVBoxLayout& rows) {
  // Both pointers refer to widgets of the previous build; fallbackFocus relies on editor_ being
  // null while the list is shown.
  add_ = nullptr;
  editor_ = nullptr;
  if (!editing_) {
    buildList(column, rows);
    return;
  }
  // Copied so that the apply callback keeps the position this editor was opened for.
  const std::optional<std::size_t> index = editingIndex_;
  editor_ = new FilterValueEditor(
      context_, *editing_,
      [this] {
        // Later: the back button that runs this goes with the editor.
        QTimer::singleShot(0, this, [self = QPointer<FilterPopover>(this)] {
          if (!self) return;
          self->editing_.reset();
          self->editingIndex_.reset();
          self->redraw();
          if (QWidget* target = self->fallbackFocus()) target->setFocus(Qt::OtherFocusReason);
        });
      },
      [this, index](ViewFilter filter) {
        // Deferred like cancel, because commit rebuilds the column while the editor's own apply
        // call would still be running.
        QTimer::singleShot(0, this, [self = QPointer<FilterPopover>(this), index, filter = std::move(filter)] {
          if (!self) return;
          std::vector<ViewFilter> next = self->filters_;
          // With filters a and b, index 1 gives a and the new filter; no index, or one past the
          // end, appends it as the third.
          if (index && *index < next.size()) next[*index] = filter;
          else next.push_back(filter);
          // Cleared before commit, whose redraw would otherwise build the editor again instead of
          // the list.
          self->editing_.reset();
          self->editingIndex_.reset();
          self->commit(std::move(next));
          if (QWidget* target = self->fallbackFocus()) target->setFocus(Qt::OtherFocusReason);
        });
      },
      column);
  const QString suffix = index ? QString::number(*index) : QStringLiteral("new");
  editor_->setObjectName(QStringLiteral("filter-editor-") + QString::fromStdString(editing_->property) +
                         QStringLiteral("-") + suffix);
  editor_->setOnResized([this] { updateGeometry(); });
  rows.addWidget(editor_);
}

void FilterPopover::buildList(QWidget* column, QVBoxLayout& rows) {
  const AppLocalizations& app = context_.words.app;
  rows.addWidget(new PopoverHeader(app.filtersTitle(), app.filtersHint(), {}, app.backAction(), column));
  rows.addWidget(popoverGap(12, column));
  if (filters_.empty()) {
    rows.addWidget(popoverText(app.filtersNone(), kits::TyText::captionSecondary, column));
    rows.addWidget(popoverGap(8, column));
  }
  for (std::size_t i = 0; i < filters_.size(); ++i) {
    // Only between rows: three filters get two "and" labels.
    if (i > 0) {
      rows.addWidget(popoverGap(2, column));
      rows.addWidget(popoverLabel(app.filterAnd(), kits::TyText::captionSecondary, column));
      rows.addWidget(popoverGap(2, column));
    }
    const QString index = QString::number(i);
    auto* line = new QWidget(column);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* row = new kits::TyListRow(summaryText(filters_[i]), line);
    row->setObjectName(QStringLiteral("filter-popover-row-") + index);
    row->setLeading(new kits::FwIcon(FwIcons::filter, 16));
    // i is a position in filters_ as drawn; commit redraws the rows after a change, so the
    // positions are renewed with the list.
    row->setOnTap([this, i] { edit(i); });
    layout->addWidget(row, 1);
    layout->addWidget(popoverIconButton(FwIcons::close, app.filterRemove(), QStringLiteral("filter-popover-remove-") + index,
                                        [this, i] {
                                          std::vector<ViewFilter> next = filters_;
                                          next.erase(next.begin() + std::ptrdiff_t(i));
                                          commit(std::move(next));
                                        },
                                        line));
    rows.addWidget(line);
  }
  rows.addWidget(popoverGap(8, column));
  auto* buttons = new kits::TyFlowRow(8, QMargins(), column);
  buttons->setFlushStart(true);
  add_ = new kits::TyButton(app.filterAdd(), kits::TyButtonKind::secondary, buttons);
  add_->setObjectName(QStringLiteral("filter-popover-add"));
  add_->setIcon(FwIcons::plus);
  add_->setOnPressed([this] { showMenuBelow(add_, addMenu()); });
  buttons->add(add_);
  if (!filters_.empty()) {
    auto* clear = new kits::TyButton(app.clearFiltersButton(), kits::TyButtonKind::text, buttons);
    clear->setObjectName(QStringLiteral("filter-popover-clear"));
    clear->setOnPressed([this] { commit({}); });
    buttons->add(clear);
  }
  rows.addWidget(buttons);
}

// Follows the last build: the editor's first field while it is open, otherwise the add button.
// Callers therefore redraw before they ask.
QWidget* FilterPopover::fallbackFocus() const {
  if (editor_) return editor_->firstFocus();
  return add_;
}

std::vector<kits::TyMenuEntry> FilterPopover::addMenu() {
  std::vector<kits::TyMenuEntry> items;
  items.push_back(kits::TyMenuItem{.label = context_.titleLabel,
                                   .onSelected = [this] { startNew("title"); },
                                   .icon = FwIcons::fileText});
  for (const auto& property : context_.schema.properties()) {
    // A type without operators, such as an unsupported one, couldn't start a filter.
    if (FilterVocabulary::forPropertyType(property.propertyType()).empty()) continue;
    items.push_back(kits::TyMenuItem{.label = context_.displayName(property),
                                     .onSelected = [this, uid = property.uid] { startNew(uid); },
                                     .icon = context_.iconOf(property)});
  }
  return items;
}

void FilterPopover::startNew(const std::string& propertyUid) {
  const PropertyDef* property = propertyUid == "title" ? nullptr : context_.schema.propertyByUid(propertyUid);
  // A uid the schema doesn't know is treated like the title, with the text operators. A number
  // property starts with equals, a checkbox with checked, both without a value yet.
  const auto ops =
      FilterVocabulary::forPropertyType(property ? std::optional<PropertyType>(property->propertyType()) : std::nullopt);
  if (ops.empty()) return;
  editing_ = ViewFilter{propertyUid, ops.front(), std::nullopt};
  // No position means that apply adds a filter rather than replacing one.
  editingIndex_.reset();
  redraw();
  if (QWidget* target = fallbackFocus()) target->setFocus(Qt::OtherFocusReason);
}

void FilterPopover::edit(std::size_t index) {
  if (index >= filters_.size()) return;
  // A copy, so filters_ keeps the old filter if the editor is cancelled.
  editing_ = filters_[index];
  editingIndex_ = index;
  redraw();
  if (QWidget* target = fallbackFocus()) target->setFocus(Qt::OtherFocusReason);
}

}  // namespace vellumo
