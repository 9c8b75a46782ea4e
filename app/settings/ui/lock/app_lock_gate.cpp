/*
 * Puts a covering screen over a window while the lock controller reports locked, and takes it away
 * when it does not. The gate subscribes to the controller and turns its states into a screen made
 * or dropped; screen_ being set is its record of being locked. The screen follows the same
 * controller on its own to learn of a renewed lock. Its automatic prompts go through check() and
 * then unlock(), while its button calls unlock() directly. The outcome comes back only as a new
 * controller state.
 */
#include "settings/ui/lock/app_lock_gate.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "l10n/app_localizations.h"
#include "l10n/vellumo_core_localizations.h"
#include "settings/lock/app_lock_controller.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

constexpr int kMaxWidth = 400, kMargin = 24, kLogoSize = 72;

StyledLabel* centred(StyledLabel::Style style, QWidget* parent) {
  auto* label = new StyledLabel(QString(), std::move(style), parent);
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

bool isKeyOrShortcut(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
         type == QEvent::Shortcut;
}

}  // namespace

// The count at construction is taken as already seen, so the lock that brought the screen up is
// not counted twice: its prompt comes from promptPending_ starting true.
AppLockScreen::AppLockScreen(AppLockController& lock, AppLockScreenParts parts, QWidget* parent)
    : QWidget(parent), lock_(lock), parts_(std::move(parts)), seenLockCount_(lock.state().lockCount) {
  setObjectName(QStringLiteral("app-lock-screen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setStyleSheet(QStringLiteral("background: transparent;"));
  outer->addWidget(scroll);
  auto* content = new QWidget;
  auto* centre = new QVBoxLayout(content);
  centre->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  centre->addStretch(1);
  auto* column = new QWidget(content);
  column->setMaximumWidth(kMaxWidth);
  auto* items = new QVBoxLayout(column);
  items->setContentsMargins(0, 0, 0, 0);
  items->setSpacing(0);
  if (parts_.logo) {
    QWidget* logo = parts_.logo(column);
    logo->setFixedSize(kLogoSize, kLogoSize);
    logo->setAccessibleName(QString());
    items->addWidget(logo, 0, Qt::AlignHCenter);
    items->addSpacing(24);
  }
  title_ = centred([](const QObject* c) { return kits::TyText::display(c); }, column);
  items->addWidget(title_);
  items->addSpacing(8);
  body_ = centred(
      [](const QObject* c) { return kits::TyText::style(c, 14, kits::FwTheme::secondaryTextColor(c)); }, column);
  items->addWidget(body_);
  items->addSpacing(24);
  button_ = new kits::TyButton(QString(), kits::TyButtonKind::primary, column);
  button_->setObjectName(QStringLiteral("app-lock-unlock"));
  button_->setIcon(kits::FwIcons::lock);
  button_->setOnPressed([this] { unlock(); });
  items->addWidget(button_, 0, Qt::AlignHCenter);
  // As wide as there is room for, up to the maximum, in the middle.
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // A stretch of 100 against 1 and 1 gives the column nearly everything: of 306 points it gets
  // about 300. Given 1000, it stops at its maximum of 400 and the sides share the remaining 600.
  row->addWidget(column, 100);
  row->addStretch(1);
  centre->addLayout(row);
  centre->addStretch(1);
  scroll->setWidget(content);
  retranslate();

  following_ = lock_.subscribe([this](const AppLockState& state) {
    // A state may arrive without a new lock. With 3 seen, another state at 3 is ignored, while one
    // at 4 asks again.
    if (state.lockCount == seenLockCount_) return;
    seenLockCount_ = state.lockCount;
    promptPending_ = true;
    schedule();
  });
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) check();
  });
  kits::FwText::follow(this, this, [this] { update(); });
  // The first check comes after the first frame.
  schedule();
}

AppLockScreen::~AppLockScreen() {
  // The subscription goes first, so no state change can schedule a check on a screen being torn
  // down.
  following_ = Subscription();
  scope_.end();
}

void AppLockScreen::schedule() {
  // The screen is the timer's context object, so a screen deleted before the timer fires gets no
  // call.
  QTimer::singleShot(0, this, [this] { check(); });
}

void AppLockScreen::check() {
  if (!promptPending_) return;
  const bool front = parts_.inForeground ? parts_.inForeground()
                                         : QGuiApplication::applicationState() == Qt::ApplicationActive;
  // Still pending: the return to the foreground asks.
  if (!front) return;
  // Cleared before asking: if the prompt takes the foreground and gives it back, check() runs
  // again and must find nothing pending, or a cancelled prompt would reappear at once.
  promptPending_ = false;
  unlock();
}

// The coroutine lambda captures nothing and takes its values as parameters, since parameters are
// kept in the coroutine's frame while captures would go with the temporary lambda.
void AppLockScreen::unlock() {
  // Each result shows through the controller: unlocked removes the screen,
  // cancelled and failed leave it with its button.
  scope_.start(
      [](AppLockController& lock, QString reason) -> QCoro::Task<void> { co_await lock.unlock(std::move(reason)); }(
          lock_, VellumoCoreLocalizations::of(this).lockReasonOpen()),
      "lock");
}

void AppLockScreen::retranslate() {
  const auto texts = AppLocalizations::maybeOf(this);
  if (!texts) return;
  title_->setText(texts->lockScreenTitle());
  body_->setText(texts->lockScreenBody());
  button_->setLabel(texts->lockScreenUnlock());
}

void AppLockScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kits::FwTheme::of(this).background.toQColor());
}

// An ignored press would be passed on to the parent widget, here the window being covered.
void AppLockScreen::mousePressEvent(QMouseEvent* event) { event->accept(); }

void AppLockScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) retranslate();
}

bool AppLockScreen::focusNextPrevChild(bool) {
  button_->setFocus(Qt::TabFocusReason);
  return true;
}

AppLockGate* AppLockGate::install(QWidget* window, std::shared_ptr<AppLockController> lock, AppLockScreenParts parts) {
  return new AppLockGate(window, std::move(lock), std::move(parts));
}

AppLockGate::AppLockGate(QWidget* window, std::shared_ptr<AppLockController> lock, AppLockScreenParts parts)
    : QObject(window), window_(window), lock_(std::move(lock)), parts_(std::move(parts)) {
  window_->installEventFilter(this);
  following_ = lock_->subscribe([this](const AppLockState& state) { follow(state.locked); });
  // Covers a lock that is already engaged at installation; follow() ignores a state it already
  // shows.
  follow(lock_->state().locked);
}

AppLockGate::~AppLockGate() {
  following_ = Subscription();
  if (screen_) qApp->removeEventFilter(this);
}

void AppLockGate::follow(bool locked) {
  if (locked == static_cast<bool>(screen_)) return;
  if (!locked) {
    qApp->removeEventFilter(this);
    // Later: the unlock that ends the lock may still be running on it.
    screen_->hide();
    screen_->deleteLater();
    // Cleared now, since the pointer would clear itself only on deletion: a lock engaging before
    // then must get a new screen.
    screen_ = nullptr;
    return;
  }
  screen_ = new AppLockScreen(*lock_, parts_, window_);
  screen_->setGeometry(window_->rect());
  screen_->raise();
  screen_->show();
  screen_->setFocus(Qt::OtherFocusReason);
  qApp->installEventFilter(this);
}

bool AppLockGate::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize && screen_) {
    // No layout manages the screen, so its size must be copied by hand.
    screen_->setGeometry(window_->rect());
    return false;
  }
  if (watched == window_ && event->type() == QEvent::ChildAdded && screen_) {
    // A route or notice opened meanwhile goes below the screen.
    QTimer::singleShot(0, screen_, [screen = screen_] { screen->raise(); });
    return false;
  }
  // Keys and shortcuts reach only the screen while locked.
  if (screen_ && isKeyOrShortcut(event->type())) {
    for (QObject* o = watched; o; o = o->parent()) {
      if (o == screen_) return false;
    }
    return true;
  }
  return false;
}

}  // namespace vellumo
