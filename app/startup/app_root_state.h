// AppRootState: the state of the workspace root — the application's own
// commands (About, Release notes, Credits, Send feedback, Community, Open
// trash, Open archive), pane switching, the keys the root handles before the
// focused page editor, the active-editor slot, and the checks after the
// first frame (the result of a workspace swap, a lock turned off).
//
//   AppRootState root(deps, views, rootView);
//   root.setActiveEditor(table);            // page editors put themselves here
//   root.sendFeedback();                    // a new mail, through the URL opener
//
// The dialogs and the pane focus are the view's (AppRootViews). Addresses
// open through the URL opener; one that no application takes answers false
// and shows nothing. Nothing acts once the root's context is gone.
//
// UI thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "kits/fenwyk/app_theme.h"
#include "platform/state_holder.h"
#include "shell/tabs_events.h"
#include "shell/tabs_state.h"
#include "startup/app_root_notices.h"
#include "startup/editor_actions.h"

class QKeyEvent;

namespace vellumo {

class ActionHost;
class ExternalLinks;

// What the root shows itself.
class AppRootViews {
 public:
  virtual ~AppRootViews() = default;
  virtual void showAbout() = 0;
  virtual void showReleaseNotes() = 0;
  virtual void showCredits() = 0;
  // Gives the keyboard focus to the pane (its focus node).
  virtual void focusPane(const std::string& paneId) = 0;
};

// The maker's addresses: build settings, empty when not configured.
struct AppLinks {
  QString contactAddress;
  QUrl community;
  static AppLinks fromBuild();
};

struct AppRootSnapshot {
  bool hasEditorActions = false;
  // Times the root moved the focus to each pane.
  std::map<std::string, int> paneFocusCounts;
  // Grows on every rebuild the root asks for.
  int revision = 0;
  friend bool operator==(const AppRootSnapshot&, const AppRootSnapshot&) = default;
};

class AppRootState : public StateHolder<AppRootSnapshot> {
 public:
  struct Deps {
    std::function<const TabsState&()> tabs;
    std::function<void(const TabsEvent&)> sendTabs;
    ExternalLinks* urls = nullptr;
    ActionHost* notices = nullptr;
    AppLinks links;
    // Takes what the last workspace swap left (taking clears it).
    std::function<std::optional<SwapOutcome>()> takeSwapOutcome;
    // True once when the lock was turned off because the computer has no
    // screen lock; answering clears the flag.
    std::function<bool()> takeLockTurnedOff;
    kits::FwTargetPlatform platform = kits::hostTargetPlatform();
  };

  // `views` and `context` (the root's view: texts and notices) must outlive
  // the state or be gone together with it; every member of `deps` that is
  // set must outlive the state.
  AppRootState(Deps deps, AppRootViews& views, QObject* context);
  ~AppRootState();

  void about();
  void releaseNotes();
  void credits();
  // A new mail to the contact address, the subject being the catalogue's
  // version text, percent-encoded.
  bool sendFeedback();
  bool openCommunity();
  // Whether the build names a contact address and a community page (the
  // two commands above have nothing to open otherwise).
  bool canSendFeedback() const { return deps_.urls && !deps_.links.contactAddress.isEmpty(); }
  bool canOpenCommunity() const { return deps_.urls && !deps_.links.community.isEmpty(); }
  void openTrash();
  void openArchive();

  // Moves the active tab's focus by `delta` panes; nothing past either end
  // or with fewer than two panes.
  void switchPaneBy(int delta);
  // The key hook of the followed editor: pane keys when the active tab has
  // two or more panes, then the block keys when editor actions exist.
  bool handleEditorShortcut(const QKeyEvent& event);

  // The active-editor slot. `table` may be null; the table must outlive its
  // place in the slot.
  void setActiveEditor(PageEditorCommandTable* table);
  // Clears the slot only while it still holds `table`.
  void clearActiveEditor(PageEditorCommandTable* table);
  PageEditorCommandTable* activeEditor() const { return activeEditor_; }
  std::optional<EditorActions> editorActions() const { return EditorActions::of(activeEditor_); }

  // After the first frame: the workspace swap's result, then the lock.
  void runFirstFrameChecks();
  // Also run whenever the lock's turned-off flag changes.
  void checkLockTurnedOff();

  static QUrl feedbackMail(const QString& contactAddress, const QString& subject);

 private:
  bool mounted() const { return !context_.isNull(); }
  void showNotice(const RootNotice& notice);
  void rebuild();

  Deps deps_;
  AppRootViews& views_;
  QPointer<QObject> context_;
  QPointer<PageEditorCommandTable> activeEditor_;
  QMetaObject::Connection editorChanged_;
};

}  // namespace vellumo
