// ComputePageStats: the numbers the page inspector shows.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <string>
#include <vector>

#include "model/blocks/block.h"
#include "store/pages/page.h"

namespace vellumo {

class AppDatabase;

struct PageStatistics {
  Page::Time createdAt{};
  Page::Time editedAt{};
  std::int64_t words = 0;
  std::int64_t characters = 0;
  std::int64_t blocks = 0;
  std::int64_t mentionedIn = 0;  // distinct other pages linking here
  friend bool operator==(const PageStatistics&, const PageStatistics&) = default;
};

struct TextCounts {
  std::int64_t words = 0;       // runs of letters and digits, in any script
  std::int64_t characters = 0;  // code points other than space and line feed
};

class ComputePageStats {
 public:
  // Borrows `database`, which must outlive this object.
  explicit ComputePageStats(AppDatabase& database) : database_(database) {}
  ComputePageStats(const ComputePageStats&) = delete;
  ComputePageStats& operator=(const ComputePageStats&) = delete;

  // The counts of the blocks' plain texts, the number of blocks, the number
  // of distinct other pages linking here, and the page's two times.
  QCoro::Task<PageStatistics> call(Page page, std::vector<Block> blocks);
  // The text part alone; pure, safe on any thread.
  static TextCounts countText(const std::vector<Block>& blocks);

 private:
  AppDatabase& database_;
};

}  // namespace vellumo
