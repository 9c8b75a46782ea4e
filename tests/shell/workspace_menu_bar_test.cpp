#include "shell/workspace_menu_bar.h"

#include "workspace_fixture.h"

namespace vellumo {
namespace {

using testing::FakePageRecords;

// One line per menu: "Title: Label [Keys] ..." with "-" for a separator,
// "(off)" for a disabled item and "(x)" for a check mark.
std::string render(const std::vector<TyMenuEntry>& entries, bool apple) {
  std::string text;
  for (const auto& entry : entries) {
    if (!text.empty()) text += " | ";
    if (entry.kind == TyMenuEntry::Kind::separator) {
      text += "-";
      continue;
    }
    if (entry.kind == TyMenuEntry::Kind::platform) {
      text += "<platform>";
      continue;
    }
    text += entry.label.toStdString();
    if (entry.shortcut) text += " [" + shortcutLabel(entry.shortcut->activatorFor(apple), apple).toStdString() + "]";
    if (!entry.enabled) text += " (off)";
    if (entry.checked && *entry.checked) text += " (x)";
    if (entry.kind == TyMenuEntry::Kind::submenu) text += " {" + render(entry.children, apple) + "}";
  }
  return text;
}

std::vector<std::string> titles(const TyMenuBar& bar) {
  std::vector<std::string> out;
  for (const auto& menu : bar.menus) out.push_back(menu.title.toStdString());
  return out;
}

const TyMenu& menu(const TyMenuBar& bar, const std::string& title) {
  for (const auto& m : bar.menus) {
    if (m.title.toStdString() == title) return m;
  }
  throw std::runtime_error("no menu " + title);
}

struct MenuBarTest : testing::WorkspaceFixture {
  ShellTexts texts = ShellTexts::load(Locale{"en", ""});
  TyMenuBar bar(bool apple = false) {
    return WorkspaceShell::menuBar(texts, actions(), layout.layout().inspectorVisible, locked,
                                   layout.layout().sidebarVisible, apple);
  }
};

TEST_F(MenuBarTest, MenusInOrderPerPlatform) {
  EXPECT_EQ(titles(bar(false)), (std::vector<std::string>{"File", "Edit", "Format", "Insert", "View", "Page", "Help"}));
  EXPECT_EQ(titles(bar(true)),
            (std::vector<std::string>{"Vellumo", "File", "Edit", "Format", "Insert", "View", "Page", "Window", "Help"}));
  EXPECT_EQ(render(menu(bar(true), "Vellumo").entries, true),
            "About Vellumo | - | Settings [⌘,] | - | <platform> | - | <platform> | <platform> | <platform> | - | "
            "Quit Vellumo [⌘Q]");
  EXPECT_EQ(render(menu(bar(true), "Window").entries, true), "<platform> | <platform> | - | <platform>");
}

TEST_F(MenuBarTest, AWorkspaceShowingAPageElsewhereThanApple) {
  Page page = FakePageRecords::page("p");
  page.favoriteKey = "a0";
  show(page);
  tabs.send(TabsEvents::NewTab{});
  tabs.send(TabsEvents::ActivateTabAt{0});
  layout.setInspectorVisible(false);
  const TyMenuBar b = bar(false);
  EXPECT_EQ(render(menu(b, "File").entries, false),
            "New Tab [Ctrl+T] | New page [Ctrl+N] | New Subpage [Ctrl+Alt+N] | New collection [Ctrl+Shift+N] | - | "
            "Export Page as Markdown… (off) | - | Back Up… | Restore Backup… | Export Everything (Markdown and CSV)… | "
            "Sync Now [Ctrl+Shift+R] | - | Close Tab [Ctrl+W] | Reopen Closed Tab [Ctrl+Shift+T] (off) | "
            "Close Window [Alt+F4] | - | Settings [Ctrl+,] | Quit [Ctrl+Q]");
  EXPECT_EQ(render(menu(b, "View").entries, false),
            "Sidebar [Ctrl+\\] (x) | Right Panel [Ctrl+Alt+\\] | - | Map [Ctrl+Shift+M] | Trash | Archived | - | "
            "Next Tab [Ctrl+Tab] | Previous Tab [Ctrl+Shift+Tab] | Go to Page on the Right [Ctrl+Alt+→] (off) | "
            "Go to Page on the Left [Ctrl+Alt+←] (off) | - | Zoom In [Ctrl+=] | Zoom Out [Ctrl+-] | "
            "Actual Size [Ctrl+0] (off) | - | Full Screen [F11]");
  EXPECT_EQ(render(menu(b, "Page").entries, false),
            "Unpin [Ctrl+Shift+P] | Move to… | Duplicate | Copy link [Ctrl+Shift+C] | Info (off) | Open in Map | "
            "Archive | Move to Trash");
  EXPECT_EQ(render(menu(b, "Help").entries, false),
            "Vellumo Guide | Keyboard Shortcuts | Release notes | Reddit Community | Report a Problem | "
            "Version 0.2.0 (2) (off) | - | Show Technical Log | - | About Vellumo");
  EXPECT_EQ(render(menu(b, "Edit").entries, false),
            "Undo [Ctrl+Z] (off) | Redo [Ctrl+Y] (off) | - | Cut [Ctrl+X] (off) | Copy [Ctrl+C] (off) | "
            "Paste [Ctrl+V] (off) | Select All [Ctrl+A] (off) | - | Search… [Ctrl+K]");
}

TEST_F(MenuBarTest, EditorItemsFollowTheFocusedEditor) {
  focusEditor({.takesCommands = true,
               .canUndo = true,
               .blockUid = "b1",
               .blockType = BlockType::heading2,
               .highlight = AnnotationColor::pink});
  const TyMenuBar b = bar(true);
  EXPECT_EQ(render(menu(b, "Edit").entries, true),
            "Undo [⌘Z] | Redo [⇧⌘Z] (off) | - | Cut [⌘X] (off) | Copy [⌘C] (off) | Paste [⌘V] | Select All [⌘A] | - | "
            "Search… [⌘K]");
  const auto& format = menu(b, "Format").entries;
  EXPECT_EQ(render(format[5].children, true),
            "No highlight | Yellow | Orange | Pink (x) | Lilac | Blue | Green | Gray | - | Choose [⇧⌘H]");
  EXPECT_EQ(render(format[8].children, true),
            "Text [⌥⌘0] | Heading 1 [⌥⌘1] | Heading 2 [⌥⌘2] (x) | Heading 3 [⌥⌘3] | Bulleted list [⌥⌘4] | "
            "Numbered list [⌥⌘5] | To-do [⌥⌘6] | Toggle [⌥⌘7] | Quote [⌥⌘8] | Callout [⌥⌘9] | Code");
  format[8].children[3].handler();
  format[5].children[1].handler();
  EXPECT_EQ(editorIntents, (std::vector<EditorIntent>{{EditorCommand::turnInto, "heading3"},
                                                      {EditorCommand::setHighlight, "yellow"}}));
  EXPECT_EQ(render(menu(b, "Insert").entries, true),
            "Image… | File… | Divider | Page Mention… | Today’s Date | Subpage | Collection");

  focusEditor({.takesCommands = true, .readOnly = true});
  EXPECT_EQ(render(menu(bar(true), "Insert").entries, true),
            "Image… (off) | File… (off) | Divider (off) | Page Mention… (off) | Today’s Date (off) | Subpage (off) | "
            "Collection (off)");
}

TEST_F(MenuBarTest, LockedOrWithoutAnItemOnlyWhatCanRunIsEnabled) {
  tabs.send(TabsEvents::OpenRoute{TabRoute::trash()});
  EXPECT_EQ(render(menu(bar(), "Page").entries, false),
            "Pin [Ctrl+Shift+P] (off) | Move to… (off) | Duplicate (off) | Copy link [Ctrl+Shift+C] (off) | Info (off) | "
            "Open in Map (off) | Archive (off) | Move to Trash (off)");

  focusEditor({.takesCommands = true});
  locked = true;
  std::vector<std::string> enabled;
  const std::function<void(const std::vector<TyMenuEntry>&)> collect = [&](const std::vector<TyMenuEntry>& entries) {
    for (const auto& entry : entries) {
      if (entry.kind == TyMenuEntry::Kind::item && entry.enabled) enabled.push_back(entry.label.toStdString());
      collect(entry.children);
    }
  };
  for (const auto& m : bar(false).menus) collect(m.entries);
  EXPECT_EQ(enabled, (std::vector<std::string>{"Close Window", "Quit"}));
}

TEST_F(MenuBarTest, ShortcutsDialogSectionsAndPaletteItems) {
  const auto sections = WorkspaceShell::shortcutSections(texts);
  std::vector<std::string> summary;
  for (const auto& section : sections) {
    summary.push_back(section.title.toStdString() + " " + std::to_string(section.rows.size()));
  }
  EXPECT_EQ(summary, (std::vector<std::string>{"File 9", "Edit 7", "Format 23", "View 24", "Page 2", "Help 1"}));
  const auto& view = sections[3].rows;
  EXPECT_EQ(view[9].label.toStdString(), "Go to tab 1");
  EXPECT_EQ(view[16].label.toStdString(), "Go to tab 8");
  EXPECT_EQ(shortcutLabel(view[19].keys.other, false).toStdString(), "Alt+Enter");
  EXPECT_EQ(shortcutLabel(view[19].keys.apple, true).toStdString(), "⌥⏎");

  signedIn = false;
  layout.setSidebarVisible(false);
  const auto items = WorkspaceShell::actions(texts, actions(), layout.layout().sidebarVisible, signedIn);
  std::vector<std::string> ids;
  for (const auto& item : items) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"action-new-page", "action-new-collection", "action-map", "action-trash",
                                           "action-archived", "action-settings", "action-sidebar", "action-sync"}));
  EXPECT_EQ(items[6].title.toStdString(), "Show Sidebar");
  EXPECT_EQ(items[6].icon, "panelLeft");
  EXPECT_FALSE(items[7].enabled);
  EXPECT_FALSE(items[7].hint.isEmpty());
  items[0].handler();
  EXPECT_EQ(ran, (std::vector<std::string>{"newPage"}));
}

}  // namespace
}  // namespace vellumo
