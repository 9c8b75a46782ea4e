// PageBanners: the notices above a page's header, in their order.
//
// The trash banner while the page is in the trash (with Restore), the
// save-failed banner while the page's save queue reports a failure (with
// Try again), and the long-page banner above 1,000 blocks (1,000 shows none).
#pragma once

#include <vector>

#include <QString>

namespace vellumo {

enum class PageBannerKind { trash, saveFailed, tooLong };

struct PageBanner {
  PageBannerKind kind;
  QString key;        // the banner's view key
  QString actionKey;  // empty without an action
  friend bool operator==(const PageBanner&, const PageBanner&) = default;
};

struct PageBannerInput {
  bool trashed = false;
  bool saveFailed = false;
  int blockCount = 0;
};

struct PageBanners {
  static constexpr int kLongPageBlocks = 1000;
  static std::vector<PageBanner> shown(const PageBannerInput& input);
};

}  // namespace vellumo
