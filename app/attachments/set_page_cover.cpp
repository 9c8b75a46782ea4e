#include "attachments/set_page_cover.h"

#include <exception>
#include <optional>

#include "attachments/attachment_file_store.h"
#include "attachments/attachment_importer.h"
#include "log/diagnostic_log.h"
#include "store/pages/page_cover_write.h"

namespace vellumo {

QCoro::Task<Page> SetPageCover::call(std::string pageUid, std::filesystem::path image) {
  std::optional<StoredAttachment> stored;
  std::optional<std::string> failure;
  try {
    auto storing = repository_.storeFile(image, pageUid, std::nullopt, kMime, kName);
    stored.emplace(co_await std::move(storing));
  } catch (const AttachmentTooLargeException&) {
    failure = AttachmentImportFailure::kTooLarge;
  } catch (const std::exception&) {
    DiagnosticLog::record("attachments", std::current_exception());
    failure = AttachmentImportFailure::kCopy;
  }
  // A cover that would only ever show its placeholder is refused before
  // it replaces the one the page has.
  if (stored && !stored->showsAsPicture) failure = AttachmentImportFailure::kUnreadable;
  if (failure) throw AttachmentImportFailure(*failure);
  auto writing = write_.attach(stored->attachment);
  Page saved = co_await std::move(writing);
  // The row has committed: the sweep may judge the file again.
  stored->hold.reset();
  co_return saved;
}

}  // namespace vellumo
