// OpenEditorCache: the loaded editors of the pages shown, at most eight.
//
// One OpenEditor per page uid holds the page's EditorController and
// BlockSaveQueue while it is loaded. Opens of one page share one load; the
// least recently used editors are unloaded beyond eight, never one whose
// last save failed nor one a page screen shows. Closing flushes first: a close whose final save failed
// keeps the editor loaded with its unsaved work and answers false, and an
// open of a page that is closing waits for the close, so no second
// controller ever competes with the first for the same blocks.
//
// The cache lives as long as the program; its operations run on the UI
// thread and must be awaited to their end before it is destroyed.
#pragma once

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "diagnostics/perf_span.h"
#include "editor/engine/block_save_queue.h"
#include "editor/engine/change_stream.h"
#include "editor/engine/completion.h"
#include "editor/engine/editor_controller.h"
#include "platform/clock.h"
#include "platform/timer_source.h"
#include "settings/editor_settings.h"

namespace vellumo {

class ReadingPositions;

// A page an open document links to or mentions, as the editor shows it.
struct LinkedPageTitle {
  std::string uid;
  std::string title;
  bool trashed = false;
  std::optional<std::string> icon;  // the page's icon value, none without one
};

struct OpenEditor {
  std::string pageUid;
  // Shared with the page screen built over them, whose views borrow them
  // until they go: unloading drops the cache's share (and disposes both),
  // never the objects from under a view that is still there.
  std::shared_ptr<EditorController> controller;
  std::shared_ptr<BlockSaveQueue> saveQueue;
  // Page uid -> title; none for a page that is missing or in the trash.
  std::map<std::string, std::optional<std::string>> linkedPages;
  // Page uid -> icon value, for the linked pages that have one.
  std::map<std::string, std::string> linkedIcons;
  double scrollOffset = 0.0;
  std::int64_t lruStamp = 0;
  bool editable = true;
  std::function<QCoro::Task<bool>()> pasteFiles;  // installed by the page screen
  // The block at the top of the page screen showing this page; installed
  // by that screen while it shows it.
  std::function<std::optional<std::string>()> firstVisibleBlockUid;

  bool isLoaded() const { return controller != nullptr; }
  // Whether a page screen holds the loaded controller.
  bool isShown() const { return controller != nullptr && controller.use_count() > 1; }
  // True when there is no queue, else whether the flushed queue did not fail.
  QCoro::Task<bool> flush();
  // Set while a close of this editor runs.
  std::shared_ptr<Completion> closing;
  std::unique_ptr<PendingTimer> traceTimer;
};

class OpenEditorCache {
 public:
  OpenEditorCache(const OpenEditorCache&) = delete;
  OpenEditorCache& operator=(const OpenEditorCache&) = delete;
  static constexpr std::size_t kMaxLoaded = 8;

  struct Services {
    std::function<QCoro::Task<std::vector<Block>>(std::string pageUid)> blocksOf;
    std::function<QCoro::Task<std::vector<LinkedPageTitle>>(std::vector<std::string> uids)> pagesByUids;
    BlockSaveQueue::SaveOperation save;
    // A reader and writer of the reading positions for each use; none:
    // positions are neither read nor kept.
    std::function<std::shared_ptr<ReadingPositions>()> readingPositions;
    std::function<std::shared_ptr<PerfSpan>()> startPageOpenTrace;
    std::function<EditorSettings()> editorSettings;
  };

  // Borrows `clock` and `timers`, which must outlive the cache.
  OpenEditorCache(Services services, const Clock& clock, TimerSource& timers);
  ~OpenEditorCache();

  // The reader of the current editor settings, asked at each load (none:
  // the defaults).
  void setEditorSettings(std::function<EditorSettings()> read) { services_.editorSettings = std::move(read); }
  // The current editor settings (the page screen draws its text size and
  // to-do boxes from them).
  EditorSettings settings() const;
  // The settings were written: the open pages hear the current ones (only
  // when they differ from what was last told).
  void noteSettingsChanged();
  ChangeStream<EditorSettings>& settingsChanges() { return settingsChanges_; }

  QCoro::Task<std::shared_ptr<OpenEditor>> open(std::string pageUid);
  std::shared_ptr<OpenEditor> entryFor(const std::string& pageUid) const;
  bool hasLoadedEditor(const std::string& pageUid) const;
  std::size_t loadedCount() const;

  QCoro::Task<bool> close(std::shared_ptr<OpenEditor> editor);
  QCoro::Task<void> dispose(std::shared_ptr<OpenEditor> editor);
  QCoro::Task<void> closeExcept(std::set<std::string> keep);
  QCoro::Task<void> closeAll() { return closeExcept({}); }
  QCoro::Task<bool> flushAll();

  // Remote blocks of a loaded page: blocks with unsaved or in-flight local
  // changes keep their local version. False when the page is not loaded.
  bool applyRemoteBlocks(const std::string& pageUid, const std::vector<Block>& changed,
                         const std::vector<std::string>& deletedUids);
  // Makes the titles of `pageUids` known to `editor` (a page mentioned or
  // linked since it opened): uids it knows already are not loaded again,
  // one whose page is gone or in the trash becomes missing. True when it
  // knew one of them not before.
  QCoro::Task<bool> loadLinkedPages(std::shared_ptr<OpenEditor> editor, std::vector<std::string> pageUids);
  // Remembers `firstVisibleBlockUid` as the page's reading position.
  QCoro::Task<void> saveReadingPosition(std::string pageUid, std::optional<std::string> firstVisibleBlockUid);
  // The reading position of every page a screen shows now (before the
  // program ends, when no screen goes away on its own first).
  QCoro::Task<void> saveShownReadingPositions();

  int revision() const { return revision_; }
  // A link between pages changed outside the editors: lists of backlinks
  // follow the revision and reload.
  void noteBacklinksChanged() {
    bumpRevision();
    noteExternalEdit();
  }
  ChangeStream<int>& revisions() { return revisions_; }

  // Blocks were changed outside the page editors (a mention removed from
  // another page, ...): views that count or list blocks read them again.
  // The counter rises by one each time and is published to externalEdits().
  void noteExternalEdit() { externalEdits_.publish(++externalEditCount_); }
  int externalEditCount() const { return externalEditCount_; }
  ChangeStream<int>& externalEdits() { return externalEdits_; }

 private:
  struct PendingLoad {
    Completion done;
    std::shared_ptr<OpenEditor> result;
    std::exception_ptr error;
  };

  QCoro::Task<std::shared_ptr<OpenEditor>> load(std::string pageUid);
  void evict(const std::string& keep);
  void bumpRevision();

  Services services_;
  const Clock& clock_;
  TimerSource& timers_;
  std::vector<std::shared_ptr<OpenEditor>> openEditors_;  // insertion order
  std::map<std::string, std::shared_ptr<PendingLoad>> pendingLoads_;
  std::int64_t lruCounter_ = 0;
  int revision_ = 0;
  ChangeStream<int> revisions_;
  int externalEditCount_ = 0;
  ChangeStream<int> externalEdits_;
  std::optional<EditorSettings> toldSettings_;
  ChangeStream<EditorSettings> settingsChanges_;
};

}  // namespace vellumo
