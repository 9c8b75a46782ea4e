// Pictures of the page editor's inline menus for looking at (not a test):
// the slash menu under "/" and filtered by "head", and the page-link menu
// for an empty query and for "Pla", the selection toolbar and its link
// popover, the block menu of a code block with its Language submenu
// (taller than the window: it scrolls), in the light and dark default themes,
// saved into the folder given as the first argument.
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "editor/document/document_nodes.h"
#include "editor/ui/block_options_menu.h"
#include "editor/ui/page_editor_view.h"
#include "editor/ui/selection_toolbar.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "platform/clock.h"

using namespace vellumo;
using namespace vellumo::kits;

namespace {

void inlineShotWait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

Block inlineShotBlock(const std::string& uid, const std::string& key, const std::string& type, const std::string& text) {
  Block block;
  block.uid = uid + std::string(32 - uid.size(), '0');
  block.pageUid = "page";
  block.sortKey = key;
  block.type = type;
  if (!text.empty()) block.text = BlockText::fromJson(nlohmann::ordered_json::array({{{"t", text}}}));
  return block;
}

QCoro::Task<std::vector<PageSuggestion>> inlineShotPages(QString query) {
  std::vector<PageSuggestion> all{
      {std::string(32, 'a'), "Plan for the harbour", std::string("emoji:⚓"), {"Work", "Projects"}},
      {std::string(32, 'b'), "Plants on the balcony", std::nullopt, {"Home"}},
      {std::string(32, 'c'), "Planning notes", std::string("fw:calendarToday"), {}},
      {std::string(32, 'd'), "", std::nullopt, {}},
  };
  std::vector<PageSuggestion> out;
  for (auto& page : all) {
    if (query.trimmed().isEmpty() || QString::fromStdString(page.title).contains(query.trimmed(), Qt::CaseInsensitive)) {
      out.push_back(page);
    }
  }
  co_return out;
}

// What a picture shows after the page opened: typed text, or a selected
// word with the toolbar (and its link popover).
enum class InlineShotScene { typed, toolbar, linkPopover, gutter, codeLanguages };

bool inlineShot(FwBrightness brightness, const QString& typed, const QString& path,
                InlineShotScene scene = InlineShotScene::typed) {
  const FwTheme& theme = brightness == FwBrightness::dark ? FwTheme::defaultDark() : FwTheme::defaultLight();
  const SystemClock clock;
  EditorController controller("page", EditorHost{}, clock);
  QWidget window;  // after the controller: the view goes first
  AppTheme::provide(&window, AppTheme::data(brightness, theme));
  FwConfig::provide(&window, FwConfig::appRoot(FwFontFamily::notoSans));
  window.setPalette(AppTheme::data(brightness, theme).palette());
  window.setAutoFillBackground(true);
  window.resize(720, 520);
  controller.load({inlineShotBlock("h1", "a0", "heading2", "Weekend"), inlineShotBlock("p1", "a1", "paragraph",
                                                                                       "Things to sort out before Monday."),
                   inlineShotBlock("p2", "a2", scene == InlineShotScene::codeLanguages ? "code" : "paragraph", "")});
  PageEditorCallbacks callbacks;
  callbacks.pageSuggestions = inlineShotPages;
  auto* view = new PageEditorView(controller, {}, std::move(callbacks), {}, &window);
  view->setTheme(theme, brightness == FwBrightness::dark, FwFontFamily::notoSans);
  view->setGeometry(0, 0, 720, 520);
  view->setViewportInsets(48);  // the page screen's side space
  window.show();
  view->setFocus();
  if (scene == InlineShotScene::codeLanguages) {
    // The code block's menu low in the window, then its Language submenu.
    const auto draft = controller.draftForNodeId(DocumentNodes::idOf(controller.document().blockAt(2)));
    TyMenuPopup* menu = TyContextMenu::show(view, BlockOptionsMenu::items(view->texts(), *draft, controller),
                                            view->mapToGlobal(QPoint(60, 330)));
    inlineShotWait(400);
    for (int i = 0; menu && i < menu->rowCount(); ++i) {
      if (menu->row(i)->isSubmenu() && menu->row(i)->label() == view->texts().blockMenu.language) menu->activate(i);
    }
  } else if (scene == InlineShotScene::gutter) {
    QTest::mouseMove(view->viewport(), QPoint(120, 60));
  } else if (scene == InlineShotScene::typed) {
    QTextCursor cursor(controller.document().blockAt(2));
    view->setTextCursor(cursor);
    QTest::keyClicks(view, typed);
  } else {
    const QTextBlock block = controller.document().blockAt(1);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + 10);
    cursor.setPosition(block.position() + 14, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
  }
  inlineShotWait(400);
  if (scene == InlineShotScene::linkPopover) {
    view->selectionToolbar().press(SelectionToolbarButton::link);
    inlineShotWait(400);
  }
  return window.grab().save(path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(folder);
  bool ok = true;
  for (const auto& [name, brightness] : {std::pair{"light", FwBrightness::light}, std::pair{"dark", FwBrightness::dark}}) {
    const QString suffix = QString("-") + name + ".png";
    ok = inlineShot(brightness, "/", folder + "/editor-slash" + suffix) && ok;
    ok = inlineShot(brightness, "/head", folder + "/editor-slash-head" + suffix) && ok;
    ok = inlineShot(brightness, "See [[", folder + "/editor-mention-empty" + suffix) && ok;
    ok = inlineShot(brightness, "See [[Pla", folder + "/editor-mention-pla" + suffix) && ok;
    ok = inlineShot(brightness, "[[Zebra", folder + "/editor-mention-create" + suffix) && ok;
    ok = inlineShot(brightness, {}, folder + "/editor-toolbar" + suffix, InlineShotScene::toolbar) && ok;
    ok = inlineShot(brightness, {}, folder + "/editor-link-popover" + suffix, InlineShotScene::linkPopover) && ok;
    ok = inlineShot(brightness, {}, folder + "/editor-gutter" + suffix, InlineShotScene::gutter) && ok;
    ok = inlineShot(brightness, {}, folder + "/editor-code-languages" + suffix, InlineShotScene::codeLanguages) && ok;
  }
  return ok ? 0 : 1;
}
