// The services of one page pane, from the container: the open editors,
// the page's view state holder, the attachments, the "[[" menu's
// suggestions of the current workspace and the page operations.
//
// UI thread only.
#pragma once

#include <string>

#include "pages/ui/page_pane.h"

namespace vellumo {

class ServiceLocator;
class TimerSource;

// The registered services for the page uid; the timers are the platform's
// (the container does not hold them).
PagePaneDeps pagePaneDepsFrom(ServiceLocator& services, TimerSource& timers, const std::string& pageUid);

}  // namespace vellumo
