// PageAttachmentImporter: every way files reach one open page (drops,
// pastes, the file panels) goes through it. It imports each file as an
// image or file block after a chosen block, adds the block to the open
// document at once, and shows a toast when an import fails.
//
// PagePasteHandler: the page's paste of files or a picture from the
// clipboard, installed as the open editor's pasteFiles callback.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/task_scope.h"

namespace vellumo {

class AttachmentImporter;
class ClipboardReader;
class Clock;
class EditorController;
class FilePanels;

// What the page screen gives: its toast, the two failure texts, and
// whether it is still shown (a screen that is gone shows nothing).
struct ImportScreen {
  std::function<void(const QString& text)> showError;
  std::function<bool()> alive;
  std::function<bool()> readOnly;
  QString tooLargeText;  // "File too large (100 MB maximum)."
  QString failedText;    // "Something went wrong"
};

class PageAttachmentImporter {
 public:
  struct ImportOptions {
    std::optional<std::string> after;
    std::optional<std::string> mime;
    std::optional<std::string> name;
    bool deleteSource = false;
  };

  // Borrows the editor and the importer, which must outlive this object.
  PageAttachmentImporter(std::string pageUid, EditorController& editor, AttachmentImporter& importer,
                         ImportScreen screen)
      : pageUid_(std::move(pageUid)), editor_(editor), importer_(importer), screen_(std::move(screen)) {}
  PageAttachmentImporter(const PageAttachmentImporter&) = delete;
  PageAttachmentImporter& operator=(const PageAttachmentImporter&) = delete;

  // True when the block was added. An import failure shows the toast and
  // answers false; any other error passes on. The source is deleted after
  // either when asked.
  QCoro::Task<bool> importPath(std::filesystem::path path, ImportOptions options);
  // Each path in order (folders skipped), the first after `after`, each
  // later one after the last attachment block of the page; answers how many
  // were imported.
  QCoro::Task<int> importPaths(std::vector<std::filesystem::path> paths, std::optional<std::string> after);
  void showError(bool tooLarge) const;
  // The page's file-panel commands: any files, or pictures, imported after
  // the block at the caret. Nothing on a read-only page, and nothing when
  // the screen is gone once the panel closes; else `panelClosed` runs
  // first (the caret goes back there).
  QCoro::Task<int> insertFiles(FilePanels& panels, std::function<void()> panelClosed = {});
  QCoro::Task<int> insertImages(FilePanels& panels, QString label, std::function<void()> panelClosed = {});
  // The first chosen picture, for the cover picker; none when cancelled.
  static QCoro::Task<std::optional<std::filesystem::path>> pickImageFile(FilePanels& panels, QString label);

  const ImportScreen& screen() const { return screen_; }
  EditorController& editor() const { return editor_; }

 private:
  std::optional<std::string> lastAttachmentBlock() const;
  QCoro::Task<int> importChosen(FilePanels& panels, std::optional<QString> imageLabel,
                                std::function<void()> panelClosed);

  std::string pageUid_;
  EditorController& editor_;
  AttachmentImporter& importer_;
  ImportScreen screen_;
  TaskScope scope_;  // last: ends before the members above go
};

class PagePasteHandler {
 public:
  // Names the pasted picture for the screen's locale; none when the screen
  // is gone ("image.png" then).
  using PastedName = std::function<std::optional<QString>(const QDateTime& time)>;

  // Borrows all, which must outlive this object.
  PagePasteHandler(ClipboardReader& clipboard, PageAttachmentImporter& importer, std::filesystem::path tmpFolder,
                   const Clock& clock, PastedName pastedName)
      : clipboard_(clipboard),
        importer_(importer),
        tmpFolder_(std::move(tmpFolder)),
        clock_(clock),
        pastedName_(std::move(pastedName)) {}
  PagePasteHandler(const PagePasteHandler&) = delete;
  PagePasteHandler& operator=(const PagePasteHandler&) = delete;

  // True when the clipboard was taken as files or a picture; false on a
  // read-only page, on an empty clipboard and when the picture cannot be
  // written (the editor then pastes text).
  QCoro::Task<bool> paste();

 private:
  ClipboardReader& clipboard_;
  PageAttachmentImporter& importer_;
  std::filesystem::path tmpFolder_;
  const Clock& clock_;
  PastedName pastedName_;
  TaskScope scope_;  // last: ends before the members above go
};

// "Pasted image {time}.png" with the time as the locale's "yMd" date and
// its hours and minutes, "/" made "-" and ":" made ".".
QString pastedImageTime(const QDateTime& time, const std::string& localeName);

}  // namespace vellumo
