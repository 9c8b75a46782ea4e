/*
 * Lays out the workspace's commands in three forms: the menu bar, the list of keyboard shortcuts
 * and the entries of the quick-search palette. menuBar and actions take the handlers from a
 * WorkspaceActions bundle, where an empty handler means the command cannot run now;
 * shortcutSections reads no state and lists keys whether or not their commands are available.
 * Editor commands are made here, by EditorItems, from the focused editor's state. Labels and keys
 * are repeated across the three functions, so a changed shortcut or a new command has to be
 * considered in each of them.
 */
#include "shell/workspace_menu_bar.h"

#include <optional>
#include <string>

namespace vellumo {
namespace {

namespace K = ShortcutKeys;
using Entry = TyMenuEntry;

// An empty handler is passed on as it is: the row keeps its place and its key label, and the menu
// shows it disabled.
Entry item(QString label, const Command& handler, std::optional<TyShortcut> keys = std::nullopt) {
  return TyMenuItem{.label = std::move(label), .onSelected = handler, .shortcut = std::move(keys)};
}

// Differs from item in setting `checked` even when it is false, so the row is given as one that
// can carry a mark.
Entry checkItem(QString label, const Command& handler, bool checked, std::optional<TyShortcut> keys = std::nullopt) {
  return TyMenuItem{.label = std::move(label), .onSelected = handler, .shortcut = std::move(keys), .checked = checked};
}

Entry separator() { return TyMenuDivider{}; }

Entry platform(TyProvidedMenuItemType which) { return TyProvidedMenuItem{which}; }

// A submenu has no handler whose absence could disable it, so its state is passed separately.
Entry submenu(QString label, bool enabled, std::vector<Entry> children) {
  return TySubmenu{.label = std::move(label), .items = std::move(children), .enabled = enabled};
}

// The editor's commands, present only where `enabled` holds.
struct EditorItems {
  // Refers to the bundle's own optional, so an EditorItems must not outlive that bundle. The
  // commands it makes copy what they need and may.
  const std::optional<EditorMenuActions>& editor;
  // Gives an empty command unless there is an editor, the condition holds and the editor can
  // receive intents. Otherwise the handler keeps its own copy of sendIntent and sends the command
  // with its argument, so it still works after the menu model's inputs are gone.
  Command command(EditorCommand command, bool enabled, std::optional<std::string> argument = std::nullopt) const {
    if (!editor || !enabled || !editor->sendIntent) return {};
    return [send = editor->sendIntent, command, argument] { send({command, argument}); };
  }
  // False without an editor, so code that has tested it may dereference the editor, as menuBar
  // does for canUndo, hasSelection and blockUid.
  bool canEdit() const { return editor && editor->canEdit; }
  // A separate flag from canEdit; the Insert menu uses one or the other depending on the command.
  bool editable() const { return editor && editor->editable; }
};

std::vector<Entry> highlightItems(const ShellTexts& texts, const EditorItems& e) {
  // With no editor there is no current colour, so the first row is the marked one, though
  // disabled.
  const auto& current = e.editor ? e.editor->highlight : std::nullopt;
  std::vector<Entry> items = {
      checkItem(texts.app.noHighlight(), e.command(EditorCommand::setHighlight, e.canEdit()), !current)};
  // Each colour row sends the same command as the first row, but with the colour's name as
  // argument; the first row sends none. At most one row is marked, because each is compared with
  // the single current colour.
  for (const AnnotationColor color : AnnotationColor::kAll) {
    items.push_back(checkItem(texts.colorName(color),
                              e.command(EditorCommand::setHighlight, e.canEdit(), std::string(color.name())),
                              current == color));
  }
  items.push_back(separator());
  // Opens the picker instead of setting a colour, so it is a plain row without a mark, and the
  // only one here with a key.
  items.push_back(item(texts.fenwyk.chooseColor(), e.command(EditorCommand::openHighlightPicker, e.canEdit()),
                       K::highlight()));
  return items;
}

// Offers the block types from value 0 up to and including `code`, so a type placed after it in the
// enumeration does not appear. The argument sent is the type's name, not its number.
std::vector<Entry> turnIntoItems(const ShellTexts& texts, const EditorItems& e) {
  std::vector<Entry> items;
  for (int index = 0; index <= BlockType::code; ++index) {
    // The position in the enumeration also picks the shortcut: values 0 to 9 get the digit keys,
    // and from 10 on a row has none. Reordering the types would therefore move the keys, here and
    // in shortcutSections.
    const BlockType type = BlockType::Value(index);
    const bool current = e.editor && e.editor->blockType == type;
    items.push_back(checkItem(texts.blockTypeLabel(type),
                              e.command(EditorCommand::turnInto, e.canEdit(), std::string(type.name())), current,
                              index < 10 ? std::optional(K::blockTypeDigit(index)) : std::nullopt));
  }
  return items;
}

}  // namespace

namespace WorkspaceShell {

// Builds the whole bar anew from the given state. While locked the menus keep their shape, but
// every row that takes its handler from the bundle is disabled except quit and close window. Rows
// of the platform keep working, as they carry no handler from here.
MenuBarModel menuBar(const ShellTexts& texts, const WorkspaceActions& given, bool inspectorVisible, bool locked,
                  bool sidebarVisible, bool apple) {
  // A copy in either case, which lives to the end of the function, as the reference held by `e`
  // requires. `given` is still needed below, to tell a command the build lacks from one the lock
  // took away.
  const WorkspaceActions a = locked ? given.lockedSubset() : given;
  const EditorItems e{a.editor};
  const bool canEdit = e.canEdit();
  const AppLocalizations& t = texts.app;
  const TessaryLocalizations& kit = texts.tessary;
  MenuBarModel bar;

  // On Apple platforms about, settings and quit belong to the application menu, which comes first.
  // Elsewhere the same three commands are placed in the File and Help menus, so a change to one of
  // them has to be made in both branches.
  if (apple) {
    bar.push_back({QStringLiteral("Vellumo"),
                         {item(t.aboutApp(), a.about), separator(), item(t.settingsAction(), a.settings, K::settings()),
                          separator(), platform(TyProvidedMenuItemType::services), separator(),
                          platform(TyProvidedMenuItemType::hide), platform(TyProvidedMenuItemType::hideOthers),
                          platform(TyProvidedMenuItemType::showAll), separator(), item(t.quitApp(), a.quit, K::quit())}});
  }

  // These rows are always listed; what cannot run now arrives with an empty handler. With fewer
  // than one closed tab, for instance, reopenClosedTab is empty and its row is greyed rather than
  // removed.
  std::vector<Entry> file = {
      item(kit.newTab(), a.newTab, K::newTab()),
      item(t.newPage(), a.newPage, K::newPage()),
      item(t.newSubpage(), a.newSubpage, K::newSubpage()),
      item(t.newCollectionTitle(), a.newCollection, K::newCollection()),
      separator(),
      item(t.menuExportPageMarkdown(), a.exportPage),
      separator(),
      item(t.menuBackUp(), a.backup),
      item(t.menuRestoreBackup(), a.restore),
      item(t.menuExportEverything(), a.exportAll),
      item(t.syncNowAction(), a.syncNow, K::sync()),
      separator(),
      item(kit.closeTabMenu(), a.closeTab, K::closeTab()),
      item(t.reopenClosedTabMenu(), a.reopenClosedTab, K::reopenTab()),
      item(t.closeWindow(), a.closeWindow, K::closeWindow()),
  };
  // Settings and quit would otherwise have no place in the bar, since there is no application menu
  // here.
  if (!apple) {
    file.push_back(separator());
    file.push_back(item(t.settingsAction(), a.settings, K::settings()));
    file.push_back(item(kit.quit(), a.quit, K::quit()));
  }
  bar.push_back({kit.fileMenu(), std::move(file)});

  const bool editorCommands = canEdit;
  // The order of the tests matters: editorCommands is false when there is no editor, and the &&
  // then stops before `a.editor->` is reached. Undo, redo, cut and copy need a further condition
  // each, paste and select all only an editor that can edit.
  bar.push_back(
      {kit.editMenu(),
       {item(kit.undo(), e.command(EditorCommand::undo, editorCommands && a.editor->canUndo), K::undo()),
        item(kit.redo(), e.command(EditorCommand::redo, editorCommands && a.editor->canRedo), K::redo()),
        separator(),
        item(kit.cut(), e.command(EditorCommand::cut, editorCommands && a.editor->hasSelection), K::cut()),
        item(kit.copy(), e.command(EditorCommand::copy, editorCommands && a.editor->hasSelection), K::copy()),
        item(kit.paste(), e.command(EditorCommand::paste, editorCommands), K::paste()),
        item(kit.selectAll(), e.command(EditorCommand::selectAll, editorCommands), K::selectAll()),
        separator(),
        item(t.searchEllipsis(), a.search, K::search())}});

  // Duplicating and deleting act on a particular block, so they also need the editor to name one.
  // The other Format rows need canEdit alone.
  const bool hasBlock = canEdit && a.editor->blockUid.has_value();
  // The two submenus are built even when they cannot be used and are disabled as a whole; their
  // rows are empty of handlers too, because they test the same canEdit.
  bar.push_back(
      {kit.formatMenu(),
       {item(t.formatBold(), e.command(EditorCommand::toggleBold, canEdit), K::bold()),
        item(t.formatItalic(), e.command(EditorCommand::toggleItalic, canEdit), K::italic()),
        item(t.formatUnderline(), e.command(EditorCommand::toggleUnderline, canEdit), K::underline()),
        item(t.formatStrikethrough(), e.command(EditorCommand::toggleStrike, canEdit), K::strike()),
        item(t.formatCode(), e.command(EditorCommand::toggleCode, canEdit), K::code()),
        submenu(t.menuHighlight(), canEdit, highlightItems(texts, e)),
        item(t.linkEllipsis(), e.command(EditorCommand::openLinkEditor, canEdit), K::link()),
        separator(),
        submenu(t.turnIntoMenu(), canEdit, turnIntoItems(texts, e)),
        separator(),
        item(t.menuIndent(), e.command(EditorCommand::indent, canEdit)),
        item(t.menuOutdent(), e.command(EditorCommand::outdent, canEdit)),
        item(t.moveUpMenu(), e.command(EditorCommand::moveBlockUp, canEdit), K::moveBlockUp()),
        item(t.moveDownMenu(), e.command(EditorCommand::moveBlockDown, canEdit), K::moveBlockDown()),
        item(t.duplicateBlockMenu(), e.command(EditorCommand::duplicateBlock, hasBlock), K::duplicateBlock()),
        item(t.deleteBlockMenu(), e.command(EditorCommand::deleteBlock, hasBlock), K::deleteBlock())}});

  const bool editable = e.editable();
  // Images, files, subpages and collections follow `editable`, while the divider, mention and date
  // follow canEdit. An editor with editable true and canEdit false thus offers the first four and
  // greys the other three.
  bar.push_back({kit.insertMenu(),
                       {item(t.menuInsertImage(), e.command(EditorCommand::insertImage, editable)),
                        item(t.menuInsertFile(), e.command(EditorCommand::insertFile, editable)),
                        item(t.menuInsertDivider(), e.command(EditorCommand::insertDivider, canEdit)),
                        item(t.menuInsertPageMention(), e.command(EditorCommand::insertMention, canEdit)),
                        item(t.menuInsertTodayDate(), e.command(EditorCommand::insertTodaysDate, canEdit)),
                        item(t.menuInsertSubpage(), e.command(EditorCommand::insertSubpage, editable)),
                        item(texts.core.slashCollection(), e.command(EditorCommand::insertCollection, editable))}});

  // The marks come from the visibility arguments, not from the bundle, so they stay right while
  // locked, when the toggles themselves have no handler. Zoom rows grey out at the limits because
  // build leaves those handlers empty there.
  bar.push_back({kit.viewMenu(),
                       {checkItem(t.sidebarMenu(), a.toggleSidebar, sidebarVisible, K::sidebar()),
                        checkItem(t.rightPanel(), a.toggleInspector, inspectorVisible, K::inspector()),
                        separator(),
                        item(t.mapTitle(), a.openMap, K::map()),
                        item(t.trashTitle(), a.openTrash),
                        item(t.archivedTitle(), a.openArchive),
                        separator(),
                        item(t.nextTab(), a.nextTab, K::nextTab()),
                        item(t.previousTab(), a.previousTab, K::previousTab()),
                        item(t.goToPageRight(), a.focusNextPane, K::nextPane()),
                        item(t.goToPageLeft(), a.focusPreviousPane, K::previousPane()),
                        separator(),
                        item(t.zoomIn(), a.zoomIn, K::zoomIn()),
                        item(t.zoomOut(), a.zoomOut, K::zoomOut()),
                        item(t.actualSize(), a.resetZoom, K::resetZoom()),
                        separator(),
                        item(kit.fullScreen(), a.toggleFullScreen, K::fullScreen())}});

  const PageMenuActions& p = a.page;
  // Page information comes from the focused editor rather than from the page actions, so the row
  // is greyed when no editor has the focus, even if the other page commands can run.
  const Command showInfo = !locked && a.editor ? a.editor->showInfo : Command{};
  // The label and the handler of the archive row are chosen by the same state: isArchived picks
  // the text here and picked restoreArchived or archive when the bundle was built. Without a
  // current item both flags are false, so the rows read as pin and archive and are disabled.
  bar.push_back({t.pageKind(),
                       {item(p.isPinned ? t.unpinAction() : t.pinAction(), p.togglePin, K::pin()),
                        item(t.moveToEllipsis(), p.moveTo),
                        item(t.duplicateAction(), p.duplicate),
                        item(t.copyLinkAction(), p.copyLink, K::copyLink()),
                        item(t.inspectorInfo(), showInfo),
                        item(t.openInMap(), p.openLocalMap),
                        item(p.isArchived ? t.unarchiveAction() : t.archiveAction(), p.toggleArchive),
                        item(t.moveToTrash(), p.moveToTrash)}});

  // The Window menu holds only items the platform provides, so it needs nothing from the bundle
  // and is the same while locked.
  if (apple) {
    bar.push_back({kit.windowMenu(),
                         {platform(TyProvidedMenuItemType::minimize), platform(TyProvidedMenuItemType::zoom), separator(),
                          platform(TyProvidedMenuItemType::bringAllToFront)}});
  }

  std::vector<Entry> help = {
      item(t.appGuide(), a.guide),
      item(kit.keyboardShortcutsMenuItem(), a.keyboardShortcuts),
      item(t.releaseNotesTitle(), a.releaseNotes),
      item(t.credits(), a.credits),
  };
  // A build without a community page or a contact address has nothing
  // these two could open: they are left out rather than shown dead.
  if (given.community) help.push_back(item(t.redditCommunity(), a.community));
  // Presence is tested on `given`, the handler taken from `a`: when locked, the row stays in place
  // but is disabled, so the menu does not change its length with the lock.
  if (given.reportProblem) help.push_back(item(t.reportAProblem(), a.reportProblem));
  // The version row gets an empty handler on purpose to serve as plain information; it can never
  // be chosen.
  help.insert(help.end(), {item(t.aboutVersion(), {}), separator(), item(t.showTechnicalLog(), a.showTechnicalLog)});
  // Takes the place of the about row in the application menu above.
  if (!apple) {
    help.push_back(separator());
    help.push_back(item(t.aboutApp(), a.about));
  }
  bar.push_back({kit.helpMenu(), std::move(help)});
  return bar;
}

// Lists the keys for display only and binds nothing. It needs only the texts, so its content is
// the same with or without an editor, a sign-in or a lock. Some commands appear here and not in
// the menu bar, such as back, forward, toggling a task and the tab digits.
std::vector<TyShortcutGroup> shortcutSections(const ShellTexts& texts) {
  const AppLocalizations& t = texts.app;
  const TessaryLocalizations& kit = texts.tessary;
  std::vector<TyShortcutGroup> sections;
  sections.push_back({kit.fileMenu(),
                      {{kit.newTab(), K::newTab()},
                       {t.newPage(), K::newPage()},
                       {t.newSubpage(), K::newSubpage()},
                       {t.newCollectionTitle(), K::newCollection()},
                       {kit.closeTabMenu(), K::closeTab()},
                       {t.reopenClosedTabMenu(), K::reopenTab()},
                       {t.syncNowAction(), K::sync()},
                       {t.closeWindow(), K::closeWindow()},
                       {t.quitApp(), K::quit()}}});
  sections.push_back({kit.editMenu(),
                      {{kit.undo(), K::undo()},
                       {kit.redo(), K::redo()},
                       {kit.cut(), K::cut()},
                       {kit.copy(), K::copy()},
                       {kit.paste(), K::paste()},
                       {kit.selectAll(), K::selectAll()},
                       {t.searchEllipsis(), K::search()}}});
  TyShortcutGroup format{kit.formatMenu(),
                         {{t.formatBold(), K::bold()},
                          {t.formatItalic(), K::italic()},
                          {t.formatUnderline(), K::underline()},
                          {t.formatStrikethrough(), K::strike()},
                          {t.formatCode(), K::code()},
                          {t.formatHighlight(), K::highlight()},
                          {t.linkEllipsis(), K::link()},
                          {t.turnIntoMenu(), K::turnIntoMenu()}}};
  // The ten digit keys, paired with block types by the same index as in turnIntoItems; the two
  // have to stay in step, or the list would name the wrong type for a key.
  for (int digit = 0; digit < 10; ++digit) {
    format.entries.push_back({texts.blockTypeLabel(BlockType::Value(digit)), K::blockTypeDigit(digit)});
  }
  // Added after the loop so that the digit rows stand directly below the entry for the turn-into
  // menu.
  format.entries.insert(format.entries.end(), {{t.moveUpMenu(), K::moveBlockUp()},
                                         {t.moveDownMenu(), K::moveBlockDown()},
                                         {t.toggleTaskChecked(), K::toggleTask()},
                                         {t.duplicateBlockMenu(), K::duplicateBlock()},
                                         {t.deleteBlockMenu(), K::deleteBlock()}});
  sections.push_back(std::move(format));
  TyShortcutGroup view{kit.viewMenu(),
                       {{t.sidebarMenu(), K::sidebar()},
                        {t.rightPanel(), K::inspector()},
                        {t.mapTitle(), K::map()},
                        {kit.back(), K::back()},
                        {kit.forward(), K::forward()},
                        {t.nextTab(), K::nextTab()},
                        {t.previousTab(), K::previousTab()},
                        {t.goToPageRight(), K::nextPane()},
                        {t.goToPageLeft(), K::previousPane()}}};
  // Labels count from 1 and keys from 0: index 0 is shown as tab 1 and index 7 as tab 8. The last
  // tab has its own entry next, whatever its number.
  for (int index = 0; index < 8; ++index) view.entries.push_back({t.goToTabNumber(index + 1), K::tabDigit(index)});
  view.entries.insert(view.entries.end(), {{t.goToLastTab(), K::lastTab()},
                                     {t.openInNewTabMenu(), K::openInNewTab()},
                                     {t.openToTheSide(), K::openToTheSide()},
                                     {t.zoomIn(), K::zoomIn()},
                                     {t.zoomOut(), K::zoomOut()},
                                     {t.actualSize(), K::resetZoom()},
                                     {kit.fullScreen(), K::fullScreen()}});
  sections.push_back(std::move(view));
  sections.push_back({t.pageKind(), {{t.pinAction(), K::pin()}, {t.copyLinkAction(), K::copyLink()}}});
  sections.push_back({kit.helpMenu(), {{t.settingsAction(), K::settings()}}});
  return sections;
}

// Offers a selection of the workspace's commands to the quick-search palette, with fixed ids that
// do not depend on the language or on the current title. It works on the bundle as given and does
// not apply the locked subset itself.
std::vector<TyCommandItem> actions(const ShellTexts& texts, const WorkspaceActions& a, bool sidebarVisible,
                                   bool signedIn) {
  const AppLocalizations& t = texts.app;
  // Every action closes the palette before it runs.
  const auto paletteItem = [](const char* id, const QString& title, kits::FwIcons icon, std::optional<TyShortcut> shortcut,
                       const Command& handler) {
    TyCommandItem out;
    out.id = QString::fromLatin1(id);
    out.title = title;
    out.icon = icon;
    out.shortcut = std::move(shortcut);
    // The handler is copied into the item, so the list does not depend on the bundle once it is
    // returned.
    out.onSelected = handler;
    // A command that cannot run (or whose feature is not there yet) is
    // shown greyed, never as a row that does nothing.
    out.enabled = bool(handler);
    out.closesPalette = true;
    return out;
  };
  using I = kits::FwIcons;
  // The sync entry has to remain last, because it is adjusted through items.back() below. The
  // sidebar entry changes title and icon with the current state, but keeps its id and handler.
  std::vector<TyCommandItem> items = {
      paletteItem("action-new-page", t.newPage(), I::fileText, K::newPage(), a.newPage),
      paletteItem("action-new-collection", t.newCollectionTitle(), I::collection, K::newCollection(), a.newCollection),
      paletteItem("action-map", t.mapTitle(), I::graph, K::map(), a.openMap),
      paletteItem("action-trash", t.trashTitle(), I::trashCan, std::nullopt, a.openTrash),
      paletteItem("action-archived", t.archivedTitle(), I::archive, std::nullopt, a.openArchive),
      paletteItem("action-settings", t.settingsAction(), I::settings2, K::settings(), a.settings),
      paletteItem("action-sidebar", sidebarVisible ? texts.tessary.hideSidebarAction() : texts.tessary.showSidebarAction(),
           sidebarVisible ? I::panelLeftClose : I::panelLeft, K::sidebar(), a.toggleSidebar),
      paletteItem("action-sync", t.syncNowAction(), I::reload, K::sync(), signedIn ? a.syncNow : Command{}),
  };
  // A reference into the vector, valid only because nothing is added after this point.
  TyCommandItem& sync = items.back();
  sync.enabled = signedIn && bool(a.syncNow);
  // The reason is given only to a signed-out user, who can act on it. When signed in but without a
  // sync operation, the entry is greyed with no reason.
  if (!signedIn) sync.disabledReason = texts.sync.signIn();
  return items;
}

}  // namespace WorkspaceShell

}  // namespace vellumo
