/*
 * Hands valid addresses to QDesktopServices; an invalid one yields false straight away.
 */
#include "platform/url_opener.h"

#include <QtGui/QDesktopServices>

namespace vellumo {

bool DesktopUrlOpener::open(const QUrl& url) { return url.isValid() && QDesktopServices::openUrl(url); }

}  // namespace vellumo
