/*
 * Describes the toolbars of pane headers and draws the accent line that marks the active pane of a
 * split tab. `shared` and `split` create no widgets: they store lambdas that make new buttons,
 * parented to the header, on each call. `split` starts from the result of `shared` and hands its
 * controls on only at the outer ends. The line is a child of the header, created or updated
 * through `decorateHeader`, and keeps its place by filtering the header's events.
 */
#include "shell/ui/pane_toolbars.h"

#include <QEvent>
#include <QPainter>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ui/ty_button.h"
#include "shell/ui/shell_texts_at.h"
#include "shell/workspace_shortcuts.h"

namespace vellumo {
namespace PaneToolbars {
namespace {

constexpr double kToolbarButtonSize = 28;

// `selected` is fixed when the button is made; a changed state needs a new button or another
// setSelected call.
kits::TyIconButton* toggleButton(kits::FwIcons icon, const QString& tooltip, const kits::TyShortcut& keys,
                                 bool selected, std::function<void()> press, const char* key, QWidget* parent) {
  auto* button = new kits::TyIconButton(icon, tooltip, parent, kToolbarButtonSize);
  button->setObjectName(QString::fromLatin1(key));
  button->setShortcut(keys);
  button->setSelected(selected);
  button->setOnPressed(std::move(press));
  return button;
}

}  // namespace

kits::TyIconButton* sidebarToggle(const WorkspaceToggles& toggles, QWidget* parent) {
  const TessaryLocalizations texts = shellTextsAt(parent).tessary;
  // Icon and tooltip tell what a press will do, the selected look tells the present state: a
  // visible sidebar gets the closing icon, the hide text and a selected button.
  const bool shown = toggles.sidebarVisible;
  return toggleButton(shown ? kits::FwIcons::panelLeftClose : kits::FwIcons::panelLeft,
                      shown ? texts.hideSidebarAction() : texts.showSidebarAction(), ShortcutKeys::sidebar(), shown,
                      toggles.toggleSidebar, "workspace-toggle-sidebar", parent);
}

kits::TyIconButton* inspectorToggle(const WorkspaceToggles& toggles, QWidget* parent) {
  const TessaryLocalizations texts = shellTextsAt(parent).tessary;
  const bool shown = toggles.inspectorVisible;
  return toggleButton(shown ? kits::FwIcons::panelRightClose : kits::FwIcons::panelRight,
                      shown ? texts.hidePanel() : texts.showPanel(), ShortcutKeys::inspector(), shown,
                      toggles.toggleInspector, "workspace-toggle-inspector", parent);
}

PaneToolbar shared(const WorkspaceToggles& toggles) {
  PaneToolbar toolbar;
  // The lambdas keep their own copy of `toggles`, so the caller's struct may go, but the flags
  // stay as they are now; after a change `shared` has to be called again.
  toolbar.leading = [toggles](QWidget* header) { return std::vector<QWidget*>{sidebarToggle(toggles, header)}; };
  toolbar.trailing = [toggles](QWidget* header) { return std::vector<QWidget*>{inspectorToggle(toggles, header)}; };
  // Both columns visible with language `en` give `toggles si en`; a hidden inspector gives
  // `toggles s- en`. The callbacks are not part of it.
  toolbar.look = std::string("toggles ") + (toggles.sidebarVisible ? "s" : "-") +
                 (toggles.inspectorVisible ? "i " : "- ") + toggles.language;
  return toolbar;
}

// An active second pane `p2` of two, under the shared look `toggles si en`, gets `toggles si en
// pane p2 1/2 active`. An empty shared look stays empty.
PaneToolbar split(const PaneToolbar& shared, const SplitPane& pane) {
  PaneToolbar toolbar;
  const bool first = pane.index == 0;
  // Adding to the index avoids `count - 1`, which would wrap at a count of zero. A lone pane is
  // both first and last; a middle one is neither and gets no toggles.
  const bool last = pane.index + 1 == pane.count;
  if (first) toolbar.leading = shared.leading;
  toolbar.trailing = [paneId = pane.paneId, close = pane.close, outer = last ? shared.trailing : PaneToolbar::Controls{}](
                         QWidget* header) {
    const AppLocalizations texts = shellTextsAt(header).app;
    auto* button = new kits::TyIconButton(kits::FwIcons::close, texts.closeThisPage(), header, kToolbarButtonSize);
    button->setObjectName(QString::fromStdString("workspace-pane-close-" + paneId));
    button->setOnPressed(close);
    std::vector<QWidget*> controls{button};
    if (outer) {
      for (QWidget* control : outer(header)) controls.push_back(control);
    }
    return controls;
  };
  toolbar.decorateHeader = [paneId = pane.paneId, active = pane.active](QWidget* header) {
    PaneActiveLine::decorate(header, paneId, active);
  };
  toolbar.single = false;
  toolbar.active = pane.active;
  toolbar.focusRequest = pane.focusRequest;
  // Its own close button and its line are those of this pane at this place.
  toolbar.look = shared.look.empty() ? std::string()
                                     : shared.look + " pane " + pane.paneId + " " + std::to_string(pane.index) + "/" +
                                           std::to_string(pane.count) + (pane.active ? " active" : "");
  return toolbar;
}

}  // namespace PaneToolbars

namespace {
const char* const kLinePrefix = "workspace-pane-header-";

// The lines below `root`: the class has no meta-object of its own, so
// findChildren<PaneActiveLine*> would answer every widget.
std::vector<PaneActiveLine*> linesBelow(QWidget* root, Qt::FindChildOptions options) {
  std::vector<PaneActiveLine*> lines;
  for (QWidget* child : root->findChildren<QWidget*>(QString(), options)) {
    if (auto* line = dynamic_cast<PaneActiveLine*>(child)) lines.push_back(line);
  }
  return lines;
}
}  // namespace

PaneActiveLine::PaneActiveLine(QWidget* header) : QWidget(header) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Later resizes arrive through this filter, but the present width has to be taken at once by
  // follow(). The explicit show() is needed because a child added to a visible parent stays
  // hidden.
  header->installEventFilter(this);
  follow();
  show();
}

PaneActiveLine* PaneActiveLine::decorate(QWidget* header, const std::string& paneId, bool active) {
  if (!header) return nullptr;
  const QString name = QString::fromLatin1(kLinePrefix) + QString::fromStdString(paneId);
  PaneActiveLine* line = nullptr;
  for (PaneActiveLine* existing : linesBelow(header, Qt::FindDirectChildrenOnly)) {
    // A header shows one line: that of the pane it is in now.
    if (existing->objectName() == name && !line) line = existing;
    else existing->deleteLater();
  }
  if (!line) {
    line = new PaneActiveLine(header);
    line->setObjectName(name);
  }
  // Setting the flag repaints nothing by itself, hence the update() below.
  line->active_ = active;
  line->raise();
  line->update();
  return line;
}

void PaneActiveLine::removeAll(QWidget* root) {
  if (!root) return;
  // The lines never take input, so none is in the middle of an event.
  for (PaneActiveLine* line : linesBelow(root, Qt::FindChildrenRecursively)) delete line;
}

bool PaneActiveLine::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent()) {
    if (event->type() == QEvent::Resize) follow();
    // Views the header adds later go below the line.
    if (event->type() == QEvent::ChildAdded) raise();
  }
  return QWidget::eventFilter(watched, event);
}

void PaneActiveLine::follow() {
  if (auto* header = parentWidget()) setGeometry(0, 0, header->width(), kThickness);
}

void PaneActiveLine::paintEvent(QPaintEvent*) {
  // An inactive line stays in place unpainted, so activating the pane needs only a repaint.
  if (!active_) return;
  QPainter painter(this);
  painter.fillRect(rect(), kits::FwTheme::of(this).accent.toQColor());
}

}  // namespace vellumo
