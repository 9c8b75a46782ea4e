/*
 * Builds the form for editing one property and keeps it in step with the controller's draft. The
 * widgets are created once in build; after that each state passes through onState, which refreshes
 * the title, fields and buttons and lets react handle outcomes such as saved or deleted. Input
 * goes the other way, as events to the controller, so a field's change shows elsewhere only when
 * the next state arrives. Records of what was last shown keep unchanged parts from being filled
 * again. Cancelling, dismissing and clicking outside all lead to requestClose, which protects
 * unsaved changes.
 */
#include "collections/screen/ui/property_dialog.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "collections/screen/ui/property_options_editor.h"
#include "collections/screen/ui/property_settings_sections.h"
#include "collections/screen/ui/property_type_icon.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dropdown.h"
#include "kits/tessary/ui/ty_flow_row.h"
#include "kits/tessary/ui/ty_form_row.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "ui_services/notice.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

using kits::FwIcons;

// A missing title and one made only of spaces both give the untitled text; any other title keeps
// its spaces.
QString pageTitle(const std::optional<std::string>& title, const QString& untitled) {
  const QString text = title ? QString::fromStdString(*title) : QString();
  return text.trimmed().isEmpty() ? untitled : text;
}

}  // namespace

// A locked type is returned alone so that the list can still display it, though it is not among
// the eight that can be chosen.
std::vector<PropertyType> PropertyDialog::offeredTypes(PropertyType stored) {
  if (typeLocked(stored)) return {stored};
  return {PropertyType::text,        PropertyType::number, PropertyType::select, PropertyType::multiSelect,
          PropertyType::status,      PropertyType::date,   PropertyType::checkbox, PropertyType::url};
}

bool PropertyDialog::typeLocked(PropertyType stored) {
  return stored == PropertyType::relation || stored == PropertyType::createdTime ||
         stored == PropertyType::editedTime || stored == PropertyType::unsupported;
}

PropertyDialog::PropertyDialog(std::shared_ptr<PropertyController> controller, PropertyDialogTexts texts,
                               PropertyDialogHosts hosts, QWidget* parent)
    : kits::TyDialog(texts.propertyTitle, kits::TyDialogSize::large, parent),
      controller_(std::move(controller)),
      texts_(std::move(texts)),
      hosts_(std::move(hosts)) {
  setObjectName(QStringLiteral("property-dialog"));
  setShowClose(false);
  // Sends the base dialog's dismissals through requestClose, so that they cannot drop a changed
  // draft without asking.
  setDismissHandler([this] { requestClose(); });
  // The widgets must exist before the first state arrives, since onState uses them without
  // checking. The state already in the controller is then drawn by hand.
  build();
  subscription_ = controller_->subscribe([this](const PropertyState& state) { onState(state); });
  onState(controller_->state());
}

PropertyDialog::~PropertyDialog() {
  // Ends the subscription before closing the controller, so that no state reaches a dialog being
  // destroyed.
  subscription_ = {};
  controller_->close();
}

PropertyDialog* PropertyDialog::open(QWidget* opener, const std::string& propertyUid, const PropertyDialogTexts& texts,
                                     const PropertyDialogHosts& hosts) {
  if (!hosts.property) return nullptr;
  auto controller = hosts.property(propertyUid);
  // Loading starts before the dialog subscribes. A state that arrives in between is not lost,
  // because the constructor draws the controller's current state itself.
  controller->add(LoadProperty{});
  auto* dialog = new PropertyDialog(std::move(controller), texts, hosts);
  kits::TyDialog::open(opener, dialog);
  return dialog;
}

// Creates every section whatever the property's type; updateForm later decides which are visible.
// Callbacks here only add events or open questions, so the draft stays with the controller.
void PropertyDialog::build() {
  auto* content = new QWidget;
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // Stands in for the form and keeps some height in the dialog until the property has loaded.
  placeholder_ = new QWidget(content);
  placeholder_->setFixedHeight(120);
  outer->addWidget(placeholder_);

  form_ = new QWidget(content);
  auto* column = new QVBoxLayout(form_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new StyledLabel(texts_.propertyHint, kits::TyText::captionSecondary, form_));
  column->addSpacing(12);

  name_ = new kits::TyTextField(form_);
  name_->setObjectName(QStringLiteral("property-name"));
  name_->setSemanticLabel(texts_.nameLabel);
  // Typing goes straight to the draft. The field is not written back from later states, as react
  // fills it just once.
  name_->setOnChanged([this](const QString& text) { controller_->add(RenameDraft{text.toStdString()}); });
  column->addWidget(new kits::TyFormRow(texts_.nameLabel, name_, form_));
  setInitialFocus(name_->editor());
  column->addSpacing(12);

  type_ = new kits::TyDropdown(form_);
  type_->setObjectName(QStringLiteral("property-type"));
  type_->setFixedButtonWidth(kTypeListWidth);
  type_->setDropdownLabel(texts_.typeLabel);
  typeRow_ = new kits::TyFormRow(texts_.typeLabel, type_, form_);
  column->addWidget(typeRow_);

  warning_ = new QWidget(form_);
  warning_->setObjectName(QStringLiteral("property-type-warning"));
  auto* warningRow = new QHBoxLayout(warning_);
  warningRow->setContentsMargins(0, 4, 0, 0);
  warningRow->setSpacing(8);
  warningRow->addWidget(new kits::FwIcon(FwIcons::warning, 16, warning_), 0, Qt::AlignTop);
  warningText_ = new StyledLabel(QString(), kits::TyText::body, warning_);
  warningText_->setWordWrap(true);
  warningRow->addWidget(warningText_, 1);
  column->addWidget(warning_);

  relation_ = new QWidget(form_);
  auto* relationColumn = new QVBoxLayout(relation_);
  relationColumn->setContentsMargins(0, 0, 0, 0);
  relationColumn->setSpacing(0);
  addPropertySectionLabel(relationColumn, texts_.relationHeading, relation_);
  relationText_ = new StyledLabel(QString(), kits::TyText::body, relation_);
  relationText_->setObjectName(QStringLiteral("property-relation"));
  relationText_->setWordWrap(true);
  relationColumn->addWidget(relationText_);
  column->addWidget(relation_);

  // Both the number and the date section report through this one callback, which passes the key
  // and the optional value on unchanged.
  const ConfigChange change = [this](const std::string& key, std::optional<nlohmann::ordered_json> value) {
    controller_->add(SetDraftConfig{key, std::move(value)});
  };
  number_ = new NumberFormatSection(texts_, change, form_);
  column->addWidget(number_);
  date_ = new DateSettingsSection(texts_, change, form_);
  column->addWidget(date_);

  options_ = new PropertyOptionsEditor(texts_, *controller_, hosts_.colors, form_);
  column->addWidget(options_);

  legacy_ = new QWidget(form_);
  auto* legacyColumn = new QVBoxLayout(legacy_);
  legacyColumn->setContentsMargins(0, 0, 0, 0);
  legacyColumn->setSpacing(0);
  addPropertySectionLabel(legacyColumn, texts_.legacyHeading, legacy_);
  legacyText_ = new StyledLabel(QString(), kits::TyText::body, legacy_);
  legacyText_->setObjectName(QStringLiteral("property-legacy"));
  legacyColumn->addWidget(legacyText_);
  legacyColumn->addSpacing(8);
  auto* buttons = new kits::TyFlowRow(8, QMargins(), legacy_);
  buttons->setFlushStart(true);
  auto* view = new kits::TyButton(texts_.legacyView, kits::TyButtonKind::secondary, buttons);
  view->setObjectName(QStringLiteral("property-legacy-view"));
  view->setOnPressed([this] { showLegacyPages(); });
  auto* discard = new kits::TyButton(texts_.legacyDiscard, kits::TyButtonKind::secondary, buttons);
  discard->setObjectName(QStringLiteral("property-legacy-discard"));
  discard->setOnPressed([this] { confirmDiscardLegacy(); });
  buttons->add(view);
  buttons->add(discard);
  legacyColumn->addWidget(buttons);
  column->addWidget(legacy_);

  column->addSpacing(24);
  auto* remove = new kits::TyButton(texts_.deleteProperty, kits::TyButtonKind::secondary, form_);
  remove->setObjectName(QStringLiteral("property-delete"));
  remove->setIcon(FwIcons::trashCan);
  // Only asks for the deletion; react closes the dialog and offers the undo once the state says
  // deleted.
  remove->setOnPressed([this] { controller_->add(DeleteProperty{}); });
  column->addWidget(remove, 0, Qt::AlignLeft);
  outer->addWidget(form_);
  setContent(content);
}

QLabel* PropertyDialog::typeWarningText() const { return warningText_; }

// Follows the draft's name, so the title changes as the user types. A blank name gives the name of
// the stored type, not of the type chosen in the draft.
QString PropertyDialog::titleFor(const PropertyState& state) const {
  if (!state.draft || !state.property) return texts_.propertyTitle;
  const QString name = QString::fromStdString(state.draft->name);
  return name.trimmed().isEmpty() ? texts_.typeName(state.property->propertyType()) : name;
}

// The layout is redone after the form has shown or hidden its sections. react comes last because
// it may close the dialog.
void PropertyDialog::onState(const PropertyState& state) {
  setTitle(titleFor(state));
  updateForm(state);
  updateActions(state);
  relayout();
  react(state);
}

void PropertyDialog::updateForm(const PropertyState& state) {
  // Both the draft and the stored property are needed below, so until both are there only the
  // placeholder shows.
  const bool loaded = state.draft && state.property;
  placeholder_->setVisible(!loaded);
  form_->setVisible(loaded);
  if (!loaded) return;
  const PropertyDraft& draft = *state.draft;
  const PropertyType stored = state.property->propertyType();
  name_->setPlaceholder(texts_.typeName(draft.type));
  // The list depends only on the stored type, so it is filled on the first loaded state and again
  // if that type changes, for example after a save. Draft edits leave it alone.
  if (shownStoredType_ != stored) {
    shownStoredType_ = stored;
    std::vector<kits::TyDropdownItem> items;
    for (const PropertyType type : offeredTypes(stored)) {
      items.push_back({QVariant(int(type.value())), texts_.typeName(type), propertyTypeIcon(type)});
    }
    type_->setItems(std::move(items));
    if (typeLocked(stored)) {
      type_->setOnChanged({});
    } else {
      type_->setOnChanged([this](const QVariant& value) {
        // Reverses the int conversion made when the items were filled; the two must stay matched.
        controller_->add(ChangeDraftType{PropertyType(PropertyType::Value(value.toInt()))});
      });
    }
    typeRow_->setDescription(typeLocked(stored) ? texts_.typeLocked : texts_.typeChangeHint);
  }
  // Set after the items, so that the list already holds the type to select.
  type_->setValue(QVariant(int(draft.type.value())));

  // Needs both a changed type and values at stake. With a lost count of 3 the warning appears once
  // the draft type differs from the stored one, and choosing the stored type again hides it.
  const bool warn = draft.type != stored && state.lostCount > 0;
  warning_->setVisible(warn);
  if (warn) warningText_->setText(texts_.typeWarning(static_cast<int>(state.lostCount), texts_.typeName(draft.type)));

  // The summary goes by the stored type and waits for the relation's details. No pair name means a
  // one-way relation, while a blank one is still two-way and shows the type's name.
  const bool relation = stored == PropertyType::relation && state.relationInfo;
  relation_->setVisible(relation);
  if (relation) {
    const QString target = pageTitle(state.relationInfo->targetTitle, texts_.untitled);
    if (!state.relationInfo->pairName) {
      relationText_->setText(texts_.relationOneWay(target));
    } else {
      const QString pair = QString::fromStdString(*state.relationInfo->pairName);
      relationText_->setText(
          texts_.relationTwoWay(target, pair.trimmed().isEmpty() ? texts_.typeName(PropertyType::relation) : pair));
    }
  }
  // These sections follow the draft's type, so they change as soon as another type is picked,
  // before saving.
  number_->setVisible(draft.type == PropertyType::number);
  if (draft.type == PropertyType::number) number_->show(draft);
  date_->setVisible(draft.type == PropertyType::date);
  if (draft.type == PropertyType::date) date_->show(draft);
  // A draft just switched to an option type shows its options once saved.
  const bool options = draft.type.hasOptions() && stored.hasOptions();
  options_->setVisible(options);
  // The editor is filled again only if the type or the options differ from what it last showed, so
  // a change elsewhere, such as in the name, does not disturb it.
  if (options && (!shownOptions_ || shownOptions_->first != draft.type || shownOptions_->second != draft.options)) {
    shownOptions_ = std::make_pair(draft.type, draft.options);
    options_->show(draft);
  }
  legacy_->setVisible(state.legacyCount > 0);
  if (state.legacyCount > 0) legacyText_->setText(texts_.legacyCount(static_cast<int>(state.legacyCount)));
}

void PropertyDialog::updateActions(const PropertyState& state) {
  const bool canSave = state.isDirty() && state.status != PropertyStatus::saving;
  // Stays empty when the draft is unchanged or a save is running, so the action then has no
  // SaveProperty to send.
  std::function<void()> save;
  if (canSave) save = [this] { controller_->add(SaveProperty{}); };
  setActions({kits::TyDialogAction{texts_.cancel, [this] { requestClose(); }},
              kits::TyDialogAction{texts_.save, std::move(save), kits::TyButtonKind::primary, true}});
}

void PropertyDialog::react(const PropertyState& state) {
  // Handles each outcome once. Editing after a failure repeats the status with the same serial and
  // is skipped, while a second failure with a new serial, say 2 after 1, is reported again. The
  // starting values match a loading state with serial 0, which therefore does nothing.
  if (state.status == lastStatus_ && state.outcomeSerial == lastOutcome_) return;
  lastStatus_ = state.status;
  lastOutcome_ = state.outcomeSerial;
  // Fills the field from the first draft that gets here and not again, so later states cannot
  // overwrite what the user is typing.
  if (!nameFilled_ && state.draft) {
    nameFilled_ = true;
    name_->setText(QString::fromStdString(state.draft->name));
  }
  NoticeSink* notices = hosts_.notices;
  switch (state.status) {
    case PropertyStatus::saved:
      if (notices) notices->push(this, noticeText(texts_.savedTitle, texts_.savedHint), NoticeKind::success, {});
      closeWithoutResult();
      break;
    case PropertyStatus::failed:
      if (notices) notices->push(this, noticeText(texts_.failedTitle, texts_.failedHint), NoticeKind::error, {});
      break;
    case PropertyStatus::deleted: {
      // The dialog closes right after this, so the undo holds copies of the restore function and
      // uid and does not touch the dialog.
      auto restore = hosts_.restoreProperty;
      const std::string uid = controller_->propertyUid();
      if (notices) {
        notices->push(this, noticeText(texts_.deletedTitle, texts_.deletedHint), NoticeKind::info,
                      restore ? NoticeAction([restore, uid] { restore(uid); }) : NoticeAction());
      }
      closeWithoutResult();
      break;
    }
    case PropertyStatus::notFound:
      closeWithoutResult();
      break;
    default:
      break;
  }
}

void PropertyDialog::requestClose() {
  const PropertyState& state = controller_->state();
  if (!state.isDirty() || state.status == PropertyStatus::saving) {
    closeWithoutResult();
    return;
  }
  // Further clicks outside or dismissals while the question is open must not stack a second one.
  // The answer clears the flag, so a user who stays can be asked again later.
  if (confirmingDiscard_) return;
  confirmingDiscard_ = true;
  QPointer<PropertyDialog> self = this;
  kits::TyUnsavedChangesDialog::open(this, [self](std::optional<bool> leave) {
    if (!self) return;
    self->confirmingDiscard_ = false;
    // Closing the question without an answer counts as staying.
    if (leave.value_or(false)) self->closeWithoutResult();
  });
}

void PropertyDialog::mousePressEvent(QMouseEvent* event) {
  // A left press outside the dialog's surface asks to close and goes no further; other presses get
  // the base handling.
  if (event->button() == Qt::LeftButton && !surfaceGeometry().contains(event->pos())) {
    requestClose();
    return;
  }
  kits::TyDialog::mousePressEvent(event);
}

void PropertyDialog::confirmDiscardLegacy() {
  // The count is read when the question opens and serves only its text. The discard event is added
  // only on a clear yes, and only if the dialog still exists.
  const int count = static_cast<int>(controller_->state().legacyCount);
  QPointer<PropertyDialog> self = this;
  kits::TyConfirmDialog::open(this, texts_.legacyDiscardTitle, texts_.legacyDiscardBody(count), texts_.legacyDiscard,
                              texts_.legacyKeep, [self](std::optional<bool> confirmed) {
                                if (self && confirmed.value_or(false)) self->controller_->add(DiscardLegacyValues{});
                              });
}

void PropertyDialog::showLegacyPages() {
  // The coroutine takes the dialog as a parameter instead of capturing it. Parameters are copied
  // into the coroutine's frame, whereas captures would live in this local lambda, which is gone
  // once the function returns while the pages are still loading.
  auto list = [](PropertyDialog* self) -> QCoro::Task<void> {
    std::vector<Page> pages =
        co_await self->scope_.await([self] { return self->controller_->pagesWithLegacyValues(); });
    const PropertyDialogTexts& texts = self->texts_;
    auto* dialog = new kits::TyDialog(texts.legacyHeading, kits::TyDialogSize::medium);
    dialog->setObjectName(QStringLiteral("property-legacy-pages"));
    dialog->setMessage(texts.legacyListHint);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto open = self->hosts_.openInNewTab;
    for (const Page& page : pages) {
      auto* row = new kits::TyListRow(pageTitle(std::optional<std::string>(page.title), texts.untitled), body);
      row->setObjectName(QString::fromStdString("property-legacy-page-" + page.uid));
      row->setLeading(new kits::FwIcon(FwIcons::fileText, 16));
      row->setSubtitle(texts.legacyCount(1));
      // Rows respond to taps only if the host can open pages. The handler copies the function and
      // the uid, as `pages` is gone by the time a row is tapped.
      if (open) row->setOnTap([open, uid = page.uid] { open(uid); });
      column->addWidget(row);
    }
    dialog->setContent(body);
    QPointer<kits::TyDialog> held = dialog;
    dialog->setActions({kits::TyDialogAction{texts.close, [held] { if (held) held->closeWithoutResult(); },
                                             kits::TyButtonKind::primary, true}});
    kits::TyDialog::open(self, dialog);
  };
  scope_.start(list(this), "collections");
}

}  // namespace vellumo
