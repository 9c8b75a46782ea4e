/*
 * Gathers what a screen needs to show an attachment. call() wraps load(), which reads the record,
 * resolves its path, asks for the file when it is not on disk, and has a thumbnail made for a
 * picture. A failed thumbnail costs only the thumbnail, while an exception elsewhere in load() is
 * logged by call() and gives none.
 */
#include "attachments/download_attachment.h"


#include <cstdio>
#include <exception>
#include <fstream>
#include <system_error>

#include "attachments/attachment_availability.h"
#include "attachments/attachment_locations.h"
#include "attachments/attachment_names_rules.h"
#include "attachments/image_files.h"
#include "log/diagnostic_log.h"
#include "platform/cross_thread_call.h"
#include "store/engine/new_id.h"
#include "store/write/attachment_block_write.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDownloadArea = "attachments";

bool isFile(const fs::path& path) {
  // The error_code form does not throw for a path that cannot be examined; the answer is then
  // false.
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// Blocking: decodes, encodes and writes the thumbnail; false on any failure.
// Two workers may make the same thumbnail at once, so each writes its own
// working file; the later rename replaces the file with the same bytes.
bool writeThumbnail(const fs::path& source, const fs::path& target, const std::string& workingId) {
  const QByteArray png = ImageFiles::thumbnailPng(source);
  if (png.isEmpty()) return false;
  fs::path part = target;
  // Gives "<sha256>.png.<id>.part" beside the target, so the rename stays inside one folder and
  // readers see either no thumbnail or a whole one.
  part += "." + workingId + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(png.constData(), png.size());
    // Flushed before the test because a full disk may show only when the buffered bytes are
    // written. The block then closes the stream ahead of the rename.
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(part, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(part, target, error);
  if (error) fs::remove(part, error);
  return !error && isFile(target);
}

}  // namespace

QCoro::Task<std::optional<fs::path>> AttachmentThumbnails::thumbnailFor(std::string sha256, fs::path filePath) {
  try {
    const std::optional<fs::path> target = locations_.thumbPathFor(sha256);
    if (!target) co_return std::nullopt;
    // The name is the hash of the content, so an existing thumbnail cannot be out of date and is
    // not compared with the file.
    if (isFile(*target)) co_return target;
    // Everything is captured by value because the lambda runs on another thread; the id is made
    // here, before the work is handed over.
    auto making = runInBackground(
        [filePath, target = *target, id = newId()] { return writeThumbnail(filePath, target, id); });
    const bool made = co_await std::move(making);
    if (made) co_return target;
  } catch (const std::exception&) {
    // No thumbnail: the picture is shown from its file.
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<AttachmentFileView>> DownloadAttachment::call(std::string uid) {
  try {
    auto loading = load(uid);
    std::optional<AttachmentFileView> view = co_await std::move(loading);
    co_return view;
  } catch (const std::exception&) {
    DiagnosticLog::record(kDownloadArea, std::current_exception());
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<AttachmentFileView>> DownloadAttachment::load(std::string uid) {
  auto reading = AttachmentQueries::byUid(database_, uid);
  std::optional<Attachment> attachment = co_await std::move(reading);
  if (!attachment) co_return std::nullopt;
  const std::optional<fs::path> path = locations_.resolve(*attachment);
  // A row whose hash or extension fails the checks still gives its record, with no paths and
  // without the claim that the file is on its way.
  if (!path) co_return AttachmentFileView{*attachment, std::nullopt, std::nullopt, false};
  if (!isFile(*path)) {
    auto ensuring = availability_.ensureLocal(uid);
    const AttachmentFileStatus status = co_await std::move(ensuring);
    // The disk is asked again even after `ready`. If the file is still not there, the view has no
    // path, and notArrived is set only for that very status.
    if (status != AttachmentFileStatus::ready || !isFile(*path)) {
      co_return AttachmentFileView{*attachment, std::nullopt, std::nullopt,
                                   status == AttachmentFileStatus::notArrived};
    }
  }
  std::optional<fs::path> thumbnail;
  // When no thumbnail can be made, the view still carries the file path.
  if (MimeTypes::isImage(attachment->mime)) {
    auto making = thumbnails_.thumbnailFor(attachment->sha256, *path);
    thumbnail = co_await std::move(making);
  }
  co_return AttachmentFileView{*attachment, *path, thumbnail, false};
}

}  // namespace vellumo
