// AccountAvatar: the account's picture, a rounded square of `size`: the
// photo when one is cached and not hidden, else the initial on the accent
// colour (the person icon when there is no initial). Clicking it switches
// between the photo and the initial.
//
// UI thread only. Borrows the session and the photo cache (may be null).
#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>
#include <string>

#include "account/account_user.h"
#include "platform/task_scope.h"

namespace vellumo {

class AccountPhotoCache;
class AccountSession;

class AccountAvatar final : public QWidget {
 public:
  AccountAvatar(AccountSession& session, AccountPhotoCache* photos, int size, QWidget* parent = nullptr);

  // Whether the photo is drawn (else the initial tile).
  bool showsPhoto() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void setProfile(std::optional<AccountProfile> profile);
  QCoro::Task<void> loadPhoto(std::string address);
  void toggle();

  AccountSession& session_;
  AccountPhotoCache* photos_;
  int size_;
  std::optional<AccountProfile> profile_;
  QImage photo_;
  std::string photoAddress_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
