/*
 * Shows a floating row of formatting buttons by the selected text. Selection changes go into
 * settle_, which calls refresh; refresh then asks settle_ whether the toolbar is due and either
 * hides the panel or builds, updates, places and shows it. The panel is built on first need and
 * afterwards only hidden, so its buttons are reused between selections. Format changes refresh a
 * visible toolbar. Button presses go to the controller as mark intents or to the editor commands,
 * with the pressed button as anchor.
 */
#include "editor/ui/selection_toolbar.h"

#include <QTextEdit>
#include <QVBoxLayout>

#include "editor/engine/editor_controller.h"
#include "editor/ui/editor_overlay.h"
#include "editor/ui/page_editor_commands.h"
#include "kits/tessary/ty_popover_layout.h"
#include "kits/tessary/ui/ty_anchored_popover_route.h"
#include "kits/tessary/ui/ty_button.h"

namespace vellumo {

using kits::FwIcons;

namespace {

// Divides the buttons in two for selected and press: those with a mark are handled alike, while
// highlight, link and turnInto give nullopt and are handled one by one.
std::optional<TextMark> toolbarMarkOf(SelectionToolbarButton id) {
  switch (id) {
    case SelectionToolbarButton::bold: return TextMark::bold;
    case SelectionToolbarButton::italic: return TextMark::italic;
    case SelectionToolbarButton::underline: return TextMark::underline;
    case SelectionToolbarButton::strike: return TextMark::strike;
    case SelectionToolbarButton::code: return TextMark::code;
    default: return std::nullopt;
  }
}

}  // namespace

// The order of the table is the order on screen, and build places its separators by id. The name
// goes into the button's object name and is not shown as its label.
const std::vector<SelectionToolbar::ButtonInfo>& SelectionToolbar::buttons() {
  static const std::vector<ButtonInfo> table{
      {SelectionToolbarButton::bold, "bold", FwIcons::textBold},
      {SelectionToolbarButton::italic, "italic", FwIcons::textItalic},
      {SelectionToolbarButton::underline, "underline", FwIcons::textUnderline},
      {SelectionToolbarButton::strike, "strike", FwIcons::textStrikethrough},
      {SelectionToolbarButton::code, "code", FwIcons::textCode},
      {SelectionToolbarButton::highlight, "highlight", FwIcons::highlighter},
      {SelectionToolbarButton::link, "link", FwIcons::link},
      {SelectionToolbarButton::turnInto, "turnInto", FwIcons::editText},
  };
  return table;
}

// Highlight and link count as active when the state holds any value for them. The turnInto button
// opens a menu and has no state, so it is never active.
bool SelectionToolbar::selected(SelectionToolbarButton id, const EditorFormatState& state) {
  if (const auto mark = toolbarMarkOf(id)) return state.marks.contains(*mark);
  if (id == SelectionToolbarButton::highlight) return state.highlight.has_value();
  if (id == SelectionToolbarButton::link) return state.link.has_value();
  return false;
}

SelectionToolbar::SelectionToolbar(QTextEdit& view, EditorController& controller, PageEditorCommands& commands,
                                   const SelectionToolbarTexts& texts)
    : view_(view),
      controller_(controller),
      commands_(commands),
      texts_(texts),
      settle_(editorTimers(controller), [this] { refresh(); }) {
  formatSubscription_ = controller_.watchFormatState([this](const EditorFormatState&) {
    if (isShown()) refresh();
  });
}

// The subscription goes first, so that no format change reaches refresh while the panel is being
// deleted. The panel's Qt parent is the overlay, not this object, so it has to be deleted here.
SelectionToolbar::~SelectionToolbar() {
  formatSubscription_ = {};
  delete panel_.data();
}

// Enabling does not bring the toolbar up by itself; that waits for the next selectionChanged.
void SelectionToolbar::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) settle_.dismiss();
}

// Labels are set only in build, so a new language needs a new panel. The button list is cleared
// first because its pointers lead to widgets inside the panel. The call to refresh relies on
// panel_ reading as null after the delete, and builds again only if the toolbar is due; otherwise
// a later refresh does.
void SelectionToolbar::retranslate() {
  if (!panel_) return;
  buttons_.clear();
  delete panel_.data();
  refresh();
}

bool SelectionToolbar::isShown() const { return panel_ && panel_->isVisible(); }

void SelectionToolbar::selectionChanged() {
  settle_.selectionChanged(enabled_ && view_.textCursor().hasSelection(), view_.hasFocus());
}

// Appends to buttons_, so that list must be empty on entry: refresh calls this only without a
// panel, and retranslate clears the list before dropping one.
void SelectionToolbar::build() {
  QWidget* overlay = editorOverlay(view_);
  auto* toolbar = new kits::TyToolbar;
  for (const ButtonInfo& info : buttons()) {
    // Gives three groups: the five marks, then highlight and link, then turnInto.
    if (info.id == SelectionToolbarButton::highlight || info.id == SelectionToolbarButton::turnInto) {
      toolbar->addSeparator();
    }
    const QString label = [&] {
      switch (info.id) {
        case SelectionToolbarButton::bold: return texts_.bold;
        case SelectionToolbarButton::italic: return texts_.italic;
        case SelectionToolbarButton::underline: return texts_.underline;
        case SelectionToolbarButton::strike: return texts_.strike;
        case SelectionToolbarButton::code: return texts_.code;
        case SelectionToolbarButton::highlight: return texts_.highlight;
        case SelectionToolbarButton::link: return texts_.link;
        case SelectionToolbarButton::turnInto: break;
      }
      return texts_.turnInto;
    }();
    auto* button = new kits::TyToolbarButton(info.icon, label);
    button->setObjectName(QLatin1String(kKeyPrefix) + QLatin1String(info.name));
    const std::optional<kits::TyShortcut> shortcut = [&]() -> std::optional<kits::TyShortcut> {
      switch (info.id) {
        case SelectionToolbarButton::bold: return kits::TyShortcut::primary(Qt::Key_B);
        case SelectionToolbarButton::italic: return kits::TyShortcut::primary(Qt::Key_I);
        case SelectionToolbarButton::underline: return kits::TyShortcut::primary(Qt::Key_U);
        case SelectionToolbarButton::strike: return kits::TyShortcut::primary(Qt::Key_S, true);
        case SelectionToolbarButton::code: return kits::TyShortcut::primary(Qt::Key_E);
        case SelectionToolbarButton::highlight: return kits::TyShortcut::primary(Qt::Key_H, true);
        case SelectionToolbarButton::link: return kits::TyShortcut::primary(Qt::Key_L, true);
        case SelectionToolbarButton::turnInto: break;
      }
      return kits::TyShortcut::primary(Qt::Key_Slash);
    }();
    button->setShortcut(shortcut);
    button->setOnPressed([this, id = info.id] { press(id); });
    toolbar->addControl(button);
    buttons_.emplace_back(info.id, button);
  }
  auto* panel = new QWidget(overlay);
  panel->setObjectName(QStringLiteral("selection-toolbar"));
  panel->setAccessibleName(texts_.label);
  panel->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* surface = new kits::TyPopoverSurface(toolbar, panel);
  layout->addWidget(surface);
  toolbar->adjustSize();
  // A toolbar hint of 300 by 36 gives a panel of 302 by 38. The size has to be fixed here because
  // place reads it before the panel is first shown.
  panel->setFixedSize(toolbar->sizeHint() + QSize(2, 2));
  panel_ = panel;
}

void SelectionToolbar::refresh() {
  if (!settle_.shown()) {
    if (panel_) panel_->hide();
    return;
  }
  if (!panel_) build();
  const EditorFormatState& state = controller_.formatState();
  for (auto& [id, button] : buttons_) button->setActive(selected(id, state));
  // Placed before it is shown, so the panel does not appear at its old position and then jump.
  place();
  panel_->show();
  panel_->raise();
}

// Works out the selection's box in the viewport, maps it to the overlay and lets the popover
// layout choose the position, with above as the requested side.
void SelectionToolbar::place() {
  if (!panel_ || !settle_.shown()) return;
  const QTextCursor cursor = view_.textCursor();
  QTextCursor start(cursor);
  // Moving these copies drops the selection in them alone; the text field's own cursor and
  // selection are untouched.
  start.setPosition(cursor.selectionStart());
  QTextCursor end(cursor);
  end.setPosition(cursor.selectionEnd());
  const QRect first = view_.cursorRect(start);
  const QRect last = view_.cursorRect(end);
  // The lines between the two ends span the viewport's width.
  QRect bounds = first.united(last);
  // For a selection from x 400 on one line to x 50 on the next in a viewport 600 wide, the two
  // ends alone would span 50 to 400; the box is widened to run from 0 to 600.
  if (first.top() != last.top()) bounds.setLeft(0), bounds.setRight(view_.viewport()->width());
  QWidget* parent = panel_->parentWidget();
  // Qt's mapTo needs the target to be an ancestor of the viewport, so the overlay that parents the
  // panel must contain the text field.
  const QRect rect(view_.viewport()->mapTo(parent, bounds.topLeft()), bounds.size());
  const kits::TyPopoverLayout layout{QRectF(rect), kits::TyPopoverPlacement::above, std::nullopt, kMaxHeight};
  panel_->move(layout.childPosition(QSizeF(parent->size()), QSizeF(panel_->size())).toPoint());
}

// Null until the panel is built. The pointer is good only until retranslate or the destructor
// deletes the panel.
kits::TyToolbarButton* SelectionToolbar::button(SelectionToolbarButton id) const {
  for (const auto& [which, button] : buttons_) {
    if (which == id) return button;
  }
  return nullptr;
}

// Does not change the button's look itself: that is set in refresh, from the controller's format
// state.
void SelectionToolbar::press(SelectionToolbarButton id) {
  if (const auto mark = toolbarMarkOf(id)) {
    controller_.handleIntent(ToggleMarkIntent{*mark});
    return;
  }
  QWidget* anchor = button(id);
  // Without a built panel there is no button to anchor to, so the text field stands in.
  if (anchor == nullptr) anchor = &view_;
  switch (id) {
    case SelectionToolbarButton::highlight: commands_.pickHighlight(anchor); return;
    case SelectionToolbarButton::link: commands_.editLink(anchor); return;
    case SelectionToolbarButton::turnInto: commands_.showBlockMenu(anchor); return;
    default: return;
  }
}

}  // namespace vellumo
