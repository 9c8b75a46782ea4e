/*
 * Brings files into the open page one at a time and puts each stored block into the editor. The
 * panel commands meet in importChosen, which hands the chosen paths to importPaths, and that
 * awaits importPath for each. Awaited work runs through scope_, so it is tied to this object's
 * lifetime, except in the static pickImageFile. The screen's callbacks are optional: an unset one
 * counts as alive, as editable, or as no toast.
 */
#include "attachments/sources/page_attachment_importer.h"

#include <exception>
#include <system_error>

#include "attachments/attachment_importer.h"
#include "attachments/attachment_names_rules.h"
#include "attachments/sources/import_sources.h"
#include "log/coded_error.h"
#include "log/diagnostic_log.h"
#include "editor/engine/block_insert_slot.h"
#include "editor/engine/editor_controller.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kArea = "attachments";

// A file already gone is no error. A failed removal is only logged, so it can't change the answer
// of the import.
void deleteSource(const fs::path& path) {
  std::error_code error;
  if (!fs::exists(path, error)) return;
  fs::remove(path, error);
  if (error) DiagnosticLog::record(kArea, FileSystemError("deleting the source of an import", error.value()));
}

bool isDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);  // follows links
}

}  // namespace

QCoro::Task<bool> PageAttachmentImporter::importPath(fs::path path, ImportOptions options) {
  // Taken before the first await, so the block's place is the one that held when the import began.
  const BlockInsertSlot slot = BlockInsertSlot::after(editor_, options.after);
  const std::string name = options.name.value_or(path.filename().string());
  const std::string mime = options.mime.value_or(MimeTypes::lookup(path.string()));
  // Three states: empty after a success, true for a file over the limit, false for other expected
  // failures.
  std::optional<bool> tooLarge;
  try {
    ImportedAttachment imported = co_await scope_.await(
        [&] { return importer_.importFile(path, pageUid_, slot.sortKey, slot.depth, mime, name); });
    // Inside the try, so an AppFailure thrown while the block is being added also ends in the
    // toast.
    editor_.handleIntent(ApplyStoredBlockIntent{imported.block});
  } catch (const AttachmentImportFailure& failure) {
    tooLarge = failure.code() == AttachmentImportFailure::kTooLarge;
  } catch (const AppFailure&) {
    tooLarge = false;
  } catch (...) {
    // Unexpected errors leave through the rethrow and never reach the deletion below, so the
    // source is deleted here too.
    if (options.deleteSource) deleteSource(path);
    throw;
  }
  if (options.deleteSource) deleteSource(path);
  if (tooLarge) {
    showError(*tooLarge);
    co_return false;
  }
  co_return true;
}

QCoro::Task<int> PageAttachmentImporter::importPaths(std::vector<fs::path> paths, std::optional<std::string> after) {
  int imported = 0;
  for (const fs::path& path : paths) {
    if (isDirectory(path)) continue;
    // A failed import leaves `after` as it was: if the first of three files fails, the second
    // takes its place.
    const bool added = co_await scope_.await([&] { return importPath(path, {.after = after}); });
    if (!added) continue;
    ++imported;
    if (auto last = lastAttachmentBlock()) after = std::move(last);
  }
  co_return imported;
}

void PageAttachmentImporter::showError(bool tooLarge) const {
  if (screen_.alive && !screen_.alive()) return;
  if (screen_.showError) screen_.showError(tooLarge ? screen_.tooLargeText : screen_.failedText);
}

std::optional<std::string> PageAttachmentImporter::lastAttachmentBlock() const {
  std::optional<std::string> last;
  for (const BlockDraft& draft : editor_.sync().draftsFor()) {
    const auto att = draft.props.find("att");
    // Each match overwrites the one before, so the result is the last in the order draftsFor()
    // gives, whichever block was added last.
    if (att != draft.props.end() && att->is_string()) last = draft.uid;
  }
  return last;
}

QCoro::Task<int> PageAttachmentImporter::insertFiles(FilePanels& panels, std::function<void()> panelClosed) {
  return importChosen(panels, std::nullopt, std::move(panelClosed));
}

QCoro::Task<int> PageAttachmentImporter::insertImages(FilePanels& panels, QString label,
                                                      std::function<void()> panelClosed) {
  return importChosen(panels, std::move(label), std::move(panelClosed));
}

QCoro::Task<int> PageAttachmentImporter::importChosen(FilePanels& panels, std::optional<QString> imageLabel,
                                                      std::function<void()> panelClosed) {
  // Asked before the panel opens, so a read-only page never shows one.
  if (screen_.readOnly && screen_.readOnly()) co_return 0;
  std::vector<fs::path> chosen;
  // The label also picks the panel: with one the picture group is offered, without one any file.
  if (imageLabel) {
    chosen = co_await scope_.await([&] { return panels.pickImage(*imageLabel); });
  } else {
    chosen = co_await scope_.await([&] { return panels.openFile({}); });
  }
  // The user may have left the page while the panel was open, and `panelClosed` would then act on
  // a screen that is gone.
  if (screen_.alive && !screen_.alive()) co_return 0;
  // Runs before the empty test, so a cancelled panel gives the caret back too, and before the
  // import, which asks for its slot with no block named.
  if (panelClosed) panelClosed();
  if (chosen.empty()) co_return 0;
  const int imported = co_await scope_.await([&] { return importPaths(chosen, std::nullopt); });
  co_return imported;
}

QCoro::Task<std::optional<fs::path>> PageAttachmentImporter::pickImageFile(FilePanels& panels, QString label) {
  auto choosing = panels.pickImage(std::move(label));
  const std::vector<fs::path> chosen = co_await std::move(choosing);
  if (chosen.empty()) co_return std::nullopt;
  co_return chosen.front();
}

}  // namespace vellumo
