/*
 * Makes the labels, icon buttons, gaps and menus that popover rows are put together from. New
 * widgets are created under the parent passed in, so Qt deletes them along with it.
 */
#include "collections/popovers/ui/popover_rows.h"

#include <QtWidgets/QLabel>

#include "kits/runtime/keyboard_mode.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"

namespace vellumo {
namespace {

// A label that cuts its text to the width it is given.
class ElidedLabel final : public QLabel {
 public:
  ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), full_(text) {
    setTextFormat(Qt::PlainText);
    setMinimumWidth(0);
    // Ignoring the text's own width lets the layout make the label narrower than its words;
    // otherwise a long name would push the row wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setAccessibleName(text);
    setText(text);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // Cuts from full_ and not from the text on show, so a label that grows again gets its lost
    // words back.
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
  }

 private:
  QString full_;
};

}  // namespace

QLabel* popoverLabel(const QString& text, TextStyleOf style, QWidget* parent) {
  auto* label = new ElidedLabel(text, parent);
  applyTextStyle(label, std::move(style));
  return label;
}

QLabel* popoverText(const QString& text, TextStyleOf style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  applyTextStyle(label, std::move(style));
  return label;
}

kits::TyIconButton* popoverIconButton(kits::FwIcons icon, const QString& tooltip, const QString& key,
                                      std::function<void()> onPressed, QWidget* parent) {
  auto* button = new kits::TyIconButton(icon, tooltip, parent);
  button->setObjectName(key);
  button->setOnPressed(std::move(onPressed));
  return button;
}

void setPressable(kits::TyInteractive* control, bool enabled, std::function<void()> onPressed) {
  control->setEnabled(enabled);
  // Disabling also drops the handler, so enabling the control later needs another call with one.
  control->setOnPressed(enabled ? std::move(onPressed) : std::function<void()>());
}

QWidget* popoverGap(int height, QWidget* parent) {
  auto* gap = new QWidget(parent);
  gap->setFixedHeight(height);
  return gap;
}

void showMenuBelow(QWidget* button, const std::vector<kits::TyMenuEntry>& entries) {
  // Index 0 focuses the first entry and -1 focuses none; an empty list has no entry 0, so it gets
  // -1 even in keyboard mode.
  kits::TyContextMenu::showBelow(button, entries, kits::KeyboardMode::isOn() && !entries.empty() ? 0 : -1);
}

}  // namespace vellumo
