// ExternalLinks: opens an address (a web page, a new mail) in another
// application. The desktop one asks the system (QDesktopServices); tests
// use a fake that records the addresses.
#pragma once

#include <QtCore/QUrl>

namespace vellumo {

class ExternalLinks {
 public:
  virtual ~ExternalLinks() = default;
  // False when no application took the address; nothing is shown then.
  virtual bool open(const QUrl& url) = 0;
};

class DesktopExternalLinks final : public ExternalLinks {
 public:
  bool open(const QUrl& url) override;
};

}  // namespace vellumo
