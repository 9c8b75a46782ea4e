/*
 * Carries out small workspace jobs through functions supplied by the caller: opening a folder,
 * copying a page link and turning mentions back into text. The unlinking is a coroutine that loads
 * the block, settles the title to insert, then edits either the loaded editor of the source page
 * or the stored block, and finally signals that backlinks changed. Its object must outlive the
 * task, which reads the services and texts again after waiting.
 */
#include "shell/workspace_operations.h"

#include <QtCore/QStringList>

#include "log/diagnostic_log.h"
#include "editor/engine/open_editor_cache.h"
#include "store/write/app_failure.h"

namespace vellumo {

namespace WorkspaceOperations {

QString pageLink(const std::string& pageUid) {
  return QStringLiteral("vellumo://page/") + QString::fromStdString(pageUid);
}

bool openFolder(const std::filesystem::path& folder, const std::function<bool(const QUrl&)>& openExternal) {
  if (!openExternal) return false;
  return openExternal(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

void openLogsFolder(const std::function<std::filesystem::path()>& logsFolder,
                    const std::function<bool(const QUrl&)>& openExternal) {
  // Finding the path, creating the folder and opening it share one try, so a failure in any of
  // them is logged instead of reaching the caller.
  try {
    const std::filesystem::path folder = logsFolder();
    std::filesystem::create_directories(folder);
    openFolder(folder, openExternal);
  } catch (...) {
    DiagnosticLog::record("workspace", std::current_exception());
  }
}

QString linkCopiedNotice(const AppLocalizations& texts) {
  return texts.linkCopied() + QStringLiteral(". ") + texts.pasteToCreateMention();
}

void copyPageLink(const std::string& pageUid, const std::function<void(const QString&)>& setClipboardText,
                  const std::function<void(const QString& text)>& notice, const QString& copiedText) {
  setClipboardText(pageLink(pageUid));
  if (notice) notice(copiedText);
}

}  // namespace WorkspaceOperations

MentionUnlink::Texts MentionUnlink::Texts::of(const AppLocalizations& app, const VellumoCoreLocalizations& core) {
  // Order matters here: all three fields are QString, so swapped values would still compile and
  // show the wrong text.
  return {core.untitledPageTitle(), core.deletedPageTitle(),
          app.thatDidNotWork() + QStringLiteral(". ") + app.tryAgainInAMoment()};
}

BlockText MentionUnlink::unlinked(const BlockText& text, const std::string& mentionedUid, const std::string& title) {
  std::vector<InlineRun> runs;
  for (const InlineRun& run : text.runs()) {
    const auto* mention = std::get_if<MentionRun>(&run);
    // Mentions of other pages pass through untouched. With the title Plan, the runs "See ",
    // mention of p1, mention of p2 become "See ", "Plan", mention of p2 when p1 is unlinked.
    if (mention && mention->pageUid == mentionedUid) {
      runs.emplace_back(TextRun(title));
    } else {
      runs.push_back(run);
    }
  }
  return BlockText::normalize(std::move(runs));
}

QCoro::Task<std::string> MentionUnlink::titleOf(std::string uid) {
  std::optional<Page> page = services_.watchedPage ? services_.watchedPage(uid) : std::nullopt;
  if (!page) {
    auto loading = services_.pageByUid(uid);
    page = co_await std::move(loading);
  }
  if (!page) co_return texts_.deletedPage.toStdString();
  // Trimming only decides whether the title counts as blank: "  " gives the untitled text, while "
  // Plan " is returned with its spaces.
  if (QString::fromStdString(page->title).trimmed().isEmpty()) co_return texts_.untitled.toStdString();
  co_return page->title;
}

QCoro::Task<void> MentionUnlink::call(std::string sourcePageUid, std::string blockUid, std::string mentionedUid) {
  try {
    auto loading = services_.blocksByUids({blockUid});
    std::vector<Block> found = co_await std::move(loading);
    if (found.empty()) co_return;
    Block block = found.front();
    auto naming = titleOf(mentionedUid);
    const std::string title = co_await std::move(naming);

    // The editor is looked up only after the last load, so nothing suspends between finding it and
    // applying the draft, and no typing can slip in between on the UI thread.
    std::shared_ptr<OpenEditor> editor = services_.editors ? services_.editors->entryFor(sourcePageUid) : nullptr;
    if (editor && editor->isLoaded()) {
      // The open document is newer than the store while typing waits for
      // its save: the change starts from the document's version of the
      // block, so that no unsaved word is lost. A block the editor no
      // longer holds has been deleted there and is left alone.
      EditorController& controller = *editor->controller;
      const std::optional<QString> node = controller.nodeForBlockId(blockUid);
      std::optional<BlockDraft> current = node ? controller.draftForNodeId(*node) : std::nullopt;
      if (!current) co_return;
      current->text = unlinked(current->text, mentionedUid, title);
      controller.applyDrafts({*current});
      auto flushing = editor->flush();
      // The editor keeps the change and retries; the user hears it failed.
      const bool saved = co_await std::move(flushing);
      if (!saved && services_.showError) services_.showError(texts_.failed);
    } else {
      block.text = unlinked(block.text, mentionedUid, title);
      auto saving = services_.saveBlock(sourcePageUid, block);
      co_await std::move(saving);
    }
    // Reached after a failed flush too, because the open document already holds the change by
    // then.
    if (services_.editors) services_.editors->noteBacklinksChanged();
  } catch (const StoreWriteFailure&) {
    if (services_.showError) services_.showError(texts_.failed);
  }
}

}  // namespace vellumo
