/*
 * Hands valid URLs to the desktop and turns down invalid ones.
 */
#include "platform/external_links.h"

#include <QtGui/QDesktopServices>

namespace vellumo {

bool DesktopExternalLinks::open(const QUrl& url) { return url.isValid() && QDesktopServices::openUrl(url); }

}  // namespace vellumo
