#include "startup/workspace.h"

#include <utility>

#include "attachments/attachment_availability.h"
#include "attachments/attachment_file_store.h"
#include "attachments/attachment_files.h"
#include "attachments/attachment_locations.h"
#include "editor/input/block_clipboard.h"
#include "editor/input/suggestions/page_suggestions.h"
#include "log/app_folders.h"
#include "platform/clock.h"
#include "platform/secure_storage.h"
#include "store/search_index/search_index_writer.h"
#include "search/search_pages.h"
#include "search/search_repository.h"
#include "search/search_source.h"
#include "store/collections/collection_repository.h"
#include "store/engine/app_database.h"
#include "store/pages/page_repository.h"
#include "store/write/link_queries.h"
#include "store/write/save_blocks.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"
#include "store/write/sync_local_store.h"
#include "store/write/unit_of_work.h"
#include "store/sync/sync_engine.h"

namespace vellumo {

Workspace::Workspace(std::unique_ptr<AppDatabase> database, Platform platform)
    : platform_(std::move(platform)), database_(std::move(database)) {
  const Clock& clock = *platform_.clock;
  // The engine's clock stamps every local write; building it starts nothing.
  syncEngine_ = std::make_unique<SyncEngine>(*database_, clock, *platform_.secureStorage);
  storeContext_ = std::make_unique<StoreContext>(*database_, syncEngine_->sink(), clock);
  stamps_ = std::make_unique<HlcSource>(syncEngine_->sink());
  unitOfWork_ = std::make_unique<UnitOfWork>(*database_);
  linkQueries_ = std::make_unique<LinkQueries>();
  searchIndexWriter_ = std::make_unique<SearchIndexWriter>();
  pages_ = std::make_unique<PageRepository>(*storeContext_, *stamps_, clock);
  collections_ = std::make_unique<CollectionRepository>(*storeContext_, *stamps_);
  // The sweep reads which files the attachment rows still name.
  attachmentFiles_ = std::make_unique<AttachmentFiles>(*database_, *platform_.folders);
  // Until sync fetches blobs, a file that is not here has not arrived.
  downloads_ = std::make_unique<NoDownloads>();
  availability_ = std::make_unique<AttachmentAvailability>(*database_, *platform_.locations, *attachmentFiles_,
                                                           *downloads_);
  attachmentFileStore_ = std::make_unique<AttachmentFileStore>(*platform_.folders, *attachmentFiles_);
  attachments_ = std::make_unique<AttachmentRepository>(*attachmentFileStore_, *stamps_, clock);
  syncLocalStore_ = std::make_unique<SyncLocalStore>(*database_, clock);
  saveBlocks_ = std::make_unique<SaveBlocks>(*storeContext_, *unitOfWork_, *stamps_);
  blockClipboard_ = std::make_unique<BlockClipboard>();
  searchRepository_ = std::make_unique<SearchRepository>(*storeContext_);
  searchPages_ = std::make_unique<SearchPages>(*searchRepository_);
  searchSource_ = std::make_unique<StoreSearchSource>(*searchPages_, *storeContext_);
  suggestions_ = std::make_unique<PageSuggestions>(*searchSource_);
}

Workspace::~Workspace() = default;

SyncChangeSink& Workspace::changeSink() { return syncEngine_->sink(); }

const std::shared_ptr<Workspace>& CurrentWorkspace::get() {
  if (!current_) current_ = build_();
  return current_;
}

std::shared_ptr<Workspace> CurrentWorkspace::replace() {
  std::shared_ptr<Workspace> next = build_();
  return std::exchange(current_, std::move(next));
}

}  // namespace vellumo
