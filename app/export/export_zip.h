// ExportZip: the zip of a workspace export, written front to back
// (ZipStreamWriter). Texts are made entry by entry as their turn comes
// (deflated), attachment files are streamed from the attachments folder
// (stored, since pictures and documents are compressed already); an
// attachment whose file is missing is left out without a message.
// Blocking; run it on a worker.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/export_tree.h"

namespace vellumo {

struct ExportZip {
  // The stored file of an attachment when it is there; only a name the
  // attachments folder itself gives ("<sha256>[.<ext>]") is looked for, so
  // that a damaged or foreign database cannot make the export read a file
  // elsewhere.
  static std::optional<std::filesystem::path> sourceOf(const std::filesystem::path& folder, const Attachment& attachment);

  // The text of a page or table entry.
  using ContentOf = std::function<std::string(const ExportEntry&)>;
  // Sets the next entry, or answers false after the last one.
  using NextEntry = std::function<bool(ExportEntry& entry)>;

  // Writes the `count` entries that `nextEntry` gives to the zip at
  // `zipPath`, in that order. `isCancelled` is asked before each text is
  // made and while the zip is written; a yes ends the write with
  // BackupException cancelled. On any failure no file is left at the path
  // and the failure is raised again.
  static void write(std::size_t count, const NextEntry& nextEntry, const ContentOf& contentOf,
                    const std::filesystem::path& attachmentsFolder, const std::filesystem::path& zipPath,
                    const std::function<void(double)>& onProgress, const std::function<bool()>& isCancelled);
};

}  // namespace vellumo
