/*
 * Wraps a QLineEdit in a painted rounded box with an optional suffix label and eye button. Typed
 * text passes through the formatters in edited(), is stored in accepted_ and goes to onChanged
 * from a zero-delay timer; submitted() reports it early when Enter comes first. The field filters
 * the editor's events to show its own selection toolbar in the overlay host and to watch for
 * outside presses while the editor has focus.
 */
#include "kits/fenwyk/ui/fw_text_field.h"

#include <QtCore/QEvent>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_kit_time.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/ui/fw_icon_button.h"
#include "kits/fenwyk/ui/fw_paint.h"
#include "kits/fenwyk/ui/fw_tap_outside.h"
#include "kits/fenwyk/ui/fw_text_toolbars.h"
#include "kits/runtime/ui/overlay_host.h"

namespace vellumo::kits {

FwTextField::FwTextField(FwTextFieldOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), edit_(new QLineEdit(this)) {
  // Only a visiblePassword field starts masked, and only such a field gets the eye button.
  visible_ = options_.keyboardType != FwKeyboardType::visiblePassword;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 16, 12, 16);
  row->setSpacing(4);
  edit_->setFrame(false);
  edit_->setPlaceholderText(options_.hint);
  edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
  edit_->installEventFilter(this);
  // The toolbar counts as inside although it lives in the overlay host: otherwise pressing one of
  // its items would clear the focus, and the focus-out would close the toolbar.
  tapOutside_ = new FwTapOutside(
      this, [this](const QWidget* w) { return toolbar_ && (w == toolbar_ || toolbar_->isAncestorOf(w)); },
      [this] {
        if (edit_->hasFocus()) edit_->clearFocus();
      });
  row->addWidget(edit_, 1);
  if (!options_.suffix.isEmpty()) {
    suffix_ = new QLabel(options_.suffix, this);
    row->addWidget(suffix_);
  }
  if (!visible_) {
    eye_ = new FwIconButton(FwIcons::eyeCross, QString(), [this] { toggleVisible(); }, FwButtonSizeType::xxs, false, this);
    row->addWidget(eye_);
    edit_->setEchoMode(QLineEdit::Password);
  }
  if (options_.keyboardType == FwKeyboardType::number) edit_->setInputMethodHints(Qt::ImhDigitsOnly);
  if (options_.capitalization == FwCapitalization::characters) edit_->setInputMethodHints(Qt::ImhUppercaseOnly);
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) { edited(t); });
  if (options_.onSubmitted) connect(edit_, &QLineEdit::returnPressed, this, [this] { submitted(); });
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  restyle();
  FwText::follow(this, this, [this] { restyle(); });
  FwConfig::watch(this, this, [this](const FwConfig&) { restyle(); });
}

FwTextField::~FwTextField() {
  // The toolbar was handed to the overlay host, not created as a child of the field, so it is
  // released here.
  if (toolbar_) toolbar_->deleteLater();
}

void FwTextField::showSelectionToolbar(QPoint pos) {
  closeSelectionToolbar();
  const FwEditorState state{edit_->hasSelectedText(), edit_->isReadOnly(), edit_->echoMode() != QLineEdit::Normal,
                            !QGuiApplication::clipboard()->text().isEmpty(), edit_->text().isEmpty()};
  std::vector<FwToolbarItem> items;
  for (FwToolbarItemType type : fwEditorActions(state)) {
    items.push_back({[this, type] {
                       switch (type) {
                         case FwToolbarItemType::cut: edit_->cut(); break;
                         case FwToolbarItemType::copy: edit_->copy(); break;
                         case FwToolbarItemType::paste: edit_->paste(); break;
                         default: edit_->selectAll(); break;
                       }
                       closeSelectionToolbar();
                     },
                     type, std::nullopt});
  }
  if (items.empty()) return;
  OverlayHost* host = OverlayHost::of(this);
  // The position is in editor coordinates and the overlay uses the host's, hence the way through
  // global ones. The second anchor lies one editor height lower.
  const QPoint anchor = host->mapFromGlobal(edit_->mapToGlobal(pos));
  auto* toolbar = new FwTextSelectionToolbar(anchor, anchor + QPoint(0, edit_->height()), items);
  host->insertOverlay(this, toolbar);
  toolbar->place(host->rect());
  toolbar->show();
  toolbar_ = toolbar;
}

FwTextSelectionToolbar* FwTextField::selectionToolbar() const {
  return static_cast<FwTextSelectionToolbar*>(toolbar_.data());
}

void FwTextField::closeSelectionToolbar() {
  if (!toolbar_) return;
  QWidget* toolbar = toolbar_;
  // Cleared before the removal, so a nested call, for instance from a focus change, returns at
  // once.
  toolbar_ = nullptr;
  if (OverlayHost* host = OverlayHost::of(this)) host->removeOverlay(toolbar);
}

void FwTextField::restyle() {
  const FwTheme theme = FwTheme::of(this);
  const FwTextStyle style = FwText::title(this);
  edit_->setFont(style.font());
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::Text, style.color.toQColor());
  pal.setColor(QPalette::PlaceholderText, theme.placeholder.toQColor());
  // Transparent, so the rounded fill drawn in paintEvent() shows through the editor.
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Highlight, theme.accent.withAlpha(0.25).toQColor());
  pal.setColor(QPalette::HighlightedText, style.color.toQColor());
  edit_->setPalette(pal);
  if (suffix_) {
    suffix_->setFont(style.font());
    QPalette sp = suffix_->palette();
    sp.setColor(QPalette::WindowText, theme.textSecondary.toQColor());
    suffix_->setPalette(sp);
  }
  update();
}

QSize FwTextField::sizeHint() const { return {160, edit_->sizeHint().height() + 32}; }

// QLineEdit::setText() does not emit textEdited, so text set here skips the formatters and
// onChanged; accepted_ is set by hand to give the next edit its previous text. Equal text is left
// alone, which keeps the cursor.
void FwTextField::setText(const QString& text) {
  accepted_ = text;
  if (edit_->text() != text) edit_->setText(text);
}

void FwTextField::toggleVisible() {
  visible_ = !visible_;
  edit_->setEchoMode(visible_ ? QLineEdit::Normal : QLineEdit::Password);
  if (eye_) {
    // Deleted later because this call can come from the button's own callback. The replacement
    // joins the end of the row.
    eye_->deleteLater();
    eye_ = new FwIconButton(visible_ ? FwIcons::eyeOpen : FwIcons::eyeCross, QString(), [this] { toggleVisible(); },
                            FwButtonSizeType::xxs, false, this);
    layout()->addWidget(eye_);
  }
}

void FwTextField::edited(const QString& typed) {
  if (applying_) return;
  closeSelectionToolbar();
  QString kept = typed;
  // Each formatter gets the last accepted text and the result of the formatter before it, so their
  // order matters.
  for (const auto& formatter : options_.inputFormatters) kept = formatter(accepted_, kept);
  if (kept != typed) {
    applying_ = true;
    // The cursor moves back by the number of characters dropped: typing a after 12 in 123 gives
    // 12a3 with the cursor at 3, and if a formatter restores 123 it lands at 3 - (4 - 3) = 2.
    const int cursor = edit_->cursorPosition() - int(typed.size() - kept.size());
    edit_->setText(kept);
    edit_->setCursorPosition(std::clamp(cursor, 0, int(kept.size())));
    applying_ = false;
  }
  // A rejected keystroke ends here and reports nothing.
  if (kept == accepted_) return;
  accepted_ = kept;
  pending_.reset();
  // Reported after the current event, not inside the editor's signal. A further edit before then
  // replaces this report, so only the newest text goes out.
  pending_ = FwKitTime::of(this).timers->start(std::chrono::milliseconds(0), [this, kept] {
    pending_.reset();
    update();
    if (options_.onChanged) options_.onChanged(kept);
  });
}

void FwTextField::submitted() {
  const QString text = edit_->text();
  // The waiting change goes out first, so onChanged hears of the text before onSubmitted does.
  if (pending_) {
    pending_.reset();
    update();
    if (options_.onChanged) options_.onChanged(text);
  }
  if (options_.onSubmitted) options_.onSubmitted(text);
}

bool FwTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::ContextMenu) {
    showSelectionToolbar(static_cast<QContextMenuEvent*>(event)->pos());
    // Consuming the event keeps QLineEdit's own context menu from opening.
    return true;
  }
  if (watched == edit_ && event->type() == QEvent::FocusOut) closeSelectionToolbar();
  if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // Presses elsewhere are watched only while the editor has focus.
    tapOutside_->arm(event->type() == QEvent::FocusIn);
    update();
  }
  return QWidget::eventFilter(watched, event);
}

void FwTextField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  fwFillRounded(p, rect(), 10, FwTheme::of(this).fieldFill);
}

FwTextField* FwNumberField::create(const QString& hint, const QString& unit, int maximum,
                                   std::function<void(const QString&)> onChanged, QWidget* parent) {
  const FwPatternFormatter digits = FwPatternFormatter::digits(maximum);
  FwTextFieldOptions o;
  o.hint = hint;
  o.keyboardType = FwKeyboardType::number;
  o.suffix = unit;
  o.onChanged = std::move(onChanged);
  // The lambda holds its own copy of the formatter, since the local one is gone by the first edit.
  o.inputFormatters.push_back([digits](const QString& before, const QString& after) { return digits.format(before, after); });
  return new FwTextField(std::move(o), parent);
}

}  // namespace vellumo::kits
