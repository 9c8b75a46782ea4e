// PageRecords: how the shell reads page records — one look-up by uid and a
// live watch of one page — without knowing the store behind them.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>

#include "store/pages/page.h"

namespace vellumo {

// A live watch; destroying it stops further deliveries.
class PageRecordWatch {
 public:
  virtual ~PageRecordWatch() = default;
};

class PageRecords {
 public:
  virtual ~PageRecords() = default;
  // The page of that uid, or none; throws when the store fails.
  virtual QCoro::Task<std::optional<Page>> byUid(std::string uid) = 0;
  // Delivers the record (none once there is no such page) now or soon and
  // after every change, on the calling thread; a failure of one delivery
  // goes to `onError` and the watch stays.
  virtual std::unique_ptr<PageRecordWatch> watch(const std::string& uid,
                                                 std::function<void(std::optional<Page>)> onRecord,
                                                 std::function<void(std::exception_ptr)> onError) = 0;
};

}  // namespace vellumo
