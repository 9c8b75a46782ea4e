/*
 * Joins the app root's commands to the tabs, the views and the active page editor. Menu commands
 * check that the root is mounted or that their dependency is set, and otherwise do nothing. Keys
 * arrive through a hook on the active editor's command table, which tries pane switching first and
 * block commands second. Changes of the editor or of the focused pane end in a rebuild, which
 * refreshes the shared state and then notifies.
 */
#include "startup/app_root_state.h"

#include <QtGui/QKeyEvent>

#include "l10n/app_localizations.h"
#include "platform/external_links.h"
#include "startup/app_root_keys.h"
#include "ui_services/action_host.h"

#ifndef VELLUMO_CONTACT_ADDRESS
#define VELLUMO_CONTACT_ADDRESS ""
#endif
#ifndef VELLUMO_COMMUNITY_URL
#define VELLUMO_COMMUNITY_URL ""
#endif

namespace vellumo {

AppLinks AppLinks::fromBuild() {
  return {QString::fromUtf8(VELLUMO_CONTACT_ADDRESS), QUrl(QString::fromUtf8(VELLUMO_COMMUNITY_URL))};
}

AppRootState::AppRootState(Deps deps, AppRootViews& views, QObject* context)
    : deps_(std::move(deps)), views_(views), context_(context) {}

// The hook and the connection both capture this object, so they are taken off the editor, which
// may live on.
AppRootState::~AppRootState() {
  QObject::disconnect(editorChanged_);
  if (activeEditor_) activeEditor_->setKeyHook({});
}

void AppRootState::about() {
  if (mounted()) views_.showAbout();
}

void AppRootState::releaseNotes() {
  if (mounted()) views_.showReleaseNotes();
}

void AppRootState::credits() {
  if (mounted()) views_.showCredits();
}

// The "@" of the address is left readable, and a subject such as "Issue on 2" becomes
// "Issue%20on%202". The bytes are already encoded, hence fromEncoded.
QUrl AppRootState::feedbackMail(const QString& contactAddress, const QString& subject) {
  // Every byte but the unreserved ones is escaped, so a space is %20 (never
  // "+", which mail programs would show).
  const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(contactAddress, "@") + "?subject=" +
                             QUrl::toPercentEncoding(subject);
  return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

bool AppRootState::sendFeedback() {
  if (!mounted() || !deps_.urls || deps_.links.contactAddress.isEmpty()) return false;
  const AppLocalizations texts = AppLocalizations::of(context_.data());
  return deps_.urls->open(feedbackMail(deps_.links.contactAddress, texts.reportIssueOnVersion()));
}

bool AppRootState::openCommunity() {
  if (!mounted() || !deps_.urls || deps_.links.community.isEmpty()) return false;
  return deps_.urls->open(deps_.links.community);
}

void AppRootState::openTrash() {
  if (deps_.sendTabs) deps_.sendTabs(TabsEvents::OpenRoute{.route = TabRoute::trash()});
}

void AppRootState::openArchive() {
  if (deps_.sendTabs) deps_.sendTabs(TabsEvents::OpenRoute{.route = TabRoute::archive()});
}

void AppRootState::switchPaneBy(int delta) {
  if (!deps_.tabs) return;
  const WorkspaceTab* tab = deps_.tabs().activeTab();
  if (!tab || tab->panes().size() < 2) return;
  // Signed arithmetic keeps a step left from pane 0 at -1, which the next test rejects; an
  // unsigned index would wrap. There is no going round at the ends: with three panes, a step right
  // from index 2 does nothing.
  const auto index = std::ptrdiff_t(tab->activePaneIndex()) + delta;
  if (index < 0 || index >= std::ptrdiff_t(tab->panes().size())) return;
  // Copied: sending the event replaces the tab the reference points into.
  const std::string paneId = tab->panes()[std::size_t(index)].id;
  if (deps_.sendTabs) deps_.sendTabs(TabsEvents::FocusPane{paneId});
  views_.focusPane(paneId);
  ++mutableState().paneFocusCounts[paneId];
  rebuild();
}

bool AppRootState::handleEditorShortcut(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;  // key-ups never
  const auto matches = [&](const kits::TyShortcut& shortcut) {
    return shortcut.activatorFor(deps_.platform).matches(event);
  };
  const WorkspaceTab* tab = deps_.tabs ? deps_.tabs().activeTab() : nullptr;
  if (tab && tab->panes().size() >= 2) {
    if (matches(AppRootKeys::nextPane())) {
      switchPaneBy(1);
      // The key counts as handled even at the last pane, where nothing moves, so it does not go on
      // to the block commands. With a single pane these keys are not taken at all.
      return true;
    }
    if (matches(AppRootKeys::previousPane())) {
      switchPaneBy(-1);
      return true;
    }
  }
  const std::optional<EditorActions> actions = editorActions();
  // Without editor actions the key is reported as not handled.
  if (!actions) return false;
  const std::pair<const kits::TyShortcut&, void (EditorActions::*)() const> blockKeys[] = {
      {AppRootKeys::moveBlockUp(), &EditorActions::moveBlockUp},
      {AppRootKeys::moveBlockDown(), &EditorActions::moveBlockDown},
      {AppRootKeys::toggleTodo(), &EditorActions::toggleTodo},
      {AppRootKeys::duplicateBlock(), &EditorActions::duplicateBlock},
      {AppRootKeys::deleteBlock(), &EditorActions::deleteBlock},
  };
  for (const auto& [shortcut, run] : blockKeys) {
    if (matches(shortcut)) {
      ((*actions).*run)();
      return true;
    }
  }
  return false;
}

void AppRootState::setActiveEditor(PageEditorCommandTable* table) {
  // Setting the same table again neither reinstalls the hook nor rebuilds.
  if (table == activeEditor_) return;
  if (activeEditor_) {
    // Done while `activeEditor_` still names the old table; `editorChanged_` holds one connection
    // and is overwritten below.
    QObject::disconnect(editorChanged_);
    activeEditor_->setKeyHook({});
  }
  activeEditor_ = table;
  if (table) {
    table->setKeyHook([this](const QKeyEvent& event) { return handleEditorShortcut(event); });
    editorChanged_ = QObject::connect(table, &PageEditorCommandTable::changed, table, [this] { rebuild(); });
  }
  rebuild();
}

void AppRootState::clearActiveEditor(PageEditorCommandTable* table) {
  // An editor that goes after another has become active must not clear its successor, so only the
  // current table is accepted.
  if (table && table == activeEditor_) setActiveEditor(nullptr);
}

void AppRootState::runFirstFrameChecks() {
  if (!mounted()) return;
  if (deps_.takeSwapOutcome) {
    // The swap outcome is shown before the lock check, so its notice is sent first when both are
    // due.
    if (const std::optional<SwapOutcome> outcome = deps_.takeSwapOutcome()) {
      showNotice(swapNotice(*outcome, AppLocalizations::of(context_.data())));
    }
  }
  checkLockTurnedOff();
}

void AppRootState::checkLockTurnedOff() {
  if (!mounted() || !deps_.takeLockTurnedOff) return;
  if (deps_.takeLockTurnedOff()) showNotice(lockTurnedOffNotice(AppLocalizations::of(context_.data())));
}

void AppRootState::showNotice(const RootNotice& notice) {
  if (deps_.notices) deps_.notices->notify(context_.data(), notice.text, notice.kind);
}

void AppRootState::rebuild() {
  // The state is brought up to date before notify(), so that listeners read the new values.
  mutableState().hasEditorActions = editorActions().has_value();
  ++mutableState().revision;
  notify();
}

}  // namespace vellumo
