// SyncEntityAdapter: the record adapter of one synced entity with a table.
//
// Reads go to LocalRecords, writes to RemoteWrites. The block adapter also
// makes conflict copies, once the engine has attached its hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sync/apply/record_adapter.h"

namespace vellumo {

class Clock;

class SyncEntityAdapter final : public SyncRecordAdapter {
 public:
  using Label = std::function<std::string(std::int64_t localEditMs)>;

  // Borrows `clock` (the time of tombstones and conflict copies), which must
  // outlive the adapter. `label` names a conflict copy (blocks only).
  SyncEntityAdapter(std::string entity, std::vector<SyncParent> parents, const Clock& clock, Label label = {});
  SyncEntityAdapter(const SyncEntityAdapter&) = delete;
  SyncEntityAdapter& operator=(const SyncEntityAdapter&) = delete;

  std::optional<LocalRecord> localRecord(SqlSession& session, const std::string& uid) override;
  std::optional<LocalStamp> localStamp(SqlSession& session, const std::string& uid) override;
  bool exists(SqlSession& session, const std::string& uid) override;
  std::vector<std::string> allUids(SqlSession& session) override;
  std::vector<std::string> uidsAfter(SqlSession& session, const std::string& after, std::size_t limit) override;
  std::vector<std::string> uidsReferencing(SqlSession& session, const std::string& field,
                                           const std::vector<std::string>& uids) override;
  bool applyRemote(SqlSession& session, ApplyEffects& effects, const std::string& uid, bool deleted,
                   const std::string& hlc, const std::optional<Json>& payload) override;
  void applyRead(SqlSession& session, ApplyEffects& effects, const SyncChange& change, const SyncRecord& record,
                 bool isNew = false) override;
  void attach(SyncHooks hooks) override { hooks_ = hooks; }

 private:
  const Clock& clock_;
  Label label_;
  SyncHooks hooks_;
};

}  // namespace vellumo
