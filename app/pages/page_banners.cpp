/*
 * Tests three independent conditions in a fixed order, so a page can show several banners at once,
 * or none when no condition holds.
 */
#include "pages/page_banners.h"

namespace vellumo {

std::vector<PageBanner> PageBanners::shown(const PageBannerInput& input) {
  std::vector<PageBanner> out;
  if (input.trashed) out.push_back({PageBannerKind::trash, "page-trash-banner", "page-restore"});
  if (input.saveFailed) out.push_back({PageBannerKind::saveFailed, "page-save-failed-banner", "page-retry"});
  if (input.blockCount > kLongPageBlocks) out.push_back({PageBannerKind::tooLong, "page-too-long-banner", {}});
  return out;
}

}  // namespace vellumo
