// AttachmentThumbnails: the PNG thumbnails of picture attachments, at most
// 1080 pixels wide, made on first request on a worker and shared by every
// record with the same content.
//
// DownloadAttachment: what a screen gets for an attachment uid: the record,
// its stored file when it is here (fetched first when it can be), the
// thumbnail of a picture, and whether the file has not arrived yet.
#pragma once

#include <QCoroTask>

#include <filesystem>
#include <optional>
#include <string>

#include "store/write/attachment_store.h"

namespace vellumo {

class AppDatabase;
class AttachmentAvailability;
class AttachmentLocations;

class AttachmentThumbnails {
 public:
  // Borrows `locations`, which must outlive this object.
  explicit AttachmentThumbnails(AttachmentLocations& locations) : locations_(locations) {}
  AttachmentThumbnails(const AttachmentThumbnails&) = delete;
  AttachmentThumbnails& operator=(const AttachmentThumbnails&) = delete;
  // The thumbnail of `filePath`'s content `sha256`: the existing one, or one
  // decoded at its target width on a worker and written through a ".part"
  // file of its own. None
  // when the file cannot be decoded; never fails.
  QCoro::Task<std::optional<std::filesystem::path>> thumbnailFor(std::string sha256, std::filesystem::path filePath);

 private:
  AttachmentLocations& locations_;
};

struct AttachmentFileView {
  Attachment attachment;
  std::optional<std::filesystem::path> filePath;
  std::optional<std::filesystem::path> thumbnailPath;
  bool notArrived = false;
  friend bool operator==(const AttachmentFileView&, const AttachmentFileView&) = default;
};

class DownloadAttachment {
 public:
  // Borrows all four, which must outlive this object.
  DownloadAttachment(AppDatabase& database, AttachmentLocations& locations, AttachmentAvailability& availability,
                     AttachmentThumbnails& thumbnails)
      : database_(database), locations_(locations), availability_(availability), thumbnails_(thumbnails) {}
  DownloadAttachment(const DownloadAttachment&) = delete;
  DownloadAttachment& operator=(const DownloadAttachment&) = delete;

  // None without a row; never fails (a failure is logged under
  // "attachments" and gives none).
  QCoro::Task<std::optional<AttachmentFileView>> call(std::string uid);

 private:
  QCoro::Task<std::optional<AttachmentFileView>> load(std::string uid);

  AppDatabase& database_;
  AttachmentLocations& locations_;
  AttachmentAvailability& availability_;
  AttachmentThumbnails& thumbnails_;
};

}  // namespace vellumo
