/*
 * Checks the menu bar as plain data, without building a widget. A test sets up the state, bar()
 * reads it into a model, and render() flattens one menu into a string, so that order, labels,
 * keys, disabled items and check marks are compared together. A model describes the state at the
 * moment of the call, so a test that changes the state asks for a new one. Commands run through an
 * item's onSelected, and their effect is read from ran or editorIntents. The last test covers the
 * shortcuts dialog's sections and the command palette's rows.
 */
#include "shell/workspace_menu_bar.h"

#include "workspace_fixture.h"

namespace vellumo {
namespace {

using testing::FakePageRecords;

// One line per menu: "Title: Label [Keys] ..." with "-" for a separator,
// "(off)" for a disabled item and "(x)" for a check mark.
std::string render(const std::vector<TyMenuEntry>& entries, bool apple) {
  // Entries are joined with a bar, and a submenu's children follow its label in braces through a
  // recursive call. A disabled item with keys reads "Undo [Ctrl+Z] (off)".
  std::string text;
  for (const auto& entry : entries) {
    if (!text.empty()) text += " | ";
    if (entry.isDivider()) {
      text += "-";
    } else if (entry.provided()) {
      // What the platform supplies has no label to compare, so only its place in the menu is
      // checked.
      text += "<platform>";
    } else if (const TyMenuItem* item = entry.item()) {
      text += item->label.toStdString();
      // The platform decides twice: which combination is taken and how it is written. Redo is
      // Ctrl+Y elsewhere but ⇧⌘Z on Apple.
      if (item->shortcut) text += " [" + TyShortcutLabel::format(item->shortcut->activatorFor(apple), apple).toStdString() + "]";
      if (!item->isActive()) text += " (off)";
      // An item without a check mark at all and one that is unchecked print the same; only a set
      // and true value adds the mark.
      if (item->checked && *item->checked) text += " (x)";
    } else if (const TySubmenu* sub = entry.submenu()) {
      text += sub->label.toStdString();
      if (!sub->enabled) text += " (off)";
      text += " {" + render(sub->items, apple) + "}";
    }
  }
  return text;
}

std::vector<std::string> titles(const MenuBarModel& bar) {
  std::vector<std::string> out;
  for (const auto& menu : bar) out.push_back(menu.label.toStdString());
  return out;
}

// Returns a reference into the model, so the model must outlive its use. A temporary bar() lasts
// to the end of the full expression, which is enough inside one render() call; loops and kept
// references need a named model.
const TySubmenu& menu(const MenuBarModel& bar, const std::string& title) {
  for (const auto& m : bar) {
    if (m.label.toStdString() == title) return m;
  }
  throw std::runtime_error("no menu " + title);
}

// The item of a submenu at `index`; its handler runs the command.
const TyMenuItem& itemAt(const std::vector<TyMenuEntry>& entries, std::size_t index) {
  // The index counts dividers too: in the highlight list the divider is 8 and Choose is 9. An
  // index past the end throws and fails the test.
  const TyMenuItem* item = entries.at(index).item();
  if (!item) throw std::runtime_error("not an item");
  return *item;
}

const std::vector<TyMenuEntry>& childrenAt(const std::vector<TyMenuEntry>& entries, std::size_t index) {
  const TySubmenu* sub = entries.at(index).submenu();
  if (!sub) throw std::runtime_error("not a submenu");
  return sub->items;
}

struct MenuBarTest : testing::WorkspaceFixture {
  ShellTexts texts = ShellTexts::load(Locale{"en", ""});
  // Reads the state anew at each call.
  MenuBarModel bar(bool apple = false) {
    return WorkspaceShell::menuBar(texts, actions(), layout.layout().inspectorVisible, locked,
                                   layout.layout().sidebarVisible, apple);
  }
};

TEST_F(MenuBarTest, MenusInOrderPerPlatform) {
  EXPECT_EQ(titles(bar(false)), (std::vector<std::string>{"File", "Edit", "Format", "Insert", "View", "Page", "Help"}));
  // Apple adds a menu named after the program in front and a Window menu before Help. Settings and
  // Quit then sit in the program's menu, not under File.
  EXPECT_EQ(titles(bar(true)),
            (std::vector<std::string>{"Vellumo", "File", "Edit", "Format", "Insert", "View", "Page", "Window", "Help"}));
  EXPECT_EQ(render(menu(bar(true), "Vellumo").items, true),
            "About Vellumo | - | Settings [⌘,] | - | <platform> | - | <platform> | <platform> | <platform> | - | "
            "Quit Vellumo [⌘Q]");
  EXPECT_EQ(render(menu(bar(true), "Window").items, true), "<platform> | <platform> | - | <platform>");
}

TEST_F(MenuBarTest, AWorkspaceShowingAPageElsewhereThanApple) {
  Page page = FakePageRecords::page("p");
  // A page with a favorite key counts as pinned, so the Page menu below offers Unpin instead of
  // Pin.
  page.favoriteKey = "a0";
  show(page);
  // The second tab gives Next Tab and Previous Tab somewhere to go; the first is then made active
  // again so that the menus are about the page.
  tabs.send(TabsEvents::NewTab{});
  tabs.send(TabsEvents::ActivateTabAt{0});
  layout.setInspectorVisible(false);
  const MenuBarModel b = bar(false);
  EXPECT_EQ(render(menu(b, "File").items, false),
            "New Tab [Ctrl+T] | New page [Ctrl+N] | New Subpage [Ctrl+Alt+N] | New collection [Ctrl+Shift+N] | - | "
            "Export Page as Markdown… (off) | - | Back Up… | Restore Backup… | Export Everything (Markdown and CSV)… | "
            "Sync Now [Ctrl+Shift+R] | - | Close Tab [Ctrl+W] | Reopen Closed Tab [Ctrl+Shift+T] (off) | "
            "Close Window [Alt+F4] | - | Settings [Ctrl+,] | Quit [Ctrl+Q]");
  // The hidden inspector leaves Right Panel without a mark, while Sidebar has one. Actual Size is
  // off because the zoom has not been changed.
  EXPECT_EQ(render(menu(b, "View").items, false),
            "Sidebar [Ctrl+\\] (x) | Right Panel [Ctrl+Alt+\\] | - | Map [Ctrl+Shift+M] | Trash | Archived | - | "
            "Next Tab [Ctrl+Tab] | Previous Tab [Ctrl+Shift+Tab] | Go to Page on the Right [Ctrl+Alt+→] (off) | "
            "Go to Page on the Left [Ctrl+Alt+←] (off) | - | Zoom In [Ctrl+=] | Zoom Out [Ctrl+−] | "
            "Actual Size [Ctrl+0] (off) | - | Full Screen [F11]");
  EXPECT_EQ(render(menu(b, "Page").items, false),
            "Unpin [Ctrl+Shift+P] | Move to… | Duplicate | Copy link [Ctrl+Shift+C] | Info (off) | Open in Map | "
            "Archive | Move to Trash");
  EXPECT_EQ(render(menu(b, "Help").items, false),
            "Vellumo Guide | Keyboard Shortcuts | Release notes | Credits | Reddit Community | Report a Problem | "
            "Version 0.2.0 (2) (off) | - | Show Technical Log | - | About Vellumo");
  // No editor has the focus, so the editing commands are off and only Search can run.
  EXPECT_EQ(render(menu(b, "Edit").items, false),
            "Undo [Ctrl+Z] (off) | Redo [Ctrl+Y] (off) | - | Cut [Ctrl+X] (off) | Copy [Ctrl+C] (off) | "
            "Paste [Ctrl+V] (off) | Select All [Ctrl+A] (off) | - | Search… [Ctrl+K]");
}

TEST_F(MenuBarTest, EveryHelpItemRunsItsCommandAndUnconfiguredAddressesAreLeftOut) {
  // The commands are listed in menu order. On Apple, about is missing here because its item is in
  // the program's menu.
  const struct {
    bool apple;
    std::vector<std::string> commands;
  } platforms[] = {
      {false,
       {"guide", "keyboardShortcuts", "releaseNotes", "credits", "community", "reportProblem", "showTechnicalLog",
        "about"}},
      {true, {"guide", "keyboardShortcuts", "releaseNotes", "credits", "community", "reportProblem", "showTechnicalLog"}},
  };
  for (const auto& platform : platforms) {
    SCOPED_TRACE(platform.apple ? "Apple" : "elsewhere");
    // The list of run commands keeps growing, so without this the second platform would also see
    // those of the first.
    ran.clear();
    const MenuBarModel b = bar(platform.apple);
    for (const auto& entry : menu(b, "Help").items) {
      // The version row is there to be read and is not active, so it is passed over.
      if (const TyMenuItem* item = entry.item(); item && item->isActive()) item->onSelected();
    }
    EXPECT_EQ(ran, platform.commands);
  }

  // A build that names no community page and no contact address.
  app.community = nullptr;
  // A missing handler takes its row out of the Help menu altogether, unlike the settings row of
  // the palette in the last test, which stays but is greyed.
  app.reportProblem = nullptr;
  EXPECT_EQ(render(menu(bar(false), "Help").items, false),
            "Vellumo Guide | Keyboard Shortcuts | Release notes | Credits | Version 0.2.0 (2) (off) | - | "
            "Show Technical Log | - | About Vellumo");
  locked = true;
  EXPECT_EQ(render(menu(bar(false), "Help").items, false),
            "Vellumo Guide (off) | Keyboard Shortcuts (off) | Release notes (off) | Credits (off) | "
            "Version 0.2.0 (2) (off) | - | Show Technical Log (off) | - | About Vellumo (off)");
}

TEST_F(MenuBarTest, EditorItemsFollowTheFocusedEditor) {
  // Each field shows up in a menu: canUndo turns Undo on while Redo stays off, the block type puts
  // the mark on Heading 2, and the highlight puts it on Pink.
  focusEditor({.takesCommands = true,
               .canUndo = true,
               .blockUid = "b1",
               .blockType = BlockType::heading2,
               .highlight = AnnotationColor::pink});
  const MenuBarModel b = bar(true);
  EXPECT_EQ(render(menu(b, "Edit").items, true),
            "Undo [⌘Z] | Redo [⇧⌘Z] (off) | - | Cut [⌘X] (off) | Copy [⌘C] (off) | Paste [⌘V] | Select All [⌘A] | - | "
            "Search… [⌘K]");
  const auto& format = menu(b, "Format").items;
  EXPECT_EQ(render(childrenAt(format, 5), true),
            "No highlight | Yellow | Orange | Pink (x) | Lilac | Blue | Green | Gray | - | Choose [⇧⌘H]");
  EXPECT_EQ(render(childrenAt(format, 8), true),
            "Text [⌥⌘0] | Heading 1 [⌥⌘1] | Heading 2 [⌥⌘2] (x) | Heading 3 [⌥⌘3] | Bulleted list [⌥⌘4] | "
            "Numbered list [⌥⌘5] | To-do [⌥⌘6] | Toggle [⌥⌘7] | Quote [⌥⌘8] | Callout [⌥⌘9] | Code");
  // Positions start at 0 with Text, so 3 is Heading 3; in the highlight list 1 is Yellow, after No
  // highlight.
  itemAt(childrenAt(format, 8), 3).onSelected();
  itemAt(childrenAt(format, 5), 1).onSelected();
  EXPECT_EQ(editorIntents, (std::vector<EditorMenuIntent>{{EditorCommand::turnInto, "heading3"},
                                                      {EditorCommand::setHighlight, "yellow"}}));
  EXPECT_EQ(render(menu(b, "Insert").items, true),
            "Image… | File… | Divider | Page Mention… | Today’s Date | Subpage | Collection");

  // Being read-only outweighs taking commands: the insert items go off.
  focusEditor({.takesCommands = true, .readOnly = true});
  EXPECT_EQ(render(menu(bar(true), "Insert").items, true),
            "Image… (off) | File… (off) | Divider (off) | Page Mention… (off) | Today’s Date (off) | Subpage (off) | "
            "Collection (off)");
}

TEST_F(MenuBarTest, LockedOrWithoutAnItemOnlyWhatCanRunIsEnabled) {
  // The trash is not a page, so the page commands have nothing to act on and stay listed but off.
  tabs.send(TabsEvents::OpenRoute{TabRoute::trash()});
  EXPECT_EQ(render(menu(bar(), "Page").items, false),
            "Pin [Ctrl+Shift+P] (off) | Move to… (off) | Duplicate (off) | Copy link [Ctrl+Shift+C] (off) | Info (off) | "
            "Open in Map (off) | Archive (off) | Move to Trash (off)");

  // An editor is focused on purpose, to show that the lock also overrides commands it would
  // otherwise enable.
  focusEditor({.takesCommands = true});
  locked = true;
  std::vector<std::string> enabled;
  // A std::function because the lambda has to call itself by name.
  const std::function<void(const std::vector<TyMenuEntry>&)> collect = [&](const std::vector<TyMenuEntry>& entries) {
    for (const auto& entry : entries) {
      if (const TyMenuItem* item = entry.item(); item && item->isActive()) enabled.push_back(item->label.toStdString());
      // Children are visited even when their submenu is disabled, so an active item under a greyed
      // title would still be found.
      if (const TySubmenu* sub = entry.submenu()) collect(sub->items);
    }
  };
  for (const auto& m : bar(false)) collect(m.items);
  EXPECT_EQ(enabled, (std::vector<std::string>{"Close Window", "Quit"}));
}

TEST_F(MenuBarTest, ShortcutsDialogSectionsAndPaletteItems) {
  const auto sections = WorkspaceShell::shortcutSections(texts);
  std::vector<std::string> summary;
  for (const auto& section : sections) {
    summary.push_back(section.title.toStdString() + " " + std::to_string(section.entries.size()));
  }
  EXPECT_EQ(summary, (std::vector<std::string>{"File 9", "Edit 7", "Format 23", "View 24", "Page 2", "Help 1"}));
  const auto& view = sections[3].entries;
  // The rows for tabs 1 to 8 stand together: tab n is at 8 + n, so tab 1 is at 9 and tab 8 at 16.
  EXPECT_EQ(view[9].label.toStdString(), "Go to tab 1");
  EXPECT_EQ(view[16].label.toStdString(), "Go to tab 8");
  EXPECT_EQ(TyShortcutLabel::format(view[19].shortcut.other, false).toStdString(), "Alt+Enter");
  EXPECT_EQ(TyShortcutLabel::format(view[19].shortcut.apple, true).toStdString(), "⌥⏎");

  // Signing out greys the sync row, and hiding the sidebar turns that row's title into Show
  // Sidebar.
  signedIn = false;
  layout.setSidebarVisible(false);
  const auto items = WorkspaceShell::actions(texts, actions(), layout.layout().sidebarVisible, signedIn);
  std::vector<std::string> ids;
  for (const auto& item : items) ids.push_back(item.id.toStdString());
  EXPECT_EQ(ids, (std::vector<std::string>{"action-new-page", "action-new-collection", "action-map", "action-trash",
                                           "action-archived", "action-settings", "action-sidebar", "action-sync"}));
  EXPECT_EQ(items[6].title.toStdString(), "Show Sidebar");
  EXPECT_EQ(items[6].icon, kits::FwIcons::panelLeft);
  EXPECT_FALSE(items[7].enabled);
  // A missing reason is read as an empty one, so both fail here: a greyed row has to say why.
  EXPECT_FALSE(items[7].disabledReason.value_or(QString()).isEmpty());
  EXPECT_TRUE(items[0].closesPalette);
  items[0].onSelected();
  EXPECT_EQ(ran, (std::vector<std::string>{"newPage"}));

  // Without a settings dialog in the program its row is greyed, not dead.
  EXPECT_TRUE(items[5].enabled);
  app.settings = nullptr;
  // The rows are made again because the earlier list was built while settings still had its
  // handler.
  const auto without = WorkspaceShell::actions(texts, actions(), layout.layout().sidebarVisible, signedIn);
  EXPECT_FALSE(without[5].enabled);
  EXPECT_TRUE(without[0].enabled);
}

}  // namespace
}  // namespace vellumo
