#include "startup/ui/focused_page_editor.h"

#include <QtWidgets/QApplication>

#include "editor/ui/page_editor_view.h"
#include "startup/ui/page_editor_view_commands.h"

namespace vellumo {
namespace {

PageEditorView* editorAround(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* editor = qobject_cast<PageEditorView*>(w)) return editor;
  }
  return nullptr;
}

// The parts of the editor's state that the menus show.
bool sameForMenus(const std::optional<FocusedEditor>& a, const std::optional<FocusedEditor>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->takesCommands == b->takesCommands && a->readOnly == b->readOnly && a->canUndo == b->canUndo &&
         a->canRedo == b->canRedo && a->hasSelection == b->hasSelection && a->blockUid == b->blockUid &&
         a->blockType == b->blockType && a->highlight == b->highlight;
}

}  // namespace

FocusedPageEditor::FocusedPageEditor(QWidget& workspace, std::function<bool(const QWidget*)> keepsEditor,
                                     std::function<void()> changed)
    : QObject(&workspace),
      workspace_(&workspace),
      keepsEditor_(std::move(keepsEditor)),
      changed_(std::move(changed)) {
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

FocusedPageEditor::~FocusedPageEditor() {
  disconnect(editorChanged_);
  disconnect(editorGone_);
}

std::optional<FocusedEditor> FocusedPageEditor::current() const {
  if (!editor_ || !editor_->view() || !editor_->view()->isVisible()) return std::nullopt;
  return editor_->describe();
}

PageEditorViewCommands* FocusedPageEditor::table() const { return current() ? editor_.data() : nullptr; }

void FocusedPageEditor::follow(QWidget* now) {
  // Focus that leaves the workspace (a menu, a dialog, another window)
  // keeps the editor's turn.
  if (!now || !workspace_ || !workspace_->isAncestorOf(now)) return;
  if (PageEditorView* view = editorAround(now)) {
    setEditor(&PageEditorViewCommands::of(*view));
  } else if (!keepsEditor_ || !keepsEditor_(now)) {
    setEditor(nullptr);
  }
}

void FocusedPageEditor::setEditor(PageEditorViewCommands* editor) {
  if (editor == editor_) return;
  disconnect(editorChanged_);
  disconnect(editorGone_);
  editor_ = editor;
  if (editor) {
    editorChanged_ = connect(editor, &PageEditorCommandTable::changed, this, [this] { editorChanged(); });
    // A view that goes takes its table along: the menus let go of it.
    editorGone_ = connect(editor, &QObject::destroyed, this, [this] { editorChanged(); }, Qt::QueuedConnection);
  }
  editorChanged();
}

void FocusedPageEditor::editorChanged() {
  std::optional<FocusedEditor> now = current();
  if (sameForMenus(now, shown_)) return;
  shown_ = std::move(now);
  if (changed_) changed_();
}

}  // namespace vellumo
