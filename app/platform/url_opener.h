// UrlOpener: opens an address (a web page, a new mail) in another
// application. The desktop one asks the system (QDesktopServices); tests
// use a fake that records the addresses.
#pragma once

#include <QtCore/QUrl>

namespace vellumo {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when no application took the address; nothing is shown then.
  virtual bool open(const QUrl& url) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
 public:
  bool open(const QUrl& url) override;
};

}  // namespace vellumo
