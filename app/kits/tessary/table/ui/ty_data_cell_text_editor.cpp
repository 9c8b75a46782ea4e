/*
 * Wraps a frameless QLineEdit and hands its keys and focus losses to a TyCellEditSession, which
 * keeps track of whether the edit is over. The event filter on the field supplies the session with
 * the key, the composing flag and the current text; finish and cancel reach the same session from
 * outside. The session's controller comes from the surrounding TyDataTableScope. The focus is
 * requested once, after the first show.
 */
#include "kits/tessary/table/ui/ty_data_cell_text_editor.h"

#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/frame_scheduler.h"
#include "kits/runtime/kit_scope.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/table/ui/ty_data_table.h"
#include "kits/tessary/ty_text.h"

namespace vellumo::kits {
namespace {
constexpr int kInset = 8;
}  // namespace

TyDataCellTextEditor::TyDataCellTextEditor(Params params, QWidget* parent)
    : QWidget(parent), session_(std::move(params.onSubmit)), field_(new QLineEdit(this)) {
  setFocusPolicy(Qt::NoFocus);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kInset, kInset, kInset, kInset);
  row->addWidget(field_, 1, Qt::AlignVCenter);
  field_->setObjectName(QStringLiteral("TyDataCellTextEditor"));
  field_->setFrame(false);
  field_->setText(params.initialText);
  field_->selectAll();
  field_->setAlignment(params.textAlign | Qt::AlignVCenter);
  field_->setPlaceholderText(params.hint);
  if (params.keyboardType) field_->setInputMethodHints(*params.keyboardType);
  setAccessibleLabel(field_, params.semanticLabel);
  field_->installEventFilter(this);
  applyLook();
  findController();
  KitScope<TyDataTableScope>::watch(this, this, [this](const TyDataTableScope& scope) {
    session_.setController(scope.controller);
  });
}

TyDataCellTextEditor::~TyDataCellTextEditor() { field_->removeEventFilter(this); }

void TyDataCellTextEditor::findController() {
  const TyDataTableScope* scope = KitScope<TyDataTableScope>::maybeOf(this);
  session_.setController(scope ? scope->controller : nullptr);
}

void TyDataCellTextEditor::applyLook() {
  const FwTheme theme = FwTheme::of(this);
  const FwTextStyle body = TyText::body(this);
  field_->setFont(body.font());
  QPalette pal = field_->palette();
  pal.setColor(QPalette::Base, theme.background.toQColor());
  pal.setColor(QPalette::Text, theme.text.toQColor());
  pal.setColor(QPalette::PlaceholderText, theme.placeholder.toQColor());
  pal.setColor(QPalette::Highlight, theme.accent.withAlpha(0.3).toQColor());
  pal.setColor(QPalette::HighlightedText, theme.text.toQColor());
  field_->setPalette(pal);
}

void TyDataCellTextEditor::changeEvent(QEvent* event) {
  // The constructor may run before the editor is inside a table, where no scope is found.
  // TyDataCell::bind can reparent it afterwards, so the lookup is repeated here.
  if (event->type() == QEvent::ParentChange) findController();
  QWidget::changeEvent(event);
}

void TyDataCellTextEditor::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), FwTheme::of(this).background.toQColor());
}

void TyDataCellTextEditor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // An editor that is hidden and shown again does not pull the focus back.
  if (focusRequested_) return;
  focusRequested_ = true;
  FrameScheduler::instance().addPostFrameCallback(scope_.bind([this] {
    // By the time the frame is done the edit may have ended or the editor been hidden; taking the
    // focus then would steal it from whoever holds it now.
    if (session_.done() || !isVisible()) return;
    field_->setFocus(Qt::OtherFocusReason);
  }));
}

void TyDataCellTextEditor::finish(TyCellExit exit) { session_.finish(field_->text(), exit); }

void TyDataCellTextEditor::cancel() { session_.cancel(); }

bool TyDataCellTextEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched != field_) return false;
  switch (event->type()) {
    case QEvent::InputMethod: {
      const auto* im = static_cast<QInputMethodEvent*>(event);
      // A non-empty preedit string means a composition is running, and an event with an empty one
      // clears the flag. The field still gets the event.
      composing_ = !im->preeditString().isEmpty();
      return false;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool shift = key->modifiers() & Qt::ShiftModifier;
      if (event->type() == QEvent::ShortcutOverride) {
        // Claims Escape and Enter before window shortcuts see them.
        const int k = key->key();
        // Accepting the override makes Qt deliver the key as a normal KeyPress, which comes
        // through this filter again and reaches the session below.
        if (!composing_ && (k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter)) event->accept();
        return false;
      }
      // True keeps the key from the line edit; false lets the field treat it as ordinary typing.
      return session_.key(key->key(), shift, key->isAutoRepeat(), composing_, field_->text());
    }
    case QEvent::FocusOut:
      // Closing the cell moves the focus away itself, in TyDataCell::retire, so a finished session
      // must not take that loss as another commit.
      if (!session_.done()) session_.focusLost(field_->text());
      return false;
    default:
      return false;
  }
}

}  // namespace vellumo::kits
