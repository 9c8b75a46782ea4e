/*
 * Passes the brightness on only when it differs from the last one sent; lastSent_ starts empty, so
 * the first call on an Apple platform sends too.
 */
#include "shell/window_appearance.h"

#include "shell/opened_files_channel.h"

namespace vellumo {

void WindowAppearance::follow(bool dark, bool applePlatform) {
  if (!applePlatform || lastSent_ == dark) return;
  lastSent_ = dark;
  applyWindowAppearance(channel_, dark);
}

}  // namespace vellumo
