/*
 * Makes the parts of a settings page through plain functions that keep no state between calls. The
 * three text functions share one helper and differ only in the style callback they pass to it. A
 * control is made first, with dropdown(), toggle() or button(), and then handed to row(), which
 * sets it beside its label. Every new widget is given the caller's parent, so Qt's parent and
 * child ownership frees it.
 */
#include "settings/ui/dialog/settings_rows.h"

#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dropdown.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_form_row.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo::SettingsRows {
namespace {

class Divider final : public QWidget {
 public:
  Divider(int height, QWidget* parent) : QWidget(parent) { setFixedHeight(height); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // A height of 17 gives a top of 8.5 - 0.5 = 8, so the line fills exactly pixel row 8. The
    // theme is read at each paint, so no colour is kept that could go stale.
    p.fillRect(QRectF(0, height() / 2.0 - 0.5, width(), 1), kits::FwTheme::of(this).divider.toQColor());
  }
};

QWidget* wrapped(const QString& text, StyledLabel::Style style, QWidget* parent) {
  auto* label = new StyledLabel(text, std::move(style), parent);
  label->setWordWrap(true);
  // Without this a label guesses the format, and a text that looks like markup would be drawn as
  // rich text.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

QWidget* caption(const QString& text, QWidget* parent) {
  return wrapped(text, [](const QObject* c) { return kits::TyText::captionSecondary(c); }, parent);
}

QWidget* heading(const QString& text, QWidget* parent) {
  QWidget* label = wrapped(text, [](const QObject* c) { return kits::TyText::bodyStrong(c); }, parent);
  label->setAccessibleDescription(QStringLiteral("heading"));
  return label;
}

QWidget* body(const QString& text, QWidget* parent) {
  return wrapped(text, [](const QObject* c) { return kits::TyText::body(c); }, parent);
}

QWidget* divider(int height, QWidget* parent) { return new Divider(height, parent); }

void setShown(QWidget* part, bool shown) {
  // A hidden part asked to show compares true with true and goes on; asked to hide, it compares
  // true with false and returns.
  if (part->isHidden() != shown) return;
  part->setVisible(shown);
}

void addGap(QBoxLayout& layout, int height) { layout.addSpacing(height); }

kits::TyFormRow* row(const QString& label, const QString& description, QWidget* control, QWidget* parent) {
  auto* made = new kits::TyFormRow(label, control, parent);
  made->setDescription(description);
  made->setTrailingControl(true);
  return made;
}

kits::TyDropdown* dropdown(const char* key, const QString& label, QWidget* parent) {
  auto* made = new kits::TyDropdown(parent);
  made->setObjectName(QString::fromLatin1(key));
  made->setDropdownLabel(label);
  made->setFixedButtonWidth(kControlWidth);
  return made;
}

kits::TySwitch* toggle(const char* key, const QString& label, QWidget* parent) {
  auto* made = new kits::TySwitch({}, parent);
  made->setObjectName(QString::fromLatin1(key));
  made->setSwitchSemanticLabel(label);
  return made;
}

kits::TyButton* button(const char* key, const QString& label, kits::TyButtonKind kind, std::function<void()> onPressed,
                       QWidget* parent) {
  auto* made = new kits::TyButton(label, kind, parent);
  made->setObjectName(QString::fromLatin1(key));
  made->setOnPressed(std::move(onPressed));
  return made;
}

}  // namespace vellumo::SettingsRows
