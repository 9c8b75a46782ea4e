// AttachmentLocations: the paths of attachment files and thumbnails, built
// only from a valid hash and extension so that no row can name a file
// outside the attachments and thumbs folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "store/write/attachment_store.h"

namespace vellumo {

class AppFolders;

class AttachmentLocations {
 public:
  // Borrows `folders`, which must outlive this object.
  explicit AttachmentLocations(AppFolders& folders) : folders_(folders) {}
  AttachmentLocations(const AttachmentLocations&) = delete;
  AttachmentLocations& operator=(const AttachmentLocations&) = delete;

  // The stored file of a record; none for a hash or extension that fails
  // the naming checks.
  std::optional<std::filesystem::path> resolve(const Attachment& attachment) const;
  // "<sha256>.png" in the thumbs folder; none for an invalid hash.
  std::optional<std::filesystem::path> thumbPathFor(std::string_view sha256) const;

 private:
  AppFolders& folders_;
};

}  // namespace vellumo
