/*
 * Collects a name, a type and, for a relation, a target collection, and sends them as one create
 * event. Tiles and the dropdown write to fields and then call refresh(), which recomputes
 * visibility, the dropdown's items, the name placeholder and the actions from those fields and the
 * controller's state. The Create button and Enter in the name field both lead to create(), which
 * checks again whether sending is allowed. The outcome arrives in onState(), which passes the
 * property to the caller and closes, or shows a notice and stays open.
 */
#include "collections/screen/ui/new_property_dialog.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "collections/screen/ui/choice_tile_paint.h"
#include "collections/screen/ui/property_type_icon.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_dropdown.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_form_row.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_paint.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "ui_services/notice.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

using kits::FwIcons;

// Eleven tiles in rows of three make rows of 3, 3, 3 and 2.
constexpr int kTilesPerRow = 3;
constexpr int kTileGap = 8;

// Trimming serves the test alone: a title with outer spaces is returned with them, and a title of
// nothing but spaces gives the untitled text.
QString titleOr(const std::string& title, const QString& untitled) {
  const QString text = QString::fromStdString(title);
  return text.trimmed().isEmpty() ? untitled : text;
}

}  // namespace

PropertyTypeTile::PropertyTypeTile(PropertyType type, const QString& label, QWidget* parent)
    : kits::TyInteractive(parent), type_(type), label_(label) {
  // The length is passed along with the bytes, so the type name needs no terminating zero.
  setObjectName(QStringLiteral("new-property-type-") + QString::fromUtf8(type.name().data(), qsizetype(type.name().size())));
  setSemanticLabel(label);
  setIsButton(true);
  setFixedHeight(kHeight);
  setMinimumWidth(60);
  setPainter([this](QPainter& p, const QRectF& box, const kits::TyInteractionStates& s) { draw(p, box, s); });
}

void PropertyTypeTile::setChosen(bool chosen) {
  chosen_ = chosen;
  setSelected(chosen);
  update();
}

// The label is painted rather than held in a child widget, so no layout can work out a width and
// it is given here.
QSize PropertyTypeTile::sizeHint() const { return QSize(120, kHeight); }

// Icon, label and check share one line, and left and right close in on the room for the label. In
// a box from 0 to 120 the icon covers 10 to 26 and the text starts at 34; it may run to 110, or to
// 86 when the check takes 94 to 110.
void PropertyTypeTile::draw(QPainter& p, const QRectF& box, const kits::TyInteractionStates& s) {
  const kits::FwTheme theme = kits::FwTheme::of(this);
  paintChoiceTile(p, this, box, s, chosen_);
  const double iconSize = 16;
  double left = box.left() + 10;
  double right = box.right() - 10;
  kits::TyPaint::icon(p, this, propertyTypeIcon(type_), QRectF(left, box.center().y() - iconSize / 2, iconSize, iconSize),
                      theme.icon);
  left += iconSize + 8;
  if (chosen_) {
    kits::TyPaint::icon(p, this, FwIcons::success, QRectF(right - iconSize, box.center().y() - iconSize / 2, iconSize, iconSize),
                        theme.accent);
    right -= iconSize + 8;
  }
  kits::FwTextStyle style = chosen_ ? kits::TyText::bodyStrong(this) : kits::TyText::body(this);
  // The width is held at zero or more. At the minimum width of 60 a chosen tile has left at 34 and
  // right at 26, which would give -8.
  kits::TyPaint::text(p, QRectF(left, box.top(), std::max(0.0, right - left), box.height()), label_, style);
  paintChoiceTileFocus(p, this, box, s);
}

// The list is built on the first call and shared afterwards, so the returned reference stays
// valid. build() turns positions into grid cells: relation, at index 8, lands in row 2, column 2,
// counted from zero.
const std::vector<PropertyType>& NewPropertyDialog::tileTypes() {
  static const std::vector<PropertyType> types{
      PropertyType::text,   PropertyType::number,   PropertyType::select, PropertyType::multiSelect,
      PropertyType::status, PropertyType::date,     PropertyType::checkbox, PropertyType::url,
      PropertyType::relation, PropertyType::createdTime, PropertyType::editedTime};
  return types;
}

NewPropertyDialog::NewPropertyDialog(std::shared_ptr<NewPropertyController> controller, PropertyDialogTexts texts,
                                     PropertyDialogHosts hosts, std::function<void(const PropertyDef&)> done,
                                     QWidget* parent)
    : kits::TyDialog(texts.newProperty, kits::TyDialogSize::medium, parent),
      controller_(std::move(controller)),
      texts_(std::move(texts)),
      hosts_(std::move(hosts)),
      done_(std::move(done)) {
  setObjectName(QStringLiteral("new-property-dialog"));
  setDismissible(true);
  setMessage(texts_.newPropertyHint);
  // build() has to come first: onState() calls refresh(), which uses the widget pointers without a
  // null check. The direct onState() call then shows whatever the controller already holds.
  build();
  subscription_ = controller_->subscribe([this](const NewPropertyState& state) { onState(state); });
  onState(controller_->state());
}

NewPropertyDialog::~NewPropertyDialog() {
  // The subscription is dropped before close(), so a state sent out while closing cannot reach a
  // dialog that is being destroyed.
  subscription_ = {};
  controller_->close();
}

// Returns null, and opens nothing, when the hosts offer no way to make a controller. The callback
// `done` is the route by which the caller gets the property.
NewPropertyDialog* NewPropertyDialog::open(QWidget* opener, const std::string& collectionUid,
                                           const PropertyDialogTexts& texts, const PropertyDialogHosts& hosts,
                                           std::function<void(const PropertyDef&)> done) {
  if (!hosts.newProperty) return nullptr;
  auto controller = hosts.newProperty(collectionUid);
  // The targets are requested before a type is chosen, so the list may be there by the time the
  // user picks relation.
  controller->add(LoadRelationTargets{});
  auto* dialog = new NewPropertyDialog(std::move(controller), texts, hosts, std::move(done));
  kits::TyDialog::open(opener, dialog);
  return dialog;
}

void NewPropertyDialog::build() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  name_ = new kits::TyTextField(content);
  name_->setObjectName(QStringLiteral("new-property-name"));
  name_->setSemanticLabel(texts_.nameLabel);
  // Enter takes the same path as the button, but is not switched off with it; the checks in
  // create() cover that.
  name_->setOnSubmitted([this](const QString&) { create(); });
  column->addWidget(name_);
  // The focus goes to the line edit inside the field, so the user can type at once.
  setInitialFocus(name_->editor());
  column->addSpacing(16);
  column->addWidget(new StyledLabel(texts_.typeLabel, kits::TyText::bodyStrongSecondary, content));
  column->addSpacing(8);

  tileGrid_ = new QWidget(content);
  auto* grid = new QGridLayout(tileGrid_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(kTileGap);
  grid->setVerticalSpacing(kTileGap);
  const auto& types = tileTypes();
  for (std::size_t i = 0; i < types.size(); ++i) {
    auto* tile = new PropertyTypeTile(types[i], texts_.typeName(types[i]), tileGrid_);
    const PropertyType type = types[i];
    tile->setOnPressed([this, type] { choose(type); });
    grid->addWidget(tile, static_cast<int>(i) / kTilesPerRow, static_cast<int>(i) % kTilesPerRow);
    tiles_.push_back(tile);
  }
  // Equal stretch gives the three columns the same share of the width, whatever the length of
  // their labels.
  for (int c = 0; c < kTilesPerRow; ++c) grid->setColumnStretch(c, 1);
  column->addWidget(tileGrid_);

  // The relation section is built in any case and shown or hidden by refresh(), so a target and
  // switch setting survive a change of type and back.
  relation_ = new QWidget(content);
  auto* relation = new QVBoxLayout(relation_);
  relation->setContentsMargins(0, 12, 0, 0);
  relation->setSpacing(8);
  target_ = new kits::TyDropdown(relation_);
  target_->setObjectName(QStringLiteral("new-property-target"));
  target_->setFixedButtonWidth(240);
  target_->setHint(texts_.targetLabel);
  target_->setDropdownLabel(texts_.targetLabel);
  // The item values are page uids, as refresh() sets them, so the string can be used directly as
  // the target uid.
  target_->setOnChanged([this](const QVariant& value) { chooseTarget(value.toString().toStdString()); });
  targetRow_ = new kits::TyFormRow(texts_.targetLabel, target_, relation_);
  relation->addWidget(targetRow_);
  noTargets_ = new StyledLabel(texts_.noTargets, kits::TyText::captionSecondary, relation_);
  noTargets_->setObjectName(QStringLiteral("new-property-no-targets"));
  relation->addWidget(noTargets_);
  twoWaySwitch_ = new kits::TySwitch({}, relation_);
  twoWaySwitch_->setObjectName(QStringLiteral("new-property-two-way"));
  twoWaySwitch_->setSwitchSemanticLabel(texts_.twoWayLabel);
  twoWaySwitch_->setValue(twoWay_);
  // No refresh is needed, since nothing on screen besides the switch depends on this value.
  twoWaySwitch_->setOnChanged([this](bool on) { twoWay_ = on; });
  auto* twoWayRow = new kits::TyFormRow(texts_.twoWayLabel, twoWaySwitch_, relation_);
  twoWayRow->setDescription(texts_.twoWayHint);
  twoWayRow->setTrailingControl(true);
  relation->addWidget(twoWayRow);
  column->addWidget(relation_);
  setContent(content);
}

// Defined here because the conversion to QLabel needs the full StyledLabel class, which the header
// only declares.
QLabel* NewPropertyDialog::noTargetsCaption() const { return noTargets_; }

PropertyTypeTile* NewPropertyDialog::tile(PropertyType type) const {
  for (auto* tile : tiles_) {
    if (tile->type() == type) return tile;
  }
  return nullptr;
}

// Null means that no target is chosen or that the chosen uid is not among the current targets. The
// pointer leads into the controller's list, so use it at once and do not keep it across events.
const Page* NewPropertyDialog::chosenTarget() const {
  if (!targetUid_) return nullptr;
  for (const Page& page : controller_->state().targets) {
    if (page.uid == *targetUid_) return &page;
  }
  return nullptr;
}

void NewPropertyDialog::choose(PropertyType type) {
  type_ = type;
  refresh();
}

void NewPropertyDialog::chooseTarget(const std::optional<std::string>& uid) {
  targetUid_ = uid;
  refresh();
}

// The first usable name wins: the typed text, then the target's title for a relation, then the
// type's name. Spaces alone do not count, so typing "  " for a relation to " Tasks " gives
// "Tasks".
std::string NewPropertyDialog::nameToCreate() const {
  const QString typed = name_->text().trimmed();
  if (!typed.isEmpty()) return typed.toStdString();
  if (type_ == PropertyType::relation) {
    if (const Page* target = chosenTarget()) {
      const QString title = QString::fromStdString(target->title).trimmed();
      if (!title.isEmpty()) return title.toStdString();
    }
  }
  return texts_.typeName(type_).toStdString();
}

void NewPropertyDialog::create() {
  const NewPropertyStatus status = controller_->state().status;
  // These two statuses are the ones in which refresh() takes away the Create handler; keep both
  // places in step.
  if (status == NewPropertyStatus::creating || status == NewPropertyStatus::created) return;
  std::optional<std::string> target;
  // The target is sent for relations alone. A uid left over from an earlier visit to the relation
  // tile stays out of other types.
  if (type_ == PropertyType::relation) {
    if (!chosenTarget()) return;
    target = targetUid_;
  }
  controller_->add(CreateProperty{nameToCreate(), type_, texts_.statusOptionNames, target, twoWay_});
}

void NewPropertyDialog::onState(const NewPropertyState& state) {
  refresh();
  // Each new pair of status and failure serial is looked at once, so a repeated state does not
  // show its notice again.
  if (finished_ || (state.status == lastStatus_ && state.failureSerial == lastFailure_)) return;
  lastStatus_ = state.status;
  lastFailure_ = state.failureSerial;
  if (state.status == NewPropertyStatus::created && state.created) {
    // Set before done_ runs, so a state that arrives during the callback or the closing does not
    // report the property twice.
    finished_ = true;
    if (done_) done_(*state.created);
    // The property has already gone out through done_, so the dialog itself closes without a
    // value.
    closeWithoutResult();
    return;
  }
  // Going from loading to ready passes the check above too, but shows nothing unless a failure is
  // present. The limit on properties has its own text, and other failures share the general hint.
  if (state.failure && state.status == NewPropertyStatus::ready && hosts_.notices) {
    const QString why = *state.failure == NewPropertyFailure::tooMany ? texts_.tooMany : texts_.failedHint;
    hosts_.notices->push(this, noticeText(texts_.failedTitle, why), NoticeKind::error, {});
  }
}

// Recomputes the whole view from the fields and the controller's state, so each setter can change
// its field and call this.
void NewPropertyDialog::refresh() {
  const NewPropertyState& state = controller_->state();
  for (auto* tile : tiles_) tile->setChosen(tile->type() == type_);
  const bool relation = type_ == PropertyType::relation;
  relation_->setVisible(relation);
  // While targets are loading the dropdown row shows even though it is empty. The caption about
  // missing targets waits until loading is over and the list is still empty.
  const bool listTargets = state.status == NewPropertyStatus::loading || !state.targets.empty();
  targetRow_->setVisible(listTargets);
  noTargets_->setVisible(!listTargets);
  std::vector<kits::TyDropdownItem> items;
  for (const Page& page : state.targets) {
    items.push_back({QString::fromStdString(page.uid), titleOr(page.title, texts_.untitled), FwIcons::collection});
  }
  target_->setItems(std::move(items));
  // The value is set after the items, so that it refers to the new list. An invalid variant stands
  // for no choice.
  target_->setValue(targetUid_ ? QVariant(QString::fromStdString(*targetUid_)) : QVariant());
  const Page* target = chosenTarget();
  name_->setPlaceholder(relation && target ? titleOr(target->title, texts_.untitled) : texts_.typeName(type_));
  const bool busy = state.status == NewPropertyStatus::creating || state.status == NewPropertyStatus::created;
  std::function<void()> confirm;
  // Create gets a handler when nothing is being created and, for a relation, a target from the
  // current list is chosen.
  if (!busy && !(relation && !target)) confirm = [this] { create(); };
  QPointer<NewPropertyDialog> self = this;
  setActions({kits::TyDialogAction{texts_.cancel, [self] { if (self) self->closeWithoutResult(); }},
              kits::TyDialogAction{texts_.create, std::move(confirm), kits::TyButtonKind::primary, true}});
  // Showing or hiding the relation section changes the height of the content, so the dialog is
  // laid out again at the end.
  relayout();
}

}  // namespace vellumo
