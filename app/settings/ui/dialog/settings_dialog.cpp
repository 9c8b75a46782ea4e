/*
 * Runs the modal settings route: it owns three settings fields, shows one section's page at a
 * time, and asks before unsaved edits are dropped. Pages write into the fields; a field's change
 * comes back through onFieldChanged, which refreshes the Update button and tells the outcome of a
 * save. Update starts the save in the dialog's task scope. Section changes and close requests both
 * go through resolvePendingEdits, and only its true answer lets them continue. Fields adopt the
 * settings state before the dialog subscribes to them, and on destruction the scope and
 * subscriptions end before the fields close.
 */
#include "settings/ui/dialog/settings_dialog.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_media_info.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "kits/tessary/workspace/ui/ty_settings_layout.h"
#include "l10n/app_localizations.h"
#include "settings/app_settings_model.h"
#include "settings/fields/appearance_model.h"
#include "settings/fields/privacy_model.h"
#include "settings/ui/dialog/appearance_section.h"
#include "settings/ui/dialog/settings_rows.h"
#include "ui_services/notice.h"

namespace vellumo {
namespace {

// Raised in the constructor and lowered in the destructor, so a dialog that is hidden and waiting
// for its deferred delete still counts and blocks a new one.
int openDialogs = 0;

// The navigation's order, and also the list settingsSectionNamed searches: a section left out here
// could be neither listed nor found by name.
constexpr std::array<SettingsSectionId, 6> kSections = {SettingsSectionId::appearance, SettingsSectionId::editor,
                                                        SettingsSectionId::privacy,    SettingsSectionId::data,
                                                        SettingsSectionId::account,    SettingsSectionId::more};

QString sectionLabel(const AppLocalizations& t, SettingsSectionId id) {
  switch (id) {
    case SettingsSectionId::appearance: return t.settingsAppearance();
    case SettingsSectionId::editor: return t.settingsEditor();
    case SettingsSectionId::privacy: return t.settingsPrivacy();
    case SettingsSectionId::data: return t.settingsBackupAndData();
    case SettingsSectionId::account: return t.settingsAccount();
    case SettingsSectionId::more: return t.settingsMore();
  }
  return {};
}

kits::FwIcons sectionIcon(SettingsSectionId id) {
  switch (id) {
    case SettingsSectionId::appearance: return kits::FwIcons::colorDesignProfile;
    case SettingsSectionId::editor: return kits::FwIcons::editText;
    case SettingsSectionId::privacy: return kits::FwIcons::lock;
    case SettingsSectionId::data: return kits::FwIcons::archive;
    case SettingsSectionId::account: return kits::FwIcons::person;
    case SettingsSectionId::more: return kits::FwIcons::info;
  }
  return kits::FwIcons::info;
}

// Puts three unrelated field types behind one set of functions, so the rest of the dialog can work
// by index. The lambdas hold a raw pointer, so the slot's functions may be called only while the
// unique_ptr still owns the field. The slot is `auto&` because SettingsDialog::Field is private
// and can't be named here.
template <typename T>
void bindField(std::unique_ptr<T>& field, auto& slot) {
  T* held = field.get();
  slot.dirty = [held] { return held->state().isDirty(); };
  slot.saving = [held] { return held->state().status == SettingsSaveStatus::saving; };
  slot.revert = [held] { held->revert(); };
  slot.save = [held] { return held->save(); };
  slot.revision = [held] { return held->state().revision; };
  slot.status = [held] { return held->state().status; };
  slot.close = [held] { held->close(); };
}

// Watches one kind of inherited value on the host and provides each new one again on the route,
// where the dialog's own widgets look it up.
template <typename T>
void followHost(QObject* host, QObject* route) {
  kits::KitScope<T>::watch(host, route, [route](const T& value) { kits::KitScope<T>::provide(route, value); });
}

}  // namespace

// These names are the navigation's keys: showSections hands them out, and the selection callback
// turns them back into ids with settingsSectionNamed. They are not shown to the person, so they
// stay untranslated.
QString settingsSectionName(SettingsSectionId id) {
  switch (id) {
    case SettingsSectionId::appearance: return QStringLiteral("appearance");
    case SettingsSectionId::editor: return QStringLiteral("editor");
    case SettingsSectionId::privacy: return QStringLiteral("privacy");
    case SettingsSectionId::data: return QStringLiteral("data");
    case SettingsSectionId::account: return QStringLiteral("account");
    case SettingsSectionId::more: return QStringLiteral("more");
  }
  return {};
}

std::optional<SettingsSectionId> settingsSectionNamed(const QString& name) {
  for (SettingsSectionId id : kSections) {
    if (settingsSectionName(id) == name) return id;
  }
  return std::nullopt;
}

int SettingsDialog::openCount() { return openDialogs; }

// Returns null without an opener or while another dialog exists; the deps are then dropped unused.
SettingsDialog* SettingsDialog::open(QWidget* opener, SettingsDialogDeps deps, SettingsSectionId first) {
  if (!opener || openDialogs > 0) return nullptr;
  auto* dialog = new SettingsDialog(std::move(deps), first, opener);
  kits::OverlayHost* host = kits::OverlayHost::of(opener);
  host->push(opener, dialog);
  // A route keeps the looks it was opened with; this one changes them, so
  // it takes the window's new theme, font and text scale as they come.
  followHost<kits::AppTheme>(host, dialog);
  followHost<kits::FwConfig>(host, dialog);
  followHost<kits::FwMediaInfo>(host, dialog);
  return dialog;
}

SettingsDialog::SettingsDialog(SettingsDialogDeps deps, SettingsSectionId first, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), current_(first) {
  ++openDialogs;
  setObjectName(QStringLiteral("settings-route"));
  appearance_ = deps_.appearance();
  editor_ = deps_.editor();
  privacy_ = deps_.privacy();
  // The slot numbers are a contract with fieldIndexOf: appearance 0, editor 1, privacy 2. The
  // subscriptions below and the list in closeAfterPending use the same numbers.
  bindField(appearance_, fields_[0]);
  bindField(editor_, fields_[1]);
  bindField(privacy_, fields_[2]);
  // Without a settings model the fields start from a default state.
  static const AppSettingsState kBeforeLoad;
  const AppSettingsState& source = deps_.settings ? deps_.settings->state() : kBeforeLoad;
  appearance_->adoptSource(source);
  editor_->adoptSource(source);
  privacy_->adoptSource(source);
  if (deps_.settings) {
    settingsFollowing_ = deps_.settings->subscribe([this](const AppSettingsState& state) {
      // The privacy field reads the lock and telemetry, not this state.
      appearance_->adoptSource(state);
      editor_->adoptSource(state);
    });
  }
  // Takes each field's present revision as already seen, so that only a later change is reported.
  // If a field stands at 4, the notice comes when it reaches 5, and further notifications at 5
  // stay silent.
  for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i].seenRevision = fields_[i].revision();
  fields_[0].following = appearance_->subscribe([this](const auto&) { onFieldChanged(0); });
  fields_[1].following = editor_->subscribe([this](const auto&) { onFieldChanged(1); });
  fields_[2].following = privacy_->subscribe([this](const auto&) { onFieldChanged(2); });

  layout_ = new kits::TySettingsLayout;
  layout_->setObjectName(QStringLiteral("settings-dialog"));
  layout_->setOnSelect([this](const QString& name) {
    if (auto target = settingsSectionNamed(name)) selectSection(*target);
  });
  layout_->setOnClose([this] { requestClose(); });
  frame_ = new kits::TySettingsDialog(layout_, AppLocalizations::of(parent).settingsAction(), {880, 600}, this);
  frame_->setOnDismiss([this] { requestClose(); });
  showSections();
  showPage();
  // The kits' controls read the theme as they paint: a saved theme shows at
  // once on the open dialog too.
  kits::FwText::follow(this, this, [this] {
    for (QWidget* child : findChildren<QWidget*>()) child->update();
    update();
  });
}

SettingsDialog::~SettingsDialog() {
  --openDialogs;
  // The order matters: running saves end first, then the subscriptions go, so closing a field can
  // no longer call back into a half-destroyed dialog.
  scope_.end();
  settingsFollowing_ = Subscription();
  for (Field& field : fields_) field.following = Subscription();
  for (Field& field : fields_) field.close();
}

std::optional<std::size_t> SettingsDialog::fieldIndexOf(SettingsSectionId id) {
  switch (id) {
    case SettingsSectionId::appearance: return 0;
    case SettingsSectionId::editor: return 1;
    case SettingsSectionId::privacy: return 2;
    default: return std::nullopt;
  }
}

bool SettingsDialog::anyDirty() const {
  return std::any_of(fields_.begin(), fields_.end(), [](const Field& f) { return f.dirty(); });
}

// Also used to put the navigation's highlight back on current_ when a section change is refused.
void SettingsDialog::showSections() {
  const AppLocalizations t = AppLocalizations::of(this);
  layout_->setTitle(t.settingsAction());
  std::vector<kits::TySettingsSection> sections;
  for (SettingsSectionId id : kSections) sections.push_back({settingsSectionName(id), sectionLabel(t, id), sectionIcon(id), true});
  layout_->setSections(std::move(sections), settingsSectionName(current_));
}

QWidget* SettingsDialog::makePage(SettingsSectionId id) {
  switch (id) {
    case SettingsSectionId::appearance: return new AppearanceSection(*appearance_, this);
    case SettingsSectionId::editor: return new EditorSection(*editor_, this);
    case SettingsSectionId::privacy:
      return new PrivacySection(*privacy_, deps_.lockAvailable, deps_.windows, deps_.privacy_, this);
    case SettingsSectionId::data: {
      // Works on a copy so the two callbacks can be wrapped. One that is empty stays empty, so the
      // page can still tell that it was not given.
      DataSectionDeps page = deps_.data;
      // Both close the settings first, after resolving unsaved edits.
      if (deps_.data.showTrash) page.showTrash = [this, go = deps_.data.showTrash] { closeAfterPending(go); };
      if (deps_.data.showArchive) page.showArchive = [this, go = deps_.data.showArchive] { closeAfterPending(go); };
      return new DataSettingsSection(std::move(page), this);
    }
    case SettingsSectionId::account: {
      if (deps_.account) return deps_.account(this);
      // Until the account page is in the build.
      auto* empty = new kits::TyEmptyState(sectionLabel(AppLocalizations::of(this), id), this);
      empty->setObjectName(QStringLiteral("settings-account"));
      empty->setIcon(kits::FwIcons::person);
      empty->setMessage(AppLocalizations::of(this).comingInFutureVersion());
      return empty;
    }
    case SettingsSectionId::more: return new MoreSection(deps_.more, this);
  }
  return new QWidget(this);
}

void SettingsDialog::showPage() {
  // The page shown goes now, not later: a page waiting for its deferred
  // delete outside the window would hear the window's events without its
  // texts.
  delete page_.data();
  QWidget* made = makePage(current_);
  // Keeps the name a page gave itself; only an unnamed page gets the general one.
  made->setObjectName(made->objectName().isEmpty() ? QStringLiteral("settings-page") : made->objectName());
  page_ = made;
  layout_->setContent(made);
  showFooter();
}

// Picks one of three footers: a caption on the last section, none for sections without a field,
// and the Update button for the rest. The first two replace the footer and clear update_, so the
// next section with a field builds a new button.
void SettingsDialog::showFooter() {
  const AppLocalizations t = AppLocalizations::of(this);
  if (current_ == SettingsSectionId::more) {
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    auto* made = static_cast<QLabel*>(SettingsRows::caption(t.madeIn(), footer));
    // One line at the footer's end, as short as the sentence is.
    made->setWordWrap(false);
    row->addWidget(made);
    layout_->setFooter(footer);
    update_ = nullptr;
    return;
  }
  const std::optional<std::size_t> index = fieldIndexOf(current_);
  if (!index) {
    layout_->setFooter(nullptr);
    update_ = nullptr;
    return;
  }
  // Between two sections with fields the button is reused, and only its handler changes below.
  if (!update_) {
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    update_ = SettingsRows::button("settings-update", t.propertyUpdate(), kits::TyButtonKind::primary, {}, footer);
    row->addWidget(update_);
    layout_->setFooter(footer);
  }
  const Field& field = fields_[*index];
  std::function<void()> save;
  // An empty handler disables the button: there is nothing to save, or a save is already running
  // and must not be started twice.
  if (field.dirty() && !field.saving()) {
    save = [this, i = *index] { scope_.start(fields_[i].save(), "settings"); };
  }
  update_->setOnPressed(std::move(save));
}

// Called on every notification of a field, including plain edits. Only a revision not seen before
// counts as an outcome and may raise a notice; it is recorded first, so a notification arriving
// while `saved` runs does not report it again.
void SettingsDialog::onFieldChanged(std::size_t index) {
  Field& field = fields_[index];
  const int revision = field.revision();
  if (revision != field.seenRevision) {
    field.seenRevision = revision;
    // A saved language applies in `saved`: the notice speaks it already.
    if (field.status() == SettingsSaveStatus::saved && deps_.saved) deps_.saved();
    const AppLocalizations t = AppLocalizations::of(this);
    const auto tell = [this](const QString& text, NoticeKind kind) {
      if (deps_.notify) deps_.notify(this, text, kind);
    };
    switch (field.status()) {
      case SettingsSaveStatus::saved:
        tell(t.settingUpdated(), NoticeKind::success);
        break;
      case SettingsSaveStatus::failed: tell(t.settingUpdateFailed(), NoticeKind::error); break;
      case SettingsSaveStatus::cancelled: tell(t.authenticationCancelled(), NoticeKind::info); break;
      case SettingsSaveStatus::notConfigured: tell(t.noSystemAuthentication(), NoticeKind::error); break;
      case SettingsSaveStatus::ready:
      case SettingsSaveStatus::saving: break;
    }
  }
  // A save can finish after the person has moved to another section. Its notice still appears, but
  // the footer belongs to the section shown and is left alone.
  if (fieldIndexOf(current_) == index) showFooter();
}

// Calls `then` with true when the caller may go on and false when it must stay. With no dirty
// field the call comes before this returns; otherwise it comes with the answer, or not at all if
// the dialog is gone by then. For fields {0, 1, 2} with 0 and 2 dirty, one question covers both,
// and a yes reverts just those two.
void SettingsDialog::resolvePendingEdits(std::vector<std::size_t> fields, std::function<void(bool)> then) {
  std::vector<std::size_t> dirty;
  for (std::size_t i : fields) {
    if (fields_[i].dirty()) dirty.push_back(i);
  }
  if (dirty.empty()) {
    then(true);
    return;
  }
  // One question at a time: a second request while it shows stays.
  if (confirming_) {
    then(false);
    return;
  }
  confirming_ = true;
  QPointer<SettingsDialog> self = this;
  kits::TyUnsavedChangesDialog::open(this, [self, dirty, then = std::move(then)](std::optional<bool> leave) {
    if (!self) return;
    self->confirming_ = false;
    // Closing the question without an answer counts as staying.
    if (!leave.value_or(false)) {
      then(false);
      return;
    }
    for (std::size_t i : dirty) {
      // A field that is being saved is not reverted; its save goes on.
      if (!self->fields_[i].saving()) self->fields_[i].revert();
    }
    then(true);
  });
}

// Only the current section's field is asked about. A section without one gives an empty list, and
// the switch happens at once.
void SettingsDialog::selectSection(SettingsSectionId target) {
  if (target == current_) return;
  std::vector<std::size_t> pending;
  if (auto index = fieldIndexOf(current_)) pending.push_back(*index);
  QPointer<SettingsDialog> self = this;
  resolvePendingEdits(pending, [self, target](bool leave) {
    if (!self) return;
    if (!leave) {
      // The navigation keeps showing the section that stays.
      self->showSections();
      return;
    }
    self->current_ = target;
    self->showSections();
    self->showPage();
  });
}

void SettingsDialog::requestClose() { closeAfterPending({}); }

// `then` runs only if the dialog really closes, and after pop(). A refusal drops it, and so does a
// question that is already showing.
void SettingsDialog::closeAfterPending(std::function<void()> then) {
  if (closing_) return;
  QPointer<SettingsDialog> self = this;
  resolvePendingEdits({0, 1, 2}, [self, then = std::move(then)](bool leave) {
    if (!self || !leave) return;
    self->pop();
    if (then) then();
  });
}

// Sets closing_ first so a repeated request is ignored. If the host does not hold this dialog as a
// route, as when it was constructed directly, the dialog hides and deletes itself.
void SettingsDialog::pop() {
  closing_ = true;
  if (kits::OverlayHost* host = kits::OverlayHost::of(this); host && host->removeRoute(this)) return;
  hide();
  deleteLater();
}

void SettingsDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The barrier is black at 115 of 255, about 45 percent, so the window behind stays visible.
  p.fillRect(rect(), QColor(0, 0, 0, 115));
}

void SettingsDialog::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Fits the frame before centring it, since move() needs its final size. In a 1200 by 800 window,
  // a frame of 880 by 600 lands at 160, 100.
  frame_->fitTo(QSizeF(size()));
  frame_->move((width() - frame_->width()) / 2, (height() - frame_->height()) / 2);
}

void SettingsDialog::mousePressEvent(QMouseEvent* event) {
  // A press on the barrier asks to close, through the same guard.
  if (event->button() == Qt::LeftButton && !frame_->geometry().contains(event->pos())) {
    requestClose();
    return;
  }
  QWidget::mousePressEvent(event);
}

void SettingsDialog::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A saved language speaks at once, on the page shown too.
  if (event->type() == QEvent::LanguageChange && layout_) {
    // Clearing update_ makes showFooter build a new button with the new language's label instead
    // of reusing the old one. Unsaved edits survive the new page because they live in the fields.
    // The check on layout_ covers events that arrive before the constructor has made it.
    showSections();
    update_ = nullptr;
    showPage();
  }
}

}  // namespace vellumo
