/*
 * Draws the account picture and keeps it in step with the session's profile. A profile arrives in
 * setProfile, which drops the photo or starts loadPhoto; that finds the file, decodes it on a
 * worker and stores the image with its address. Painting picks the photo only when image, address
 * and profile agree. A click or key press asks the session to flip the hidden flag. Loads may
 * overlap, so each one compares its address with the current profile after every wait.
 */
#include "account/ui/account_avatar.h"

#include <QtGui/QImageReader>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWindow>

#include <cmath>

#include "account/account_photo_cache.h"
#include "account/account_session.h"
#include "account/avatar_initial.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "l10n/orbisk_sync_localizations.h"
#include "platform/cross_thread_call.h"

namespace vellumo {

namespace {

// The tile's corner radius, a fixed share of its side.
double cornerRadius(int size) { return 2.0 * size / 7.0; }

}  // namespace

AccountAvatar::AccountAvatar(AccountSession& session, AccountPhotoCache* photos, int size, QWidget* parent)
    : QWidget(parent), session_(session), photos_(photos), size_(size) {
  setObjectName("settings-account-avatar");
  setFixedSize(size, size);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setToolTip(AppLocalizations::of(parent).accountPictureHint());
  setAccessibleName(OrbiskSyncLocalizations::of(parent).profileImage());
  // Connected before the profile is read and the lookup starts, so that a change made from here on
  // is not missed.
  QObject::connect(&session_, &AccountSession::profileChanged, this,
                   [this](std::optional<AccountProfile> profile) { setProfile(std::move(profile)); });
  setProfile(session_.profile());
  scope_.start(session_.lookupProviderPhoto(), "sync");
}

bool AccountAvatar::showsPhoto() const {
  // setProfile leaves the old image in place while a new address loads; comparing the addresses
  // shows the initial during that time instead of the previous photo.
  return profile_ && !profile_->photoHidden && !photo_.isNull() && profile_->photoUrl == photoAddress_;
}

void AccountAvatar::setProfile(std::optional<AccountProfile> profile) {
  profile_ = std::move(profile);
  // No profile, no address and an empty address all become the empty text, which drops the photo.
  const std::string address = profile_ && profile_->photoUrl ? *profile_->photoUrl : std::string();
  if (address.empty()) {
    photo_ = QImage();
    photoAddress_.clear();
  } else if (address != photoAddress_ || photo_.isNull()) {
    // A null image is tried again for the same address too, since an earlier load may have found
    // no file or failed to decode it.
    scope_.start(loadPhoto(address), "sync");
  }
  update();
}

QCoro::Task<void> AccountAvatar::loadPhoto(std::string address) {
  if (photos_ == nullptr) co_return;
  AccountPhotoCache::File file = photos_->cached(address);
  if (!file) file = co_await scope_.await([&] { return photos_->get(address); });
  // If the profile moved from one address to another during the wait, the late file of the first
  // is dropped here.
  if (!file || !profile_ || profile_->photoUrl != address) co_return;
  // Decoded at the size it is drawn, on a worker: never the whole picture
  // on the UI thread.
  const qreal ratio = window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio() : 3.0;
  // Rounded up so the image is not short of pixels: size 57 at ratio 1.5 is 85.5 and becomes 86.
  // Without a window handle the ratio is taken as 3.0.
  const int side = int(std::ceil(size_ * ratio));
  const QString path = QString::fromStdString(file->string());
  QImage image = co_await scope_.await([&] {
    return runInBackground([path, side] {
      QImageReader reader(path);
      const QSize natural = reader.size();
      // Expanding makes the shorter side fill the tile: a picture of 400 by 200 with side 86 is
      // read as 172 by 86. When the size can't be told beforehand, it is read unscaled.
      if (natural.isValid()) reader.setScaledSize(natural.scaled(side, side, Qt::KeepAspectRatioByExpanding));
      return reader.read();
    });
  });
  // Decoding was another wait, so the address is tested again before the members are replaced. A
  // failed decode stores a null image, and the initial is drawn.
  if (!profile_ || profile_->photoUrl != address) co_return;
  photo_ = std::move(image);
  photoAddress_ = address;
  update();
}

void AccountAvatar::paintEvent(QPaintEvent*) {
  if (!profile_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0, 0, size_, size_);
  QPainterPath clip;
  clip.addRoundedRect(box, cornerRadius(size_), cornerRadius(size_));
  const kits::FwTheme& theme = kits::FwTheme::of(this);
  if (showsPhoto()) {
    painter.setClipPath(clip);
    // Centred, with the overhang cut off by the clip: 172 by 86 in a box of 57 becomes 114 by 57
    // and loses 28.5 on the left and on the right.
    const QSizeF scaled = QSizeF(photo_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(),
                        scaled.height());
    painter.drawImage(target, photo_);
  } else {
    painter.fillPath(clip, theme.accent.toQColor());
    const LocalizationScope* scope = LocalizationScope::find(this);
    const std::optional<QString> language =
        scope ? std::optional<QString>(QString::fromStdString(scope->locale().language)) : std::nullopt;
    const QString initial = AvatarInitial::of(*profile_, language);
    if (initial.isEmpty()) {
      const double side = 0.6 * size_;
      kits::FwIconPicture picture = kits::FwIconPicture::picture(this, kits::FwIcons::person);
      picture.color = theme.onAccent;
      picture.paint(painter, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), side);
    } else {
      QFont font = this->font();
      font.setPixelSize(int(std::round(0.4 * size_)));
      font.setWeight(QFont::Medium);
      painter.setFont(font);
      painter.setPen(theme.onAccent.toQColor());
      painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, initial);
    }
  }
  if (hasFocus()) {
    painter.setClipping(false);
    QPen ring(theme.accent.toQColor(), 2);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the whole ring
    // inside the widget.
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), cornerRadius(size_), cornerRadius(size_));
  }
}

void AccountAvatar::toggle() {
  if (!profile_) return;
  // profile_ is left alone here; the picture changes when profileChanged brings the new profile to
  // setProfile.
  scope_.start(session_.setPhotoHidden(!profile_->photoHidden), "sync");
}

void AccountAvatar::mousePressEvent(QMouseEvent*) { toggle(); }

void AccountAvatar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    toggle();
    return;
  }
  // Other keys go to the base class, which ignores those it has no use for and so lets the parent
  // widget have them.
  QWidget::keyPressEvent(event);
}

void AccountAvatar::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The ring is drawn from hasFocus(), so gaining or losing focus needs a repaint.
  update();
}

void AccountAvatar::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace vellumo
