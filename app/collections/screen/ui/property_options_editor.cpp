/*
 * Shows a property's options as rows and turns what the user does to them into events for the
 * controller. show() rebuilds all rows from a draft and records them in lists_; the buttons, menu,
 * drag handle and name prompt of those rows then send events that name an option by its index in
 * the draft's whole list. Nothing here alters the draft or patches a row in place, so a change
 * appears once show() runs with the new draft. The indexes and option copies held by the rows
 * belong to the draft last shown.
 */
#include "collections/screen/ui/property_options_editor.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "colors/ui/color_chooser_panel.h"
#include "collections/screen/property_controller.h"
#include "collections/screen/ui/property_settings_sections.h"
#include "collections/screen/ui/row_drag_handle.h"
#include "editor/view/annotation_colors.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

using kits::FwIcons;
using kits::TyMenuItem;

constexpr int kOptionRowHeight = 32;

// Shared by listed() and the check mark in optionMenu(), so an ungrouped option is ticked in the
// same group it is listed under. Without the fallback it would match none of the three groups and
// drop out of a status's lists.
StatusGroup groupOf(const OptionDraft& option) { return option.statusGroup.value_or(StatusGroup::todo); }

// Ends the object name of an add button; the single list of a type without groups gets
// property-option-add-all.
std::string groupKey(std::optional<StatusGroup> group) {
  return group ? std::string(group->key()) : std::string("all");
}

// The option's colour drawn as a dot before its name.
class ColorDot final : public QWidget {
 public:
  ColorDot(std::optional<std::string> color, QWidget* parent) : QWidget(parent), color_(std::move(color)) {
    setFixedSize(12, 12);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Looked up on each paint, so a change of brightness is picked up by the next repaint. Without
    // a theme the light colour is used.
    const auto* theme = kits::AppTheme::maybeOf(this);
    const bool dark = theme && theme->brightness == kits::FwBrightness::dark;
    // An option without a colour, or with one that does not resolve, gets no fill, and only the
    // outline is drawn.
    const std::optional<QColor> fill = color_ ? AnnotationColors::resolve(*color_, dark) : std::nullopt;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
    // The inset leaves room for the outline: in the 12 by 12 widget the ellipse runs from 1 to 11,
    // and its one-pixel pen reaches from 0.5 to 11.5, so no edge is cut off.
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }

 private:
  std::optional<std::string> color_;
};

// Asks for an option's name: the confirm action stays off while the name
// is blank; the answer is trimmed.
void askOptionName(QWidget* opener, const QString& title, const QString& label, const QString& confirm,
                   const QString& cancel, const QString& initial, std::function<void(std::string)> done) {
  auto* dialog = new kits::TyDialog(title, kits::TyDialogSize::small);
  dialog->setObjectName(QStringLiteral("property-option-prompt"));
  auto* field = new kits::TyTextField;
  field->setObjectName(QStringLiteral("property-option-field"));
  field->setPlaceholder(label);
  field->setSemanticLabel(label);
  field->setText(initial);
  field->editor()->selectAll();
  dialog->setContent(field);
  dialog->setInitialFocus(field->editor());
  // The callbacks below hold the dialog weakly, as they may be called when it is already gone.
  QPointer<kits::TyDialog> held = dialog;
  // Builds both actions anew for each state. The confirm action is turned off by giving it an
  // empty callback, so a change of state means setting the whole list again.
  auto actions = [held, cancel, confirm](bool ready) {
    std::function<void()> ok;
    if (ready) ok = [held] { if (held) held->finish(true); };
    return std::vector<kits::TyDialogAction>{
        kits::TyDialogAction{cancel, [held] { if (held) held->finish(false); }},
        kits::TyDialogAction{confirm, std::move(ok), kits::TyButtonKind::primary, true}};
  };
  // A rename starts with the old name, so it can be confirmed at once; a new option starts blank,
  // so confirm is off until something is typed.
  dialog->setActions(actions(!initial.trimmed().isEmpty()));
  field->setOnChanged([held, actions](const QString& text) {
    if (held) held->setActions(actions(!text.trimmed().isEmpty()));
  });
  QPointer<kits::TyTextField> typed = field;
  // Cancelling gives false and an invalid result means no answer; both end without calling done.
  // The name is read from the field only now, so the field must still exist.
  kits::TyDialog::open(opener, dialog, [typed, done = std::move(done)](const QVariant& result) {
    if (!typed || !result.isValid() || !result.toBool()) return;
    // Trimmed again because the field keeps the raw text: "  Red " is handed on as "Red". The
    // check after it keeps a blank name from reaching done, whatever led to a true result.
    const QString name = typed->text().trimmed();
    if (!name.isEmpty()) done(name.toStdString());
  });
}

}  // namespace

// Makes only the empty column; there is no body and no row until the first show().
PropertyOptionsEditor::PropertyOptionsEditor(const PropertyDialogTexts& texts, PropertyController& controller,
                                             std::shared_ptr<ColorSettings> colors, QWidget* parent)
    : QWidget(parent), texts_(texts), controller_(controller), colors_(std::move(colors)) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
}

// Removed options are skipped but still counted. With options A, B (removed) and C, the result
// holds A with index 0 and C with index 2, and those are the numbers the events need. Each entry
// is a copy, so it stays usable after the draft has gone.
std::vector<ListedOption> PropertyOptionsEditor::listed(const PropertyDraft& draft, std::optional<StatusGroup> group) {
  std::vector<ListedOption> out;
  for (std::size_t i = 0; i < draft.options.size(); ++i) {
    const OptionDraft& option = draft.options[i];
    if (option.removed || (group && groupOf(option) != *group)) continue;
    out.push_back({static_cast<int>(i), option});
  }
  return out;
}

// Takes positions in the shown list and answers with an index in the draft's list as it stands
// before the move, the dragged option still counted. For entries with full indexes 0, 2 and 5,
// dragging the first to position 1 leaves 2 and 5 and gives 5, that is, before the option at 5.
// Dragging it to position 2 runs past the remaining two and gives 5 + 1 = 6. A list of one has
// nowhere to move to and gives none.
std::optional<int> PropertyOptionsEditor::moveTarget(const std::vector<ListedOption>& list, int from, int to) {
  if (from < 0 || static_cast<std::size_t>(from) >= list.size() || from == to) return std::nullopt;
  std::vector<ListedOption> others = list;
  others.erase(others.begin() + from);
  if (others.empty()) return std::nullopt;
  if (to >= 0 && static_cast<std::size_t>(to) < others.size()) return others[static_cast<std::size_t>(to)].fullIndex;
  return others.back().fullIndex + 1;
}

void PropertyOptionsEditor::show(const PropertyDraft& draft) {
  // Kept for optionMenu(), which is built later, when the draft is no longer at hand, and needs
  // the type to decide on the group submenu.
  type_ = draft.type;
  if (body_) {
    // Out of the tree at once (an action of one of its rows may be running
    // still), gone once the events settle.
    body_->hide();
    body_->setParent(nullptr);
    body_->deleteLater();
  }
  // The records hold plain pointers to rows of the old body, which is about to be deleted, so they
  // must go with it. Clearing also restarts the list numbers at 0 for the rows built below.
  lists_.clear();
  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  addPropertySectionLabel(column, texts_.optionsHeading, body_);
  // A status always gets its three lists, even if some are empty; the other types get one list,
  // marked by an absent group, which makes listed() return all live options.
  std::vector<std::optional<StatusGroup>> groups;
  if (draft.type == PropertyType::status) {
    groups = {StatusGroup::todo, StatusGroup::doing, StatusGroup::done};
  } else {
    groups = {std::nullopt};
  }
  for (const auto& group : groups) {
    std::vector<ListedOption> entries = listed(draft, group);
    if (group) {
      column->addSpacing(8);
      column->addWidget(new StyledLabel(texts_.groupName(*group), kits::TyText::label, body_));
      // The notice about missing options is for the ungrouped list only; an empty status group
      // shows just its heading and add button.
      column->addSpacing(2);
    } else if (entries.empty()) {
      column->addWidget(new StyledLabel(texts_.noOptions, kits::TyText::captionSecondary, body_));
    }
    // An empty list is added too, so list numbers follow the order of the groups. The entries are
    // moved away here and must not be read afterwards.
    addList(column, std::move(entries), body_);
    auto* add = new kits::TyButton(texts_.newOption, kits::TyButtonKind::text, body_);
    add->setObjectName(QString::fromStdString("property-option-add-" + groupKey(group)));
    add->setIcon(FwIcons::plus);
    // The new option takes the group of the list its button stands under.
    add->setOnPressed([this, group] { promptOptionName(group); });
    column->addWidget(add, 0, Qt::AlignLeft);
  }
  column_->addWidget(body_);
}

void PropertyOptionsEditor::addList(QVBoxLayout* column, std::vector<ListedOption> entries, QWidget* parent) {
  const std::size_t list = lists_.size();
  // The record has to exist before the first row is made, because optionRow() reads the entry
  // count from it to find the last row.
  lists_.push_back({std::move(entries), {}});
  for (std::size_t i = 0; i < lists_[list].entries.size(); ++i) {
    QWidget* row = optionRow(lists_[list].entries[i], static_cast<int>(i), list, parent);
    // Rows are stored in the order of the entries, so one position serves for both; dropped()
    // depends on that.
    lists_[list].rows.push_back(row);
    column->addWidget(row);
  }
}

// Two numbers are in play: the full index names the widgets and goes into the events, and is
// unique across groups, while `position` counts within this list and serves dragging and the first
// and last checks.
QWidget* PropertyOptionsEditor::optionRow(const ListedOption& entry, int position, std::size_t list, QWidget* parent) {
  const std::string index = std::to_string(entry.fullIndex);
  const int count = static_cast<int>(lists_[list].entries.size());
  auto* row = new QWidget(parent);
  row->setObjectName(QString::fromStdString("property-option-" + index));
  row->setFixedHeight(kOptionRowHeight);
  const QString name = QString::fromStdString(entry.option.name);
  // The colour is otherwise shown only as a dot, so it is spelled out here for assistive tools.
  // With the default texts an uncoloured option "Later" reads "Later, None".
  row->setAccessibleName(name + QStringLiteral(", ") + texts_.colorDescription(entry.option.color));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(4);
  QPointer<PropertyOptionsEditor> self = this;
  // Only the second callback does any work: it passes the row's place in its list and the global
  // drop point to dropped().
  auto* handle = new RowDragHandle(
      texts_.dragHandle, [](QPoint) {},
      [self, list, position](QPoint global) {
        if (self) self->dropped(list, position, global);
      },
      row);
  handle->setObjectName(QString::fromStdString("property-option-handle-" + index));
  line->addWidget(handle);
  line->addWidget(new ColorDot(entry.option.color, row));
  line->addSpacing(4);
  auto* label = new StyledLabel(name, kits::TyText::body, row);
  line->addWidget(label, 1);
  auto* color = new kits::TyIconButton(FwIcons::highlighter, texts_.colorLabel, row);
  color->setObjectName(QString::fromStdString("property-option-color-" + index));
  // The entry is captured by value, since the record it comes from is cleared by the next show().
  color->setOnPressed([this, color, entry] { pickOptionColor(entry, color); });
  line->addWidget(color);
  auto* more = new kits::TyIconButton(FwIcons::verticalEllipses, texts_.optionActions, row);
  more->setObjectName(QString::fromStdString("property-option-more-" + index));
  // Judged within the list, not the whole draft. If To do holds options 0 and 2 and In progress
  // holds only 1, then option 1 is both first and last, and neither move entry is enabled for it.
  const bool first = position == 0, last = position + 1 == count;
  // The menu is built at the press. It gets the colour button as anchor, so the popover opened
  // from the menu appears at the same place as the one opened by that button.
  more->setOnPressed([this, more, color, entry, first, last] {
    kits::TyContextMenu::showBelow(more, optionMenu(entry, first, last, color));
  });
  line->addWidget(more);
  return row;
}

void PropertyOptionsEditor::dropped(std::size_t list, int position, QPoint global) {
  if (list >= lists_.size()) return;
  const List& shown = lists_[list];
  // Only the height of the drop point matters; the result counts without the dragged row, as
  // moveTarget() expects.
  const int to = rowDropIndex(shown.rows, position, global.y());
  const auto target = moveTarget(shown.entries, position, to);
  if (!target) return;
  // Indexing by position is in range here, because moveTarget() gives no target for a position
  // outside the entries.
  controller_.add(MoveDraftOption{shown.entries[static_cast<std::size_t>(position)].fullIndex, *target});
}

void PropertyOptionsEditor::pickOptionColor(const ListedOption& entry, QWidget* anchor) {
  if (anchor == nullptr) anchor = this;
  const auto* theme = kits::AppTheme::maybeOf(anchor);
  const bool dark = theme && theme->brightness == kits::FwBrightness::dark;
  QPointer<PropertyOptionsEditor> self = this;
  ColorChooserPanel::open(anchor, ColorChooserSetup::of(texts_.optionColor, entry.option.color, dark), colors_,
                          [self, entry](ColorChoice choice) {
                            // Closing without a choice must leave the colour alone. That differs
                            // from choosing no colour, where `chosen` is set and the value is
                            // empty.
                            if (!self || !choice.chosen) return;
                            // The event carries a whole option, so the copy brings along the name
                            // and group as they were when the entry was made. The edits in the
                            // menu and the rename work the same way.
                            OptionDraft changed = entry.option;
                            changed.color = std::move(choice.value);
                            self->controller_.add(ReplaceDraftOption{entry.fullIndex, std::move(changed)});
                          });
}

std::vector<kits::TyMenuEntry> PropertyOptionsEditor::optionMenu(const ListedOption& entry, bool first, bool last,
                                                                 QWidget* anchor) {
  std::vector<kits::TyMenuEntry> items;
  items.push_back(TyMenuItem{.label = texts_.renameOption, .onSelected = [this, entry] { renameOption(entry); },
                             .icon = FwIcons::editPen});
  // The anchor is held weakly because a rebuild deletes the colour button with the old body; the
  // popover then opens at the editor instead.
  items.push_back(TyMenuItem{.label = texts_.colorLabel,
                             .onSelected = [self = QPointer<PropertyOptionsEditor>(this), entry, anchor = QPointer<QWidget>(anchor)] {
                               if (self) self->pickOptionColor(entry, anchor ? anchor.data() : self.data());
                             },
                             .icon = FwIcons::highlighter});
  if (type_ == PropertyType::status) {
    std::vector<kits::TyMenuEntry> groups;
    for (const StatusGroup group : {StatusGroup::todo, StatusGroup::doing, StatusGroup::done}) {
      groups.push_back(TyMenuItem{.label = texts_.groupName(group),
                                  .onSelected =
                                      [this, entry, group] {
                                        // The index stays the same when the group changes. The
                                        // option moves to another heading only because listed()
                                        // filters by group on the next show().
                                        OptionDraft changed = entry.option;
                                        changed.statusGroup = group;
                                        controller_.add(ReplaceDraftOption{entry.fullIndex, std::move(changed)});
                                      },
                                  .checked = groupOf(entry.option) == group});
    }
    items.push_back(kits::TySubmenu{.label = texts_.groupLabel, .items = std::move(groups), .icon = FwIcons::groupBy});
  }
  items.push_back(kits::TyMenuDivider{});
  // Sends the full index with a step of -1 or +1 and no target; whether a step is possible was
  // decided by the row's place in its own list.
  items.push_back(TyMenuItem{.label = texts_.moveUp,
                             .onSelected = [this, entry] { controller_.add(StepDraftOption{entry.fullIndex, -1}); },
                             .icon = FwIcons::arrowUp,
                             .enabled = !first});
  items.push_back(TyMenuItem{.label = texts_.moveDown,
                             .onSelected = [this, entry] { controller_.add(StepDraftOption{entry.fullIndex, +1}); },
                             .icon = FwIcons::arrowDown,
                             .enabled = !last});
  items.push_back(kits::TyMenuDivider{});
  // Deletion is a replacement with the removed flag set. listed() hides such an option yet still
  // counts it, so the full indexes of the others hold.
  items.push_back(TyMenuItem{.label = texts_.deleteOption,
                             .onSelected =
                                 [this, entry] {
                                   OptionDraft removed = entry.option;
                                   removed.removed = true;
                                   controller_.add(ReplaceDraftOption{entry.fullIndex, std::move(removed)});
                                 },
                             .icon = FwIcons::trashCan});
  return items;
}

void PropertyOptionsEditor::promptOptionName(std::optional<StatusGroup> group) {
  QPointer<PropertyOptionsEditor> self = this;
  // The answer comes after this call has returned, so the editor is checked again before its
  // controller is used. An absent group is passed on as it is.
  askOptionName(this, texts_.newOption, texts_.optionNameLabel, texts_.addOptionConfirm, texts_.cancel, {},
                [self, group](std::string name) {
                  if (self) self->controller_.add(AddDraftOption{std::move(name), group});
                });
}

void PropertyOptionsEditor::renameOption(const ListedOption& entry) {
  QPointer<PropertyOptionsEditor> self = this;
  // The prompt opens with the current name selected, ready to be typed over. Confirming it
  // unchanged still sends a replacement.
  askOptionName(this, texts_.renameOption, texts_.optionNameLabel, texts_.renameConfirm, texts_.cancel,
                QString::fromStdString(entry.option.name), [self, entry](std::string name) {
                  if (!self) return;
                  OptionDraft renamed = entry.option;
                  renamed.name = std::move(name);
                  self->controller_.add(ReplaceDraftOption{entry.fullIndex, std::move(renamed)});
                });
}

}  // namespace vellumo
