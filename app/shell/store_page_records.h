// StorePageRecords: the shell's page records read from the local store — a
// look-up on the database worker and a watched query of one page.
#pragma once

#include "shell/page_records.h"

namespace vellumo {

class AppDatabase;

class StorePageRecords final : public PageRecords {
 public:
  // `database` must outlive this object and every watch it gives.
  explicit StorePageRecords(AppDatabase& database) : database_(database) {}
  StorePageRecords(const StorePageRecords&) = delete;
  StorePageRecords& operator=(const StorePageRecords&) = delete;

  QCoro::Task<std::optional<Page>> byUid(std::string uid) override;
  // The store logs a result it cannot read and skips it; no delivery fails.
  std::unique_ptr<PageRecordWatch> watch(const std::string& uid, std::function<void(std::optional<Page>)> onRecord,
                                         std::function<void(std::exception_ptr)> onError) override;

 private:
  AppDatabase& database_;
};

}  // namespace vellumo
