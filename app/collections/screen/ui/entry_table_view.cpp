/*
 * Turns a collection's state into rows and cells for the kit's data table and turns input on those
 * cells into calls of the given actions and callbacks. setState stores the state, and rebuild
 * derives the properties and rows from it and hands the table a fresh set of parameter functions.
 * Those functions come back here with row and column numbers to paint, label, edit and activate
 * cells, so rows_ and properties_ must match the parameters the table holds. Painting, labels and
 * cursors share one cache of cell looks, emptied on each rebuild. An edit changes nothing here: it
 * shows once a later setState brings it back.
 */
#include "collections/screen/ui/entry_table_view.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "collections/screen/cell_input.h"
#include "collections/screen/number_input.h"
#include "collections/screen/ui/entry_cell_view.h"
#include "collections/screen/ui/property_type_icon.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/tessary/table/ui/ty_data_cell_text_editor.h"
#include "kits/tessary/table/ui/ty_data_table.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"

namespace vellumo {

using kits::FwIcons;
using kits::TyCellActivation;
using kits::TyMenuEntry;
using kits::TyMenuItem;

namespace {



// Returns a copy, so an editor's submit function can keep the value after the entry itself is
// gone. An entry with no value stored for the property gives nullopt, which callers treat as empty
// or unticked.
std::optional<PropertyValue> valueOf(const ViewEntry& entry, const std::string& propertyUid) {
  const auto found = entry.values.find(propertyUid);
  if (found == entry.values.end()) return std::nullopt;
  return found->second;
}

}  // namespace

EntryTableView::EntryTableView(EntryViewRules rules, EntryTableTexts texts, EntryTableCallbacks callbacks,
                               QWidget* parent)
    : QWidget(parent), rules_(std::move(rules)), texts_(std::move(texts)), callbacks_(std::move(callbacks)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  table_ = new kits::TyDataTable(this);
  column->addWidget(table_, 1);

  // The footer goes into the table through setFooter below, not into this widget's own column,
  // which holds just the table.
  footer_ = new QWidget;
  auto* row = new QHBoxLayout(footer_);
  row->setContentsMargins(8, 2, 8, 2);
  newEntry_ = new kits::TyButton(texts_.newEntry, kits::TyButtonKind::text, footer_);
  newEntry_->setIcon(FwIcons::plus);
  newEntry_->setObjectName(QStringLiteral("entry-table-new-entry"));
  // Looks up actions_ when pressed, not when built, so the button follows whatever actions the
  // latest setState brought without being connected again.
  newEntry_->setOnPressed([this] {
    if (actions_.newEntry) actions_.newEntry();
  });
  row->addWidget(newEntry_);
  row->addStretch(1);
  count_ = new QLabel(footer_);
  count_->setObjectName(QStringLiteral("entry-table-count"));
  row->addWidget(count_);
  row->addSpacing(8);
  table_->setFooter(footer_);
}

// Ends the scope while the members still exist. The step that examinePendingTitle puts off checks
// its token before it touches rows_ or controller_.
EntryTableView::~EntryTableView() { scope_.end(); }

// Keeps a pointer to the state but copies the view, so the caller must keep the state alive until
// the next call. The rows are rebuilt before the pending title is examined, because that search
// runs over rows_.
void EntryTableView::setState(const CollectionViewState& state, const CollectionView& view, const QString& titleLabel,
                              EntryActions actions) {
  state_ = &state;
  view_ = view;
  titleLabel_ = titleLabel;
  actions_ = std::move(actions);
  rebuild();
  examinePendingTitle();
}

// Holds one entry at a time: a second call replaces an entry still waiting. It looks at the
// present rows first, and if the entry is not among them, each later setState looks again.
void EntryTableView::editTitleWhenShown(std::string entryUid) {
  pendingTitle_ = std::move(entryUid);
  examinePendingTitle();
}

QString EntryTableView::displayName(const PropertyDef& property) const {
  return isBlankText(property.name) ? texts_.typeName(property.propertyType()) : QString::fromStdString(property.name);
}

// Table columns are one ahead of properties_, since column 0 is the title: column 3 is
// properties_[2]. A column out of range also gives "title", so the result alone does not prove
// that the column exists.
std::string EntryTableView::columnUid(int column) const {
  if (column <= 0 || column > int(properties_.size())) return "title";
  return properties_[std::size_t(column - 1)].uid;
}

// Null is how the other methods recognise the title column, and it is also the answer for a column
// out of range. The pointer leads into properties_ and is good until the next rebuild replaces
// that vector.
const PropertyDef* EntryTableView::propertyAt(int column) const {
  if (column <= 0 || column > int(properties_.size())) return nullptr;
  return &properties_[std::size_t(column - 1)];
}

// Needs state_ to be set, which setState does just before calling it. Everything derived from the
// state is replaced together, so no row, property or look of the previous state stays in use.
void EntryTableView::rebuild() {
  const auto& result = *state_->result;
  properties_ = rules_.visibleProperties(view_.config, state_->schema.properties());
  rows_ = rules_.rows(result.entries, result.groups, state_->collapsedGroups);
  // Looks are keyed by row and column number, and after a rebuild the same numbers can stand for
  // another entry or property.
  looks_.clear();

  kits::TyDataTableParams p;
  // Gives a header the arrow of the first sort that names its column, or an empty function if none
  // does. The returned function captures just the icon, so it does not depend on view_ when the
  // table calls it later.
  const auto sortMark = [this](const std::string& uid) -> std::function<QWidget*(QWidget*)> {
    for (const auto& sort : view_.config.sorts) {
      if (sort.property != uid) continue;
      const FwIcons icon = sort.descending ? FwIcons::arrowDown : FwIcons::arrowUp;
      return [icon](QWidget* parent) -> QWidget* { return new kits::FwIcon(icon, 16, parent); };
    }
    return {};
  };
  kits::TyDataColumn title;
  title.id = QStringLiteral("title");
  title.label = titleLabel_;
  title.icon = FwIcons::fileText;
  title.width = columnWidth(view_.config, "title", std::nullopt);
  title.trailing = sortMark("title");
  title.semanticLabel = texts_.columnLabel(titleLabel_);
  p.columns.push_back(std::move(title));
  for (const auto& property : properties_) {
    kits::TyDataColumn c;
    c.id = QString::fromStdString(property.uid);
    c.label = displayName(property);
    c.icon = propertyTypeIcon(property.propertyType());
    c.width = columnWidth(view_.config, property.uid, property.propertyType());
    c.trailing = sortMark(property.uid);
    c.semanticLabel = texts_.columnLabel(c.label);
    p.columns.push_back(std::move(c));
  }
  p.rowCount = int(rows_.size());
  p.controller = &controller_;
  p.frozenColumnCount = 1;
  const bool wrap = view_.config.wrapCells;
  // Takes the wrap setting by value but reads rows_ at each call. Group headers stay 32 high
  // whether or not cells wrap; entry rows are 64 with wrapping and 36 without. A row out of range
  // gets the plain height instead of reading past the vector.
  p.rowHeight = [this, wrap](int row) {
    if (row < 0 || row >= int(rows_.size())) return kRowHeight;
    if (rows_[std::size_t(row)].isHeader()) return kGroupRowHeight;
    return wrap ? kWrappedRowHeight : kRowHeight;
  };
  p.headerHeight = kHeaderHeight;
  p.isRowFocusable = [this](int row) { return row >= 0 && row < int(rows_.size()) && !rows_[std::size_t(row)].isHeader(); };
  p.cellPainter = [this](QPainter& painter, const kits::TyCellPaint& cell) { paintCell(painter, cell); };
  p.cellEditor = [this](const kits::TyCellBuild& b) { return editorFor(b); };
  p.cellSemanticLabel = [this](kits::TyCellPosition at) { return lookAt(at).accessibleName; };
  // A row is announced by the look of its first column: the entry's title, or the group's label
  // with its count.
  p.rowSemanticLabel = [this](int row) { return lookAt({row, 0}).accessibleName; };
  p.cellCursor = [this](kits::TyCellPosition at) { return lookAt(at).link ? Qt::PointingHandCursor : Qt::ArrowCursor; };
  // Passes the new width on by column uid. The column's configured width comes from view_.config
  // again at the next rebuild, so a width that is not stored there does not last.
  p.onColumnResized = [this](int column, double width) {
    if (callbacks_.setColumnWidth) callbacks_.setColumnWidth(columnUid(column), width);
  };
  p.columnMenuItems = [this](int column) { return columnMenu(column); };
  p.onActivate = [this](kits::TyCellPosition pos, TyCellActivation kind, QRectF cell) {
    activate(pos.row, pos.column, int(kind), cell);
  };
  p.rowMenuItems = [this](int row) { return rowMenu(row); };
  p.horizontalController = &horizontal_;
  p.semanticLabel = QString::fromStdString(view_.name);
  // Reads both counts from p here, before the next line moves p away.
  controller_.clampTo(p.rowCount, int(p.columns.size()));
  table_->setParams(std::move(p));

  newEntry_->setVisible(bool(actions_.newEntry));
  // Counts the result's entries, not rows_, which holds group headers as well.
  count_->setText(texts_.entryCount(int(result.entries.size())));
  QFont digits = kits::TyText::captionSecondary(count_).font();
  digits.setStyleHint(QFont::Monospace, QFont::PreferMatch);
  count_->setFont(digits);
  QPalette palette = count_->palette();
  palette.setColor(QPalette::WindowText, kits::TyText::captionSecondary(count_).color.toQColor());
  count_->setPalette(palette);
}

// Finds or makes the look of one cell. The reference stays good while further looks are added, but
// a call that finds the cache over its limit clears it, so use the reference at once and do not
// keep it across other lookups.
EntryTableView::CachedLook& EntryTableView::cachedAt(const kits::TyCellPosition& p) const {
  // Packs the position into one number, with the column in the low 20 bits: row 3, column 2 gives
  // 3 * 1048576 + 2 = 3145730. Keys stay distinct as long as the column is from 0 to 1048575.
  const qint64 key = (qint64(p.row) << 20) | qint64(p.column);
  if (const auto found = looks_.find(key); found != looks_.end()) return found->second;
  // Looks of cells scrolled far away are made again when they come back.
  if (looks_.size() > kLookCacheSize) looks_.clear();
  // The elision starts empty beside the new look; paintCell hands it to the painting function, so
  // it lives and is dropped together with the look it belongs to.
  return looks_.emplace(key, CachedLook{makeLook(p), {}}).first->second;
}

const EntryCellLook& EntryTableView::lookAt(const kits::TyCellPosition& p) const { return cachedAt(p).look; }

// Works out a cell's content in three cases: group header, title, property value. A row out of
// range gives a default look, so callers need no check of their own.
EntryCellLook EntryTableView::makeLook(const kits::TyCellPosition& p) const {
  EntryCellLook look;
  if (p.row < 0 || p.row >= int(rows_.size())) return look;
  const ShownRow& row = rows_[std::size_t(p.row)];
  if (row.isHeader()) {
    look.header = true;
    // Just the first cell of a header row carries the label, chevron and count. The others are
    // marked as header and otherwise left blank.
    if (p.column == 0) {
      const QString label = groupLabel(state_->schema, view_.config, row.group->key, texts_.words, texts_.emptyValue);
      look.text = label;
      look.chevronCollapsed = row.collapsed;
      look.count = int(row.group->entries.size());
      look.accessibleName = texts_.groupLabel(label, int(row.group->entries.size()));
    }
    return look;
  }
  const ViewEntry& entry = *row.entry;
  const PropertyDef* property = propertyAt(p.column);
  look.maxLines = view_.config.wrapCells ? 3 : 1;
  if (!property) {
    // An entry's page may not be in the result yet. The title still shows then, with the file icon
    // and no page icon.
    const auto pages = state_->result->pages.find(entry.uid);
    const Page* page = pages == state_->result->pages.end() ? nullptr : &pages->second;
    look.text = entryDisplayTitle(entry, texts_.untitled);
    look.secondary = isBlankText(entry.title);
    look.icon = FwIcons::fileText;
    if (page && page->icon) look.pageIcon = QString::fromStdString(*page->icon);
    look.accessibleName = look.text;
    return look;
  }
  const auto type = property->propertyType().value();
  const auto value = valueOf(entry, property->uid);
  const std::string text = rules_.valueText(*property, value, state_->schema, entry, texts_.locale, texts_.words);
  if (type == PropertyType::checkbox) {
    // With no stored value, or one that is not a CheckboxValue, box is null and the cell shows as
    // unticked.
    const auto* box = value ? value->as<CheckboxValue>() : nullptr;
    look.checkbox = box && box->checked;
  }
  look.text = QString::fromStdString(text);
  if (type == PropertyType::number) look.alignment = Qt::AlignRight | Qt::AlignVCenter;
  if (type == PropertyType::url) {
    const auto* url = value ? value->as<UrlValue>() : nullptr;
    // Uses the same check as the click in activate, so text that openableLink refuses is not shown
    // as a link.
    look.link = url && openableLink(url->url).has_value();
  }
  // Joins name and value, as in "Price: 12", and puts the word for an empty value where there is
  // no text, so the cell is not announced by its name alone.
  look.accessibleName =
      displayName(*property) + QStringLiteral(": ") + (text.empty() ? texts_.emptyValue : QString::fromStdString(text));
  return look;
}

// Passes the cached elision by reference, so what painting stores there is still present at the
// next paint of the same cell.
void EntryTableView::paintCell(QPainter& painter, const kits::TyCellPaint& cell) const {
  CachedLook& cached = cachedAt(cell.position);
  paintEntryCell(painter, cell.rect, cached.look, cell.widget, *cell.theme, cell.widget->font(), cached.elision);
}

// Builds the editor for a cell, or returns null where typing is not possible: read-only, a header
// or missing row, a type not edited in place, or values not loaded yet. The title is handled
// before the loading check, so an entry can be renamed while its values are still on their way.
QWidget* EntryTableView::editorFor(const kits::TyCellBuild& b) {
  if (actions_.readOnly || b.position.row < 0 || b.position.row >= int(rows_.size())) return nullptr;
  const ShownRow& row = rows_[std::size_t(b.position.row)];
  if (row.isHeader()) return nullptr;
  const ViewEntry& entry = *row.entry;
  const QString uid = QString::fromStdString(entry.uid);
  const PropertyDef* property = propertyAt(b.position.column);
  if (!property) {
    kits::TyDataCellTextEditor::Params params;
    params.initialText = QString::fromStdString(entry.title);
    params.hint = texts_.untitled;
    params.semanticLabel = titleLabel_;
    // Copies, because entry refers to the current state's data and a setState may replace that
    // while the editor is open.
    const std::string entryUid = entry.uid, current = entry.title;
    params.onSubmit = [this, entryUid, current](const QString& text, kits::TyCellExit) {
      const std::string typed = text.trimmed().toStdString();
      // Both sides are trimmed before comparing: a stored "Plan " submitted as "Plan" causes no
      // rename. Clearing the text of a titled entry does call renameEntry, with an empty title.
      // The submit is accepted either way.
      if (typed != QString::fromStdString(current).trimmed().toStdString() && callbacks_.renameEntry) {
        callbacks_.renameEntry(entryUid, typed);
      }
      return true;
    };
    auto* editor = new kits::TyDataCellTextEditor(std::move(params), b.parent);
    editor->setObjectName(QStringLiteral("entry-table-name-") + uid);
    return editor;
  }
  if (!isEditedInPlace(property->propertyType()) || !valuesLoaded(entry)) return nullptr;
  const auto type = property->propertyType();
  kits::TyDataCellTextEditor::Params params;
  params.initialText = QString::fromStdString(cellEditText(type, valueOf(entry, property->uid), texts_.locale));
  params.textAlign = type == PropertyType::number ? Qt::AlignRight : Qt::AlignLeft;
  if (type == PropertyType::number) params.keyboardType = Qt::ImhFormattedNumbersOnly;
  if (type == PropertyType::url) params.keyboardType = Qt::ImhUrlCharactersOnly;
  params.semanticLabel = displayName(*property);
  // The property and the value are captured as copies for the same reason as the title above. The
  // value is the one present when the editor was made, and commitCell compares against it.
  params.onSubmit = [this, entryUid = entry.uid, def = *property, current = valueOf(entry, property->uid)](
                        const QString& text, kits::TyCellExit) { return commitCell(entryUid, def, current, text); };
  auto* editor = new kits::TyDataCellTextEditor(std::move(params), b.parent);
  editor->setObjectName(QStringLiteral("entry-table-cell-") + uid + QLatin1Char('-') +
                        QString::fromStdString(property->uid));
  return editor;
}

// Returns false, writing nothing, when parseCellInput does not accept the text. Input equal to the
// value the editor started from is accepted without a callback, so leaving a cell unchanged causes
// no write.
bool EntryTableView::commitCell(const std::string& entryUid, const PropertyDef& property,
                                const std::optional<PropertyValue>& current, const QString& text) {
  const CellInput input = parseCellInput(property.propertyType(), text.toStdString());
  if (!input.accepted) return false;
  if (input.value != current && callbacks_.setValue) callbacks_.setValue(entryUid, property.uid, input.value);
  return true;
}

// Decides what a click or key on a cell does. The order of the checks matters: headers and titles
// are settled first, so toggling, opening and renaming do not wait for an entry's values, and
// loading is checked before any value is read or changed.
void EntryTableView::activate(int rowIndex, int column, int kindValue, QRectF cell) {
  if (rowIndex < 0 || rowIndex >= int(rows_.size())) return;
  const auto kind = TyCellActivation(kindValue);
  const ShownRow& row = rows_[std::size_t(rowIndex)];
  if (row.isHeader()) {
    // A double click is left out so that it adds no toggle of its own; every other kind of
    // activation toggles the group.
    if (kind != TyCellActivation::doubleClick && actions_.toggleGroup) actions_.toggleGroup(row.group->key);
    return;
  }
  const ViewEntry& entry = *row.entry;
  const PropertyDef* property = propertyAt(column);
  if (!property) {
    if (kind == TyCellActivation::click || kind == TyCellActivation::enter) {
      // With the modifier held but no new-tab action given, nothing happens; it does not fall back
      // to opening in place.
      if (isMetaOrControlPressed()) {
        if (actions_.openInNewTab) actions_.openInNewTab(entry.uid);
      } else if (actions_.open) {
        actions_.open(entry.uid);
      }
    } else if (kind == TyCellActivation::f2 && !actions_.readOnly) {
      controller_.beginEdit({rowIndex, 0});
    }
    return;
  }
  // A row whose values are still loading is not edited: what it shows
  // is not yet what is stored.
  if (!valuesLoaded(entry)) return;
  if (actions_.readOnly || !isUserEditable(*property)) {
    // A checked address still opens in a read-only collection.
    if (kind == TyCellActivation::click && property->propertyType() == PropertyType::url) {
      const auto value = valueOf(entry, property->uid);
      const auto* url = value ? value->as<UrlValue>() : nullptr;
      // The callback receives what openableLink returned, not the stored text, and is not called
      // when that is nothing.
      const auto link = url ? openableLink(url->url) : std::nullopt;
      if (link && callbacks_.openLink) callbacks_.openLink(*link);
    }
    return;
  }
  const auto type = property->propertyType().value();
  switch (type) {
    case PropertyType::checkbox:
      // Sends the opposite of the stored value. A missing value counts as unticked, so the first
      // activation sends true. The cell keeps its old look until the next setState.
      if (kind == TyCellActivation::click || kind == TyCellActivation::space || kind == TyCellActivation::enter) {
        const auto value = valueOf(entry, property->uid);
        const auto* box = value ? value->as<CheckboxValue>() : nullptr;
        const bool checked = box && box->checked;
        if (callbacks_.setValue) callbacks_.setValue(entry.uid, property->uid, PropertyValue(CheckboxValue{!checked}));
      }
      return;
    case PropertyType::text:
    case PropertyType::number:
    case PropertyType::url:
      // An address has two uses: a single click opens it, while a double click, Enter or F2 edits
      // it. For text and numbers a single click does nothing here.
      if (kind == TyCellActivation::doubleClick || kind == TyCellActivation::enter || kind == TyCellActivation::f2) {
        controller_.beginEdit({rowIndex, column});
      } else if (kind == TyCellActivation::click && type == PropertyType::url) {
        const auto value = valueOf(entry, property->uid);
        const auto* url = value ? value->as<UrlValue>() : nullptr;
        const auto link = url ? openableLink(url->url) : std::nullopt;
        if (link && callbacks_.openLink) callbacks_.openLink(*link);
      }
      return;
    // The remaining editable types go to an editor outside the table, which gets the cell's
    // rectangle. A double click is left out so that it does not ask for the editor by itself.
    default:
      if (kind != TyCellActivation::doubleClick && callbacks_.editValue) callbacks_.editValue(entry.uid, *property, cell);
      return;
  }
}

// Builds the menu afresh at each request. In a read-only collection the entries stay listed but
// disabled. The functions hold a copy of the column's uid, so sorting and hiding still name the
// same column if the state changes while the menu is open.
std::vector<TyMenuEntry> EntryTableView::columnMenu(int column) {
  const bool enabled = !actions_.readOnly;
  const std::string uid = columnUid(column);
  const PropertyDef* property = propertyAt(column);
  std::vector<TyMenuEntry> items;
  items.push_back(TyMenuItem{.label = texts_.sortAscending,
                             .onSelected = [this, uid] { if (callbacks_.sortByColumn) callbacks_.sortByColumn(uid, false); },
                             .icon = FwIcons::sortAlphabeticallyAscending,
                             .enabled = enabled});
  items.push_back(TyMenuItem{.label = texts_.sortDescending,
                             .onSelected = [this, uid] { if (callbacks_.sortByColumn) callbacks_.sortByColumn(uid, true); },
                             .icon = FwIcons::sortAlphabeticallyDescending,
                             .enabled = enabled});
  // Every type but an unknown one has filter conditions; the title's are
  // those of text.
  const bool filterable = !property || property->propertyType() != PropertyType::unsupported;
  if (filterable && callbacks_.filterByColumn) {
    // Calls filterByColumn without a check because the entry is added just when that callback is
    // set, and callbacks_ does not change after construction. The header's rectangle is measured
    // on selection, so it reflects the scroll position of that moment.
    items.push_back(TyMenuItem{.label = texts_.filter,
                               .onSelected = [this, uid, column] { callbacks_.filterByColumn(uid, headerRect(column)); },
                               .icon = FwIcons::filter,
                               .enabled = enabled});
  }
  // The title column has no property, so it gets neither of the entries below and cannot be hidden
  // from its menu.
  if (property) {
    items.push_back(kits::TyMenuDivider{});
    items.push_back(TyMenuItem{.label = texts_.hide,
                               .onSelected = [this, uid] { if (callbacks_.hideColumn) callbacks_.hideColumn(uid); },
                               .icon = FwIcons::eyeCross,
                               .enabled = enabled});
    if (callbacks_.editProperty) {
      items.push_back(TyMenuItem{.label = texts_.editProperty,
                                 .onSelected = [this, uid] { callbacks_.editProperty(uid); },
                                 .icon = FwIcons::editPen,
                                 .enabled = enabled});
    }
  }
  return items;
}

// Empty for a header, a row out of range, an entry whose page is not in the result, or when no
// menu action was given. The action needs the page itself, so the entry's uid is not enough.
std::vector<TyMenuEntry> EntryTableView::rowMenu(int rowIndex) {
  if (rowIndex < 0 || rowIndex >= int(rows_.size()) || rows_[std::size_t(rowIndex)].isHeader()) return {};
  const auto found = state_->result->pages.find(rows_[std::size_t(rowIndex)].entry->uid);
  if (found == state_->result->pages.end() || !actions_.menuItems) return {};
  return actions_.menuItems(found->second, {});
}

// Either the whole result is complete, or this entry's page has already arrived. Until one of
// these holds, a missing value may simply not have been loaded, so editing must wait.
bool EntryTableView::valuesLoaded(const ViewEntry& entry) const {
  return state_->result->complete || state_->result->pages.contains(entry.uid);
}

// Adds up the widths of the columns to the left, then takes off the scroll offset. With the table
// at x 100, widths 240, 160 and 120 and an offset of 50, column 2 starts at 100 + 240 + 160 - 50 =
// 450 and is 120 wide. The rectangle is empty while the table is hidden or has no width.
QRectF EntryTableView::headerRect(int column) const {
  if (!table_->isVisible() || table_->width() == 0) return {};
  const QPointF origin = table_->mapToGlobal(QPointF(0, 0));
  double left = origin.x();
  const auto& columns = table_->params().columns;
  for (int i = 0; i < column && i < int(columns.size()); ++i) left += columns[std::size_t(i)].width;
  // Column 0 is frozen and does not move with scrolling, so the offset applies from column 1 on.
  // It is read just when the scroll controller has a position.
  if (column > 0 && horizontal_.hasPosition()) left -= horizontal_.offset();
  const double width = column < int(columns.size()) ? columns[std::size_t(column)].width : 0;
  return QRectF(left, origin.y(), width, kHeaderHeight);
}

// Leaves the entry pending when no row shows it, so a later setState can try again. Once found, it
// is cleared before the edit is scheduled, so further states do not open the cell a second time.
void EntryTableView::examinePendingTitle() {
  if (!pendingTitle_ || !state_) return;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].isHeader() || rows_[i].entry->uid != *pendingTitle_) continue;
    pendingTitle_.reset();
    const int row = int(i);
    // Waits for the event loop, so the edit starts after the current setState has returned.
    // Another state may arrive in between, hence the new check of the row against rows_; the token
    // covers the view's destruction.
    QTimer::singleShot(0, this, [this, row, alive = scope_.token()] {
      if (!alive.alive() || row >= int(rows_.size())) return;
      controller_.reveal({row, 0});
      controller_.beginEdit({row, 0});
    });
    return;
  }
}

}  // namespace vellumo
