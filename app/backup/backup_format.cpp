/*
 * Tells from an archive entry's name whether it is an attachment, and gives back the hash inside
 * the name.
 */
#include "backup/backup_format.h"

#include "attachments/attachment_names_rules.h"

namespace vellumo::BackupFormat {

std::optional<std::string> attachmentEntryHash(std::string_view entryName) {
  if (!entryName.starts_with(kAttachmentFolder)) return std::nullopt;
  const std::string_view file = entryName.substr(kAttachmentFolder.size());
  // substr stops at the end of the text, so a short name gives a short hash, which the next check
  // refuses.
  const std::string_view hash = file.substr(0, 64);
  if (!AttachmentNaming::isValidSha256(hash)) return std::nullopt;
  const std::string_view rest = file.substr(hash.size());
  if (!rest.empty()) {
    // An empty extension after the dot is not the attachment rule's "none".
    if (rest.size() < 2 || rest.front() != '.' || !AttachmentNaming::isValidExtension(rest.substr(1)))
      return std::nullopt;
  }
  return std::string(hash);
}

}  // namespace vellumo::BackupFormat
