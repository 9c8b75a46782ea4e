// FamilyTransfer: bringing down the settings that follow the user across
// the maker's apps (the space "orbisk"): either the changes after a stored
// cursor, page by page, or a full snapshot when there is no usable cursor.
//
// Each page's records are applied in one transaction of their own, so an
// interrupted transfer keeps the pages already applied. A page announcing
// a schema newer than this program understands stops the transfer at once
// with cursor -1; nothing of it is applied. Server loops that do not move
// on (a repeated cursor or position) end the transfer.
//
// UI thread only; the collaborators are functions, borrowed for the
// transfer's length.
#pragma once

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vellumo {

class AccountApiClient;
class AccountSession;

struct TransferResult {
  // The position to store for the next pull; -1 for a newer schema.
  std::int64_t cursor = 0;
  // Records looked at (this device's own changes not counted).
  int received = 0;
  // Records that changed a setting here.
  int applied = 0;

  friend bool operator==(const TransferResult&, const TransferResult&) = default;
};

class FamilyTransfer {
 public:
  static constexpr int kHighestSchema = 1;
  static constexpr const char* kPageSize = "500";
  static constexpr std::chrono::milliseconds kTimeout{60000};

  // One page of the pull after `since`, or of the snapshot after `after`.
  using FetchPull = std::function<QCoro::Task<nlohmann::json>(std::int64_t since)>;
  using FetchSnapshot = std::function<QCoro::Task<nlohmann::json>(std::optional<std::string> after)>;
  // Applies one page's records in one transaction; answers how many
  // changed a setting.
  using ApplyPage = std::function<QCoro::Task<int>(std::vector<nlohmann::json> records)>;
  using MarkNeedsUpdate = std::function<QCoro::Task<void>(int schema)>;

  struct Parts {
    // This device's id: its own changes coming back are skipped.
    std::string deviceId;
    FetchPull fetchPull;
    FetchSnapshot fetchSnapshot;
    ApplyPage apply;
    MarkNeedsUpdate markNeedsUpdate;
  };
  explicit FamilyTransfer(Parts parts) : parts_(std::move(parts)) {}

  // A page of the wrong shape fails with nlohmann::json's errors.
  QCoro::Task<TransferResult> pull(std::int64_t cursor);
  QCoro::Task<TransferResult> snapshot();

  // The page requests over the account session, with its token renewal.
  // Both borrow their arguments.
  static FetchPull pullOver(AccountSession& session, AccountApiClient& client);
  static FetchSnapshot snapshotOver(AccountSession& session, AccountApiClient& client);

 private:
  Parts parts_;
};

}  // namespace vellumo
