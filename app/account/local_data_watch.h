// LocalDataWatch: the clear of this computer's synced data over one open
// database, with the watch that finishes an interrupted clear as soon as
// it is built and at every change of the signed-in user.
//
// UI thread only. Borrows its collaborators, which must outlive it.
#pragma once

#include <filesystem>

#include "account/pending_clear_watch.h"
#include "store/sync/local_data_reset.h"

namespace vellumo {

class AccountSession;
class AppDatabase;
class PreferenceStore;
class SyncStore;

class LocalDataWatch {
 public:
  struct Parts {
    AppDatabase& database;
    SyncStore& store;
    PreferenceStore& preferences;
    AccountSession& session;
    std::filesystem::path attachments;
    std::filesystem::path thumbs;
  };
  explicit LocalDataWatch(Parts parts)
      : reset_(parts.database, parts.preferences, std::move(parts.attachments), std::move(parts.thumbs)),
        clear_(parts.database, parts.store, reset_),
        watch_(parts.session, clear_) {}

  LocalDataClear& clear() { return clear_; }

 private:
  LocalDataReset reset_;
  LocalDataClear clear_;
  PendingClearWatch watch_;  // last: it starts at once over the two above
};

}  // namespace vellumo
