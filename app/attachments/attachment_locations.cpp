/*
 * Joins a folder with a name that has passed the naming rules, for the stored file and for its
 * thumbnail. Neither method checks that the file exists, so callers must do that before they open
 * the path.
 */
#include "attachments/attachment_locations.h"

#include "attachments/attachment_files.h"
#include "attachments/attachment_names_rules.h"
#include "log/app_folders.h"

namespace vellumo {

std::optional<std::filesystem::path> AttachmentLocations::resolve(const Attachment& attachment) const {
  const auto name = AttachmentNaming::storedName(attachment.sha256, attachment.ext);
  if (!name) return std::nullopt;
  return folders_.subfolder(AttachmentFiles::kFolder) / *name;
}

std::optional<std::filesystem::path> AttachmentLocations::thumbPathFor(std::string_view sha256) const {
  const auto name = AttachmentNaming::thumbnailName(sha256);
  if (!name) return std::nullopt;
  return folders_.subfolder(AttachmentFiles::kThumbsFolder) / *name;
}

}  // namespace vellumo
