/*
 * Builds the sync objects in dependency order and hands them to one SyncRunner. The required parts
 * are made in the initializer list, which runs in the header's declaration order, so api_ can use
 * credentials_ and blobs_ can use api_. The optional settings bridge and attachment sync follow in
 * the body. runner_ is declared last and so destroyed first, while the parts it refers to still
 * exist.
 */
#include "sync/engine/sync_stack.h"

#include "attachments/attachment_availability.h"
#include "sync/apply/settings_record_adapter.h"
#include "sync/apply/sync_applier.h"
#include "sync/blobs/attachment_blob_sync.h"
#include "sync/engine/sync_account.h"
#include "sync/engine/sync_runner.h"
#include "sync/engine/sync_settings_bridge.h"
#include "store/sync/local_data_reset.h"
#include "store/sync/sync_engine.h"
#include "sync/wire/blob_client.h"
#include "sync/wire/session_credentials.h"
#include "sync/wire/sync_api.h"

namespace vellumo {

SyncStack::SyncStack(SyncStackInputs in)
    : credentials_(std::make_unique<SessionCredentials>(in.session)),
      api_(std::make_unique<SyncApi>(in.client, *credentials_)),
      blobs_(std::make_unique<BlobClient>(*api_, in.timers)),
      adapters_(std::make_unique<SyncApplier>(in.clock, in.conflictLabel,
                                              std::make_unique<SettingsRecordAdapter>(in.engine.store()))),
      reset_(std::make_unique<LocalDataReset>(in.database, in.preferences, in.attachmentsFolder, in.thumbsFolder)),
      account_(std::make_unique<SessionSyncAccount>(in.session)) {
  if (in.settings) {
    // The cast relies on the adapter found under kEntity being the one passed to SyncApplier
    // above.
    auto* adapter = static_cast<SettingsRecordAdapter*>(adapters_->find(SettingsRecordAdapter::kEntity));
    settings_ = std::make_unique<SyncSettingsBridge>(*in.settings, *adapter, in.database);
  }
  if (in.locations && in.availability && in.arrivals) {
    attachmentSync_ = std::make_unique<AttachmentBlobSync>(AttachmentBlobSync::Parts{
        in.database, *in.locations, *in.availability, *in.arrivals, *blobs_, *credentials_, in.engine.sink()});
  }
  SyncRunner::Parts parts{in.database, in.engine, *adapters_, *api_,   *account_, *reset_,
                          in.clock,    in.timers, settings_.get(), std::move(in.applied), {}};
  AttachmentBlobSync* uploads = attachmentSync_.get();
  if (uploads || in.afterSync) {
    // The captures live in this function object, not in the coroutine, so it must outlive each
    // task it returns. A throw from the first step skips the uploads.
    parts.afterSync = [first = std::move(in.afterSync), uploads]() -> QCoro::Task<void> {
      if (first) {
        auto tidying = first();
        co_await std::move(tidying);
      }
      if (!uploads) co_return;
      auto uploading = uploads->uploadPending();
      co_await std::move(uploading);
      uploads->bumpRevision();
    };
  }
  runner_ = std::make_unique<SyncRunner>(std::move(parts));
}

// Defined here because the header only forward-declares the types that the unique_ptrs delete.
SyncStack::~SyncStack() = default;

const SyncCredentials& SyncStack::credentials() const { return *credentials_; }

}  // namespace vellumo
