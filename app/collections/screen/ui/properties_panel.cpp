/*
 * Draws a collection's properties as a list of draggable rows and turns what the user does there
 * into events for the shared controller. Nothing here edits the list directly: an action adds an
 * event, the controller answers with a new state, and onState rebuilds the body from it. Rows are
 * therefore short-lived, and what outlasts a rebuild is the controller, the column layout and the
 * records of which notice and which missing collection were already reported. A drag runs from the
 * row's handle through dragMoved, which only moves a marker line, to dragEnded, which sends the
 * new order. The dialog at the end wraps the panel and closes when the collection is reported
 * missing.
 */
#include "collections/screen/ui/properties_panel.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "collections/screen/ui/new_property_dialog.h"
#include "collections/screen/ui/property_dialog.h"
#include "collections/screen/ui/property_type_icon.h"
#include "collections/screen/ui/row_drag_handle.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "ui_services/notice.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

using kits::FwIcons;
using kits::TyMenuItem;

// A name made only of spaces counts as blank and gives the type's name instead. A name with any
// other character comes back as stored, its outer spaces included.
QString displayName(const PropertyDef& property, const PropertyDialogTexts& texts) {
  const QString name = QString::fromStdString(property.name);
  return name.trimmed().isEmpty() ? texts.typeName(property.propertyType()) : name;
}

}  // namespace

CollectionPropertiesPanel::CollectionPropertiesPanel(std::shared_ptr<PropertiesController> controller,
                                                     PropertyDialogTexts texts, PropertyDialogHosts hosts,
                                                     std::function<void()> onMissing, QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      texts_(std::move(texts)),
      hosts_(std::move(hosts)),
      onMissing_(std::move(onMissing)) {
  setObjectName(QString::fromStdString("properties-" + controller_->collectionUid()));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // Subscribes before asking for the properties, so that no state the request brings is missed,
  // then draws the state already there. column_ must exist by now, since rebuild adds the body to
  // it.
  subscription_ = controller_->subscribe([this](const PropertiesState& state) { onState(state); });
  controller_->add(WatchProperties{});
  onState(controller_->state());
}

CollectionPropertiesPanel::~CollectionPropertiesPanel() {
  // The subscription goes first, so that closing the controller cannot call onState on a panel
  // being destroyed.
  subscription_ = {};
  controller_->close();
}

// Only a ready state redraws the rows; in other states the last body stays. A missing collection
// ends the handling early, so its state shows no notice.
void CollectionPropertiesPanel::onState(const PropertiesState& state) {
  if (state.status == PropertiesStatus::notFound) {
    // The flag is set before the callback runs, so a further notFound state, even one arriving
    // during the callback, does not report again.
    if (!std::exchange(missingTold_, true) && onMissing_) onMissing_();
    return;
  }
  if (state.status == PropertiesStatus::ready) rebuild(state);
  // A notice can stay in the state while later states arrive, so it is compared with the last one
  // shown and is not pushed again for each of them.
  if (state.notice && state.notice != shownNotice_) {
    shownNotice_ = state.notice;
    showNotice(*state.notice);
  }
}

void CollectionPropertiesPanel::showNotice(const PropertiesNotice& notice) {
  NoticeSink* notices = hosts_.notices;
  if (!notices) return;
  switch (notice.kind) {
    case PropertiesNoticeKind::deleted: {
      // The undo action holds copies of the restore function and the uid, not the panel, so it
      // still works after the panel has gone. Without a restore function the notice carries an
      // empty action.
      auto restore = hosts_.restoreProperty;
      const std::string uid = notice.propertyUid.value_or(std::string());
      notices->push(this, noticeText(texts_.deletedTitle, texts_.deletedHint), NoticeKind::info,
                    restore ? NoticeAction([restore, uid] { restore(uid); }) : NoticeAction());
      break;
    }
    case PropertiesNoticeKind::hidden:
      notices->push(this, noticeText(texts_.hiddenTitle, texts_.hiddenHint), NoticeKind::success, {});
      break;
    case PropertiesNoticeKind::failed:
      notices->push(this, noticeText(texts_.failedTitle, texts_.failedHint), NoticeKind::error, {});
      break;
  }
}

void CollectionPropertiesPanel::rebuild(const PropertiesState& state) {
  // Deleted later rather than at once, because the new state may come from a press inside the old
  // body, whose widget must live until its handler returns. The row and indicator pointers refer
  // to children of that body and are dropped with it.
  if (body_) body_->deleteLater();
  rows_.clear();
  indicator_ = nullptr;
  body_ = new QWidget(this);
  auto* body = new QVBoxLayout(body_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  const QString title = state.collection ? QString::fromStdString(state.collection->title) : QString();
  body->addWidget(new StyledLabel(texts_.panelHeading(title.trimmed().isEmpty() ? texts_.untitled : title),
                                  kits::TyText::captionSecondary, body_));
  // Relies on the heading being the first item of the layout; anything added before it would make
  // this cast wrong.
  static_cast<QLabel*>(body->itemAt(0)->widget())->setWordWrap(true);
  body->addSpacing(12);
  auto* add = new kits::TyButton(texts_.newProperty, kits::TyButtonKind::secondary, body_);
  add->setObjectName(QStringLiteral("properties-new"));
  add->setIcon(FwIcons::plus);
  add->setOnPressed([this, uid = controller_->collectionUid()] { NewPropertyDialog::open(this, uid, texts_, hosts_); });
  body->addWidget(add, 0, Qt::AlignLeft);
  body->addSpacing(8);
  if (state.properties.empty()) {
    auto* empty = new kits::TyEmptyState(texts_.emptyTitle, body_);
    empty->setObjectName(QStringLiteral("properties-empty"));
    empty->setMessage(texts_.emptyMessage);
    body->addWidget(empty);
  }
  for (std::size_t i = 0; i < state.properties.size(); ++i) {
    const PropertyDef& property = state.properties[i];
    auto* row = new kits::TyListRow(displayName(property, texts_), body_);
    row->setObjectName(QString::fromStdString("properties-row-" + property.uid));
    row->setLeading(new kits::FwIcon(propertyTypeIcon(property.propertyType()), 16));
    row->setSubtitle(texts_.typeName(property.propertyType()));
    // Tapping uses the uid, while the menu and the drag use the row's index. The index stays right
    // because each ready state builds new rows with new indexes.
    const std::string uid = property.uid;
    const int index = static_cast<int>(i);
    row->setOnTap([this, uid] { openProperty(uid); });
    row->setMenuItems(rowMenu(index));
    auto* more = new kits::TyIconButton(FwIcons::verticalEllipses, texts_.more);
    more->setObjectName(QString::fromStdString("properties-more-" + uid));
    // Builds the menu anew on each press, from the controller's state at that moment.
    more->setOnPressed([this, more, index] { kits::TyContextMenu::showBelow(more, rowMenu(index)); });
    QPointer<CollectionPropertiesPanel> self = this;
    auto* handle = new RowDragHandle(
        texts_.dragHandle, [self, index](QPoint global) { if (self) self->dragMoved(index, global); },
        [self, index](QPoint global) { if (self) self->dragEnded(index, global); });
    handle->setObjectName(QString::fromStdString("properties-handle-" + uid));
    row->setActions({more, handle});
    body->addWidget(row);
    rows_.push_back(row);
  }
  body->addStretch(1);
  // The drop marker is a child of the body but not in its layout, since placeIndicator sets its
  // position by hand. It ignores the mouse so that it never takes events from the rows beneath it.
  indicator_ = new QWidget(body_);
  indicator_->setFixedHeight(2);
  indicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
  indicator_->setAutoFillBackground(true);
  QPalette palette = indicator_->palette();
  palette.setColor(QPalette::Window, kits::FwTheme::of(this).accent.toQColor());
  indicator_->setPalette(palette);
  indicator_->hide();
  column_->addWidget(body_);
  // A target computed against the old rows means nothing for the new ones.
  dropTarget_.reset();
}

// An index outside the current list gives an empty menu. The actions keep the uid instead of the
// index, so they still reach the right property if the order changes while the menu is open. Of
// three properties, index 0 cannot move up and index 2 cannot move down.
std::vector<kits::TyMenuEntry> CollectionPropertiesPanel::rowMenu(int index) {
  const auto& properties = controller_->state().properties;
  if (index < 0 || static_cast<std::size_t>(index) >= properties.size()) return {};
  const std::string uid = properties[static_cast<std::size_t>(index)].uid;
  const bool last = static_cast<std::size_t>(index) + 1 == properties.size();
  std::vector<kits::TyMenuEntry> items;
  items.push_back(TyMenuItem{.label = texts_.edit, .onSelected = [this, uid] { openProperty(uid); },
                             .icon = FwIcons::editPen});
  items.push_back(TyMenuItem{.label = texts_.hide,
                             .onSelected = [this, uid] { controller_->add(HidePropertyEverywhere{uid}); },
                             .icon = FwIcons::eyeCross});
  items.push_back(kits::TyMenuDivider{});
  items.push_back(TyMenuItem{.label = texts_.moveUp,
                             .onSelected = [this, uid] { controller_->add(MoveProperty{uid, -1}); },
                             .icon = FwIcons::arrowUp,
                             .enabled = index > 0});
  items.push_back(TyMenuItem{.label = texts_.moveDown,
                             .onSelected = [this, uid] { controller_->add(MoveProperty{uid, +1}); },
                             .icon = FwIcons::arrowDown,
                             .enabled = !last});
  items.push_back(kits::TyMenuDivider{});
  items.push_back(TyMenuItem{.label = texts_.deleteProperty,
                             .onSelected = [this, uid] { controller_->add(DeleteListedProperty{uid}); },
                             .icon = FwIcons::trashCan});
  return items;
}

// Sends the whole new order, not just the move. With a, b, c, d, from 0 and to 2, taking out a
// leaves b, c, d, and inserting at 2 gives b, c, a, d. A bad `from` is ignored, while `to` is
// clamped, here to 0 through 3, where 3 is the end.
void CollectionPropertiesPanel::reorder(int from, int to) {
  std::vector<std::string> uids;
  for (const auto& property : controller_->state().properties) uids.push_back(property.uid);
  if (from < 0 || static_cast<std::size_t>(from) >= uids.size()) return;
  std::string moved = uids[static_cast<std::size_t>(from)];
  uids.erase(uids.begin() + from);
  to = std::clamp(to, 0, static_cast<int>(uids.size()));
  uids.insert(uids.begin() + to, std::move(moved));
  controller_->add(ReorderProperties{std::move(uids)});
}

int CollectionPropertiesPanel::dropIndex(int dragged, int globalY) const {
  // The copy turns the row pointers into plain widget pointers, because a vector of one does not
  // convert to a vector of the other.
  return rowDropIndex(std::vector<QWidget*>(rows_.begin(), rows_.end()), dragged, globalY);
}

kits::TyListRow* CollectionPropertiesPanel::row(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < rows_.size() ? rows_[static_cast<std::size_t>(index)] : nullptr;
}

void CollectionPropertiesPanel::dragMoved(int index, QPoint global) {
  // The list may have shrunk since the drag began, and a row that no longer exists has no place to
  // drop.
  if (!row(index)) return;
  dropTarget_ = dropIndex(index, global.y());
  placeIndicator(index);
}

void CollectionPropertiesPanel::dragEnded(int index, QPoint global) {
  // The marker and target are cleared before the index is checked, so a drag whose row is gone
  // still leaves no line behind.
  if (indicator_) indicator_->hide();
  dropTarget_.reset();
  if (!row(index)) return;
  const int to = dropIndex(index, global.y());
  // The target is counted without the dragged row, so an equal index means no move: taking b out
  // of a, b, c and inserting it at 1 gives a, b, c again.
  if (to != index) reorder(index, to);
}

void CollectionPropertiesPanel::placeIndicator(int dragged) {
  if (!indicator_ || !dropTarget_ || rows_.empty()) return;
  // The line goes above the row the dropped one would precede (counted
  // without the dragged one), or below the last row.
  int y = rows_.back()->geometry().bottom() + 1;
  // With four rows, row 1 dragged and target 2, rows 0 and 2 raise the count to 2, so the line
  // goes above row 3. Target 3 matches no row, and y keeps its first value below the last one.
  int counted = 0;
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    if (i == dragged) continue;
    if (counted == *dropTarget_) {
      y = rows_[static_cast<std::size_t>(i)]->geometry().top() - 1;
      break;
    }
    ++counted;
  }
  // Rows and marker share the body as parent, so their coordinates match; raising keeps the line
  // visible over the rows.
  indicator_->setGeometry(0, y, body_->width(), 2);
  indicator_->raise();
  indicator_->show();
}

void CollectionPropertiesPanel::openProperty(const std::string& uid) { PropertyDialog::open(this, uid, texts_, hosts_); }

kits::TyDialog* PropertiesDialog::open(QWidget* opener, const std::string& collectionUid,
                                       const PropertyDialogTexts& texts, const PropertyDialogHosts& hosts) {
  // Without a factory for the controller there is nothing to show, so callers must expect null.
  if (!hosts.properties) return nullptr;
  auto* dialog = new kits::TyDialog(texts.propertiesTitle, kits::TyDialogSize::medium);
  dialog->setObjectName(QStringLiteral("properties-dialog"));
  dialog->setDismissible(true);
  // The dialog is made before the panel because the panel's missing callback closes it. The
  // callbacks hold a guarded pointer, as the dialog may be gone when they run.
  QPointer<kits::TyDialog> held = dialog;
  auto* panel = new CollectionPropertiesPanel(hosts.properties(collectionUid), texts, hosts, [held] {
    if (held) held->closeWithoutResult();
  });
  panel->setMinimumWidth(CollectionPropertiesPanel::kWidth);
  dialog->setContent(panel);
  dialog->setActions({kits::TyDialogAction{texts.close, [held] { if (held) held->closeWithoutResult(); },
                                           kits::TyButtonKind::secondary, true}});
  kits::TyDialog::open(opener, dialog);
  return dialog;
}

}  // namespace vellumo
