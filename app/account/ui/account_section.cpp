/*
 * Draws the account page as one replaceable view, chosen by whether the model holds a profile. The
 * model's changed signal leads to rebuild(), which throws the old view away and builds the
 * signed-in or signed-out one from the current state. Button presses start coroutines in scope_,
 * which call into the actions or the sync callback and may then ask the model to load the devices
 * again. State that must survive a rebuild, such as syncNowBusy_, therefore lives in the section
 * and not in its widgets.
 */
#include "account/ui/account_section.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>

#include <functional>

#include "account/account_section_model.h"
#include "account/account_session.h"
#include "account/ui/account_actions.h"
#include "account/ui/account_avatar.h"
#include "account/ui/sign_in_dialog.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_form_row.h"
#include "kits/tessary/ui/ty_skeleton_list.h"
#include "l10n/app_localizations.h"
#include "l10n/date_formats.h"
#include "l10n/orbisk_sync_localizations.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {

namespace {

constexpr int kAvatarSize = 48;
constexpr int kFirstHeadingGap = 16;
constexpr int kHeadingDivider = 24;
constexpr int kOptionsDivider = 16;
constexpr int kHeadingBelow = 4;

StyledLabel* text(const QString& value, StyledLabel::Style style, QWidget* parent) {
  auto* label = new StyledLabel(value, std::move(style), parent);
  label->setWordWrap(true);
  return label;
}

// Passed by name as a label style, like mutedBody, so the theme is looked up from the context
// given at the call and no fixed style is stored.
kits::FwTextStyle muted(const QObject* context) { return kits::TyText::captionSecondary(context); }
kits::FwTextStyle mutedBody(const QObject* context) {
  return kits::TyText::style(context, 13, kits::FwTheme::of(context).textSecondary);
}

// A thin line in the middle of a gap of `height`.
QWidget* divider(int height, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setFixedHeight(height);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* line = new QFrame(box);
  line->setFrameShape(QFrame::HLine);
  // The layout centres a line of fixed height in its taller box: with a height of 24, 23 pixels
  // are left over, so about 11 or 12 lie on either side.
  line->setFixedHeight(1);
  // HexArgb writes the alpha too, so a translucent theme colour stays translucent in the style
  // sheet. The colour is read once, when the divider is built.
  line->setStyleSheet(QString("background: %1; border: none;")
                          .arg(kits::FwTheme::of(parent).divider.toQColor().name(QColor::HexArgb)));
  layout->addWidget(line);
  return box;
}

// One of the account options: its title and hint, and the button that
// runs it at the row's end.
kits::TyFormRow* optionRow(const QString& title, const QString& hint, const QString& button, const char* name,
                           std::function<void()> onPressed, QWidget* parent) {
  auto* press = new kits::TyButton(button, kits::TyButtonKind::secondary, parent);
  press->setObjectName(name);
  press->setOnPressed(std::move(onPressed));
  auto* row = new kits::TyFormRow(title, press, parent);
  row->setDescription(hint);
  row->setTrailingControl(true);
  return row;
}

// The first heading follows the intro text and gets plain space, 16 high. Later ones get a 24 high
// divider that sets them apart from the section above.
void addHeading(QVBoxLayout* column, const QString& title, bool first, QWidget* parent) {
  if (first) {
    column->addSpacing(kFirstHeadingGap);
  } else {
    column->addWidget(divider(kHeadingDivider, parent));
  }
  auto* heading = text(title, kits::TyText::titleStrong, parent);
  heading->setAccessibleDescription("heading");
  column->addWidget(heading);
  column->addSpacing(kHeadingBelow);
}

bool isComputer(const std::string& platform) {
  return platform == "macos" || platform == "windows" || platform == "linux";
}

// Call it for a platform that isComputer() accepts, as seenText() does: a name other than "macos"
// and "windows" gets the Linux label.
QString platformLabel(const OrbiskSyncLocalizations& sync, const std::string& platform) {
  if (platform == "macos") return sync.platformMac();
  if (platform == "windows") return sync.platformWindows();
  return sync.platformLinux();
}

QString seenText(const QObject* context, const DeviceEntry& entry) {
  const auto sync = OrbiskSyncLocalizations::of(context);
  // The raw tick count is taken as milliseconds, so lastSeenAt must count in them: 86400000 is the
  // start of 2 January 1970 in UTC, which is then moved to local time.
  const QDateTime seen = QDateTime::fromMSecsSinceEpoch(entry.lastSeenAt.time_since_epoch().count()).toLocalTime();
  const QString date = DateFormats::shared().formatSkeleton(seen, "yMdjm", sync.localeName());
  const QString seenOn = sync.deviceSeenOn(date);
  // Platforms outside the three known computers have no label here, so their text is the date
  // alone.
  if (!isComputer(entry.platform)) return seenOn;
  return sync.deviceDetails(platformLabel(sync, entry.platform), seenOn);
}

// A label in the accent colour on a faint tint of the same colour. The tint is painted by this
// widget and the text by a child, which Qt draws on top of it.
class ThisDeviceBadge final : public QWidget {
 public:
  ThisDeviceBadge(const QString& label, QWidget* parent) : QWidget(parent) {
    // Compact, so that it never reads as one of the row's buttons.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->addWidget(new StyledLabel(label, [](const QObject* c) {
      auto style = kits::TyText::style(c, 13, kits::FwTheme::of(c).accent);
      style.weight = 500;
      return style;
    }, this));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // An alpha of 0.12 is about 31 of 255, faint enough to keep the accent-coloured text readable.
    painter.setBrush(kits::FwTheme::of(this).accent.withAlpha(0.12).toQColor());
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
  }
};

}  // namespace

AccountSection::AccountSection(Parts parts, QWidget* parent) : QWidget(parent), parts_(std::move(parts)) {
  setObjectName("settings-account");
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  // Needed before the first rebuild(), which reads the model's state, just as column_ must exist
  // to take the view.
  model_ = std::make_unique<AccountSectionModel>(parts_.session);
  // With `this` as the context object, Qt drops the connection when the section goes.
  QObject::connect(model_.get(), &AccountSectionModel::changed, this, [this] { rebuild(); });
  rebuild();
}

// Defined here because the header just declares AccountSectionModel, and the unique_ptr needs the
// full type to delete it.
AccountSection::~AccountSection() = default;

// Replaces the whole view; nothing is carried over from the old widgets, so what they show must
// come from the model or from members.
void AccountSection::rebuild() {
  if (view_ != nullptr) {
    // A rebuild can run inside a press handler of the old view, as with the sync button, so the
    // view is deleted later and not under its own caller. Hiding it keeps both views from showing
    // together until then.
    view_->hide();
    view_->deleteLater();
  }
  view_ = model_->state().profile ? signedInView() : signedOutView();
  column_->addWidget(view_);
}

QWidget* AccountSection::signedOutView() {
  auto* view = new QWidget(this);
  const auto app = AppLocalizations::of(this);
  const auto sync = OrbiskSyncLocalizations::of(this);
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(text(app.accountPitch(), kits::TyText::body, view));
  auto* signIn = new kits::TyButton(sync.signIn(), kits::TyButtonKind::primary, view);
  signIn->setObjectName("settings-account-sign-in");
  signIn->setOnPressed([this] {
    // No device reload is requested after signing in; the switch to the other view comes through
    // the model's changed signal.
    scope_.start(run([this] { return SignInDialog::show(this, parts_.actions); }, false), "sync");
  });
  auto* row = new kits::TyFormRow(sync.syncRowTitle(), signIn, view);
  row->setDescription(sync.syncOff());
  row->setTrailingControl(true);
  column->addWidget(row);
  column->addStretch(1);
  return view;
}

QWidget* AccountSection::signedInView() {
  auto* view = new QWidget(this);
  const auto app = AppLocalizations::of(this);
  const auto sync = OrbiskSyncLocalizations::of(this);
  // Dereferenced without a check because rebuild() calls this method just when a profile is set.
  const AccountProfile& profile = *model_->state().profile;
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* header = new QHBoxLayout();
  header->setSpacing(12);
  header->addWidget(new AccountAvatar(parts_.session, parts_.photos, kAvatarSize, view));
  auto* names = new QVBoxLayout();
  names->setSpacing(2);
  const QString display = QString::fromStdString(profile.user.displayName.value_or("")).trimmed();
  const QString email = QString::fromStdString(profile.user.email.value_or(""));
  // The first text that isn't empty wins: display name, then e-mail, then the user's label. A
  // display name of spaces counts as empty after the trim.
  const QString name =
      !display.isEmpty() ? display : !email.isEmpty() ? email : QString::fromStdString(profile.user.label());
  names->addStretch(1);
  names->addWidget(text(name, kits::TyText::titleStrong, view));
  // The e-mail gets its own line just when the display name is the title; otherwise the title
  // already shows it, and it would appear twice.
  if (!display.isEmpty() && !email.isEmpty()) names->addWidget(text(email, muted, view));
  names->addStretch(1);
  header->addLayout(names, 1);
  column->addLayout(header);
  column->addSpacing(8);
  column->addWidget(text(app.syncIntro(), kits::TyText::body, view));

  addHeading(column, sync.syncSectionTitle(), true, view);
  auto* status = new QWidget(view);
  auto* statusRow = new QHBoxLayout(status);
  statusRow->setContentsMargins(0, 0, 0, 0);
  statusRow->setSpacing(12);
  auto* statusText = text(sync.notSyncedYet(), kits::TyText::body, status);
  statusText->setObjectName("settings-account-status");
  statusRow->addWidget(statusText, 1);
  auto* syncNow = new kits::TyButton(sync.syncNow(), kits::TyButtonKind::secondary, status);
  syncNow->setObjectName("settings-account-sync-now");
  syncNow->setIcon(kits::FwIcons::reload);
  // The button is new after each rebuild, so its state is taken from the member. This is how the
  // rebuild() in runSyncNow() disables it.
  syncNow->setEnabled(!syncNowBusy_);
  syncNow->setOnPressed([this] { scope_.start(runSyncNow(), "sync"); });
  statusRow->addWidget(syncNow);
  // At the row's end, like every other control of the section.
  auto* statusFormRow = new kits::TyFormRow(sync.statusLabel(), status, view);
  statusFormRow->setTrailingControl(true);
  column->addWidget(statusFormRow);

  addHeading(column, sync.devices(), false, view);
  column->addWidget(text(sync.devicesHint(), mutedBody, view));
  column->addWidget(deviceList(view));

  addHeading(column, sync.accountOptions(), false, view);
  column->addWidget(optionRow(
      app.signOutThisComputer(), app.signOutThisComputerHint(), sync.signOutButton(), "settings-account-sign-out",
      [this] { scope_.start(run([this] { return parts_.actions.signOut(this); }, false), "sync"); }, view));
  column->addWidget(divider(kOptionsDivider, view));
  column->addWidget(optionRow(
      sync.deleteAccount(), sync.deleteAccountHint(), sync.deleteAccountButton(), "settings-account-delete",
      [this] { scope_.start(run([this] { return parts_.actions.deleteAccount(this); }, false), "sync"); }, view));
  column->addStretch(1);
  return view;
}

QWidget* AccountSection::deviceList(QWidget* parent) {
  auto* list = new QWidget(parent);
  list->setObjectName("settings-account-devices");
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 4, 0, 0);
  column->setSpacing(10);
  const auto sync = OrbiskSyncLocalizations::of(this);
  const auto& state = model_->state();
  // Loading and failed return their own content from the switch. Ready goes on to the entries, so
  // an empty list is reported as "no devices" after a load that succeeded and not while one is
  // pending.
  switch (state.devices) {
    case AccountSectionModel::Devices::loading:
      column->addWidget(new kits::TySkeletonList(2, list));
      return list;
    case AccountSectionModel::Devices::failed: {
      auto* row = new QHBoxLayout();
      row->addWidget(text(AppLocalizations::of(this).devicesLoadFailed(), kits::TyText::body, list), 1);
      auto* retry = new kits::TyButton(sync.tryAgain(), kits::TyButtonKind::secondary, list);
      retry->setObjectName("settings-account-devices-retry");
      // The press just asks for a load; the list is drawn again when the model signals a change.
      retry->setOnPressed([this] { model_->loadDevices(); });
      row->addWidget(retry);
      column->addLayout(row);
      return list;
    }
    case AccountSectionModel::Devices::ready:
      break;
  }
  if (state.entries.empty()) {
    column->addWidget(text(sync.noDevices(), mutedBody, list));
    return list;
  }
  for (const DeviceEntry& entry : state.entries) {
    auto* row = new QWidget(list);
    row->setObjectName(QString::fromStdString("settings-account-device-" + entry.id));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // Whatever isn't one of the three computer platforms gets the phone icon, including an empty
    // or unknown name.
    line->addWidget(new kits::FwIcon(isComputer(entry.platform) ? kits::FwIcons::laptop : kits::FwIcons::cellphoneDevice,
                                     20, row));
    auto* names = new QVBoxLayout();
    names->setSpacing(0);
    names->addWidget(text(QString::fromStdString(entry.name), kits::TyText::body, row));
    names->addWidget(text(seenText(this, entry), muted, row));
    line->addLayout(names, 1);
    // This computer has a badge in place of the button; it is signed out through the account
    // options below the list.
    if (entry.current) {
      line->addWidget(new ThisDeviceBadge(sync.thisComputer(), row), 0, Qt::AlignVCenter);
    } else {
      auto* revoke = new kits::TyButton(sync.signOutDevice(), kits::TyButtonKind::secondary, row);
      revoke->setObjectName(QString::fromStdString("settings-account-revoke-" + entry.id));
      // The entry is copied, because a reload may replace the model's entries while the action
      // waits. The inner lambda holds its own copy, since a rebuild can destroy the button and
      // with it the outer one.
      revoke->setOnPressed([this, entry] {
        scope_.start(run([this, entry] { return parts_.actions.revokeDevice(this, entry); }, true), "sync");
      });
      line->addWidget(revoke);
    }
    column->addWidget(row);
  }
  return list;
}

// Runs one account action and, if it answers true, reloads the devices when asked to. The action
// is taken by value so that it lives in the coroutine frame while its task is suspended.
QCoro::Task<void> AccountSection::run(std::function<QCoro::Task<bool>()> action, bool reloadAfter) {
  // Waiting through scope_ ties the rest of this coroutine to the section: the scope ends before
  // the other members go, so model_ is still there on resuming.
  const bool done = co_await scope_.await([&] { return action(); });
  // An action that answers false leaves the device list as it is.
  if (done && reloadAfter) model_->loadDevices();
}

// Marks the section busy, waits for a sync cycle, then refreshes the devices. The flag is tested
// and set before the first wait, so a second press during a cycle returns at once.
QCoro::Task<void> AccountSection::runSyncNow() {
  if (syncNowBusy_) co_return;
  syncNowBusy_ = true;
  // Disables the button by building a new one that reads the flag set above.
  rebuild();
  // Without a callback there is nothing to wait for, and the devices are still loaded again.
  if (parts_.syncNow) co_await scope_.await([&] { return parts_.syncNow(); });
  // Cleared before the load, so that a rebuild caused by the model's change finds the button
  // enabled again.
  syncNowBusy_ = false;
  model_->loadDevices();
}

QWidget* makeAccountSection(AccountSection::Parts parts, QWidget* parent) {
  return new AccountSection(std::move(parts), parent);
}

}  // namespace vellumo
