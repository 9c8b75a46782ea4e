/*
 * Lets the user choose among a property's options, or add a new one, from a searchable list driven
 * by mouse or keys. The filter turns the search text into rows_, rebuildRows() turns those into
 * widgets, and highlighted_ indexes both. Clicks and Enter meet in selectOption() or
 * createOption(); a newly added option then goes through selectOption() too. Code that changes
 * rows_, highlighted_ or selected_ wholesale has to do so before rebuildRows(), which reads all
 * three.
 */
#include "collections/editors/ui/option_value_editor.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <set>

#include "collections/editors/ui/editor_search_top.h"
#include "collections/editors/ui/editor_scroll_area.h"
#include "collections/editors/ui/styled_text.h"
#include "collections/editors/ui/value_editor_row.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_text_field.h"

namespace vellumo {
namespace {

constexpr int kListMaxHeight = 320;
// Has to agree with the margins rebuildRows() gives a heading label: 8 and 2 leave 20 for the
// text. The list height is calculated from this number, not measured.
constexpr int kHeadingHeight = 30;  // 8 above, a line of strong text, 2 below

bool contains(const std::vector<std::string>& list, const std::string& uid) {
  return std::find(list.begin(), list.end(), uid) != list.end();
}

}  // namespace

// filter_ and selected_ are initialised from params_, since the argument has been moved from by
// then. params_ must therefore stay declared ahead of them.
OptionValueEditor::OptionValueEditor(OptionEditorParams params, QWidget* parent)
    : QWidget(parent),
      params_(std::move(params)),
      filter_(params_.options, params_.property.propertyType() == PropertyType::status),
      selected_(selectedOptions(params_.value)) {
  const bool multi = params_.property.propertyType() == PropertyType::multiSelect;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 12, 0, 12);
  column->setSpacing(0);
  EditorKeyActions keys;
  keys.onEnter = [this] { activateHighlighted(); };
  keys.onUp = [this] { moveHighlight(-1); };
  keys.onDown = [this] { moveHighlight(1); };
  search_ = addEditorSearchTop(column, this, params_.title, multi ? params_.texts.multiSelectHint : params_.texts.selectHint,
                               params_.texts.optionSearch, std::move(keys))
                .search;
  list_ = new QWidget;
  listColumn_ = new QVBoxLayout(list_);
  listColumn_->setContentsMargins(0, 0, 0, 0);
  listColumn_->setSpacing(0);
  scroll_ = editorScrollArea(list_, this);
  column->addWidget(scroll_);
  buttons_ = new QWidget(this);
  auto* buttonRow = new QHBoxLayout(buttons_);
  buttonRow->setContentsMargins(12, 8, 12, 0);
  buttonRow->setSpacing(4);
  buttonRow->addStretch(1);
  clear_ = new kits::TyButton(params_.texts.clear, kits::TyButtonKind::text, buttons_);
  clear_->setObjectName(QStringLiteral("value-editor-clear"));
  clear_->setOnPressed([this] { clearValue(); });
  buttonRow->addWidget(clear_);
  if (multi) {
    done_ = new kits::TyButton(params_.texts.done, kits::TyButtonKind::primary, buttons_);
    done_->setObjectName(QStringLiteral("value-editor-done"));
    done_->setOnPressed([close = params_.close] {
      if (close) close();
    });
    buttonRow->addWidget(done_);
  }
  column->addWidget(buttons_);

  search_->setOnChanged([this](const QString&) { searchChanged(); });

  rows_ = filter_.rows({});
  // A single choice opens with its current option highlighted, so the arrow keys start from there.
  // A multi-select, or a value whose option is not among the rows, starts at the first row.
  if (!multi && !selected_.empty()) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].option && contains(selected_, filter_.options()[*rows_[i].option].uid)) {
        highlighted_ = int(i);
        break;
      }
    }
  }
  // The list is as high as all options need (at most its limit), so the
  // popover keeps its size while the search narrows the rows.
  const int all = int(filter_.options().size()) + 1;
  int headings = 0;  // a status option's group heading stands over its first row
  if (params_.property.propertyType() == PropertyType::status) {
    std::set<int> groups;
    for (const auto& option : filter_.options()) groups.insert(OptionFilter::groupOf(option).index());
    headings = int(groups.size());
  }
  // The extra row in `all` leaves room for the create row. Five status options in two groups take
  // 6 rows, 2 * 30 for headings and 8 spare, cut to 320 if that is more; beyond that the list
  // scrolls.
  scroll_->setFixedHeight(std::min(kListMaxHeight, std::max(1, all) * ValueEditorRow::kMinHeight +
                                                       headings * kHeadingHeight + 8));
  rebuildRows();
  updateButtons();
  search_->editor()->setFocus();
}

// Ends a running create() while the members and child widgets it uses still exist; they are
// destroyed after this body.
OptionValueEditor::~OptionValueEditor() { scope_.end(); }

void OptionValueEditor::searchChanged() {
  // Reset before the rebuild, which reads it: the old index could lie beyond the narrowed rows.
  highlighted_ = 0;
  rows_ = filter_.rows(search_->text());
  rebuildRows();
}

// Replaces all row widgets. rowViews_[i] shows rows_[i]; headings and the hint go into the layout
// only, since adding them to rowViews_ would shift the highlight onto the wrong row.
void OptionValueEditor::rebuildRows() {
  clearEditorRows(listColumn_);
  rowViews_.clear();
  const bool multi = params_.property.propertyType() == PropertyType::multiSelect;
  const bool status = params_.property.propertyType() == PropertyType::status;
  std::optional<StatusGroup> lastGroup;
  const auto heading = [this](const QString& text) {
    auto* label = new QLabel(text, list_);
    label->setContentsMargins(12, 8, 12, 2);
    kits::setAccessibleRole(label, QAccessible::Heading);
    applyTextStyle(label, kits::TyText::bodyStrongSecondary);
    listColumn_->addWidget(label);
  };
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const OptionRow& row = rows_[i];
    ValueEditorRowLook look;
    look.highlighted = int(i) == highlighted_;
    QString key;
    std::function<void()> pressed;
    if (row.option) {
      const PropertyOption& option = filter_.options()[*row.option];
      if (status) {
        const StatusGroup group = OptionFilter::groupOf(option);
        if (!lastGroup || *lastGroup != group) {
          heading(group == StatusGroup::todo    ? params_.texts.groupTodo
                  : group == StatusGroup::doing ? params_.texts.groupDoing
                                                : params_.texts.groupDone);
          lastGroup = group;
        }
      }
      look.text = option.name.empty() ? params_.texts.untitled : QString::fromStdString(option.name);
      look.chip = ValueEditorChip{option.color};
      const bool chosen = contains(selected_, option.uid);
      if (multi) {
        look.check = chosen;
      } else {
        look.selectedMark = chosen;
      }
      key = QStringLiteral("value-editor-option-") + QString::fromStdString(option.uid);
      pressed = [this, uid = option.uid] { selectOption(uid); };
    } else {
      look.text = params_.texts.createNamed(QString::fromStdString(row.createText));
      look.icon = kits::FwIcons::plus;
      key = QStringLiteral("value-editor-create");
      pressed = [this, text = row.createText] { createOption(text); };
    }
    auto* view = new ValueEditorRow(std::move(look), list_);
    view->setObjectName(key);
    view->setOnPressed(std::move(pressed));
    // A click leaves the focus in the search field, so typing and the arrow keys go on working.
    view->setFocusPolicy(Qt::NoFocus);
    const int index = int(i);
    // Hover and arrow keys share one highlight, so the old row is cleared first. The captured
    // index stays right because each rebuild makes new views.
    view->setOnHover([this, index] {
      if (highlighted_ == index) return;
      if (highlighted_ >= 0 && highlighted_ < int(rowViews_.size())) rowViews_[std::size_t(highlighted_)]->setHighlighted(false);
      highlighted_ = index;
      rowViews_[std::size_t(index)]->setHighlighted(true);
    });
    listColumn_->addWidget(view);
    rowViews_.push_back(view);
  }
  if (filter_.options().empty() && search_->text().trimmed().isEmpty()) {
    auto* hint = new QLabel(params_.texts.noOptions, list_);
    hint->setObjectName(QStringLiteral("value-editor-hint"));
    hint->setContentsMargins(12, 8, 12, 8);
    hint->setWordWrap(true);
    applyTextStyle(hint, kits::TyText::captionSecondary);
    listColumn_->addWidget(hint);
  }
  // The list keeps its full height while the search narrows it; the stretch takes up the spare
  // room so the rows stay at the top.
  listColumn_->addStretch(1);
}

void OptionValueEditor::updateButtons() {
  const bool multi = params_.property.propertyType() == PropertyType::multiSelect;
  clear_->setVisible(!selected_.empty());
  // With nothing selected, a single choice has no button to show, so the whole strip goes; a
  // multi-select keeps it for Done.
  buttons_->setVisible(multi || !selected_.empty());
}

void OptionValueEditor::moveHighlight(int delta) {
  if (rows_.empty()) return;
  // The highlight stops at the ends and does not wrap: with 3 rows, Down on index 2 clamps 3 back
  // to 2 and nothing happens.
  const int next = std::clamp(highlighted_ + delta, 0, int(rows_.size()) - 1);
  if (next == highlighted_) return;
  if (highlighted_ >= 0 && highlighted_ < int(rowViews_.size())) rowViews_[std::size_t(highlighted_)]->setHighlighted(false);
  highlighted_ = next;
  ValueEditorRow* row = rowViews_[std::size_t(next)];
  row->setHighlighted(true);
  showEditorRowSoon(scroll_, row);
}

void OptionValueEditor::activateHighlighted() {
  if (rows_.empty()) return;
  const OptionRow row = rows_[std::size_t(std::clamp(highlighted_, 0, int(rows_.size()) - 1))];
  if (row.option) {
    selectOption(filter_.options()[*row.option].uid);
  } else {
    createOption(row.createText);
  }
}

// pickOption() decides the new selection, the value to report and whether the popover closes. Rows
// and buttons are redrawn only when it stays open.
void OptionValueEditor::selectOption(const std::string& optionUid) {
  const OptionPick pick = pickOption(params_.property.propertyType(), selected_, optionUid, filter_.options());
  selected_ = pick.selected;
  if (pick.close && params_.close) params_.close();
  if (pick.report && params_.onChange) params_.onChange(pick.value);
  if (!pick.close) {
    rebuildRows();
    updateButtons();
  }
}

void OptionValueEditor::createOption(const std::string& text) {
  // A second Enter while an option is being added is ignored, so one name is not added twice.
  // Blank text is refused, and the name is trimmed: "  Urgent " is added as "Urgent".
  if (creating_ || QString::fromStdString(text).trimmed().isEmpty() || !params_.addOption) return;
  scope_.start(create(QString::fromStdString(text).trimmed().toStdString()), "option_editor");
}

QCoro::Task<void> OptionValueEditor::create(std::string name) {
  creating_ = true;
  try {
    // `name` is taken by value and lives in the coroutine's frame, so the lambda may refer to it
    // across the wait.
    const PropertyOption option =
        co_await scope_.await([&] { return params_.addOption(params_.property.uid, name); });
    filter_.add(option);
    kits::clearTextField(search_->editor());
    // The rows are taken again with an empty search so that the new option is among them whatever
    // was typed, and the loop below can find and highlight it.
    rows_ = filter_.rows({});
    highlighted_ = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].option && filter_.options()[*rows_[i].option].uid == option.uid) highlighted_ = int(i);
    }
    rebuildRows();
    // The same path as a click, so the new option is selected and reported like an existing one.
    selectOption(option.uid);
  } catch (const ScopeEnded&) {
    // The editor is being destroyed, so nothing after this point may touch its members.
    throw;
  } catch (...) {
    // The store logs what failed under its label; the editor stays as it was.
  }
  creating_ = false;
}

void OptionValueEditor::clearValue() {
  selected_.clear();
  // A single choice closes and needs no redraw; a multi-select stays open and has to lose its
  // ticks and its Clear button.
  if (params_.property.propertyType() != PropertyType::multiSelect) {
    if (params_.close) params_.close();
  } else {
    rebuildRows();
    updateButtons();
  }
  if (params_.onChange) params_.onChange(std::nullopt);
}

}  // namespace vellumo
