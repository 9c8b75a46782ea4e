// ValueEditorRow: one row of the option and relation editors: an optional
// check box in front, the option's chip (its name on its colour), a page's
// icon and title, or a plain label, a caption after the text, a tick at the
// end for the chosen option of a single choice or a control of its own
// there, the accent overlay while highlighted. The whole row is one click
// target; moving the pointer onto it reports a hover to the editor.
#pragma once

#include <QtGui/QColor>

#include <functional>
#include <optional>
#include <string>

#include "kits/fenwyk/fw_icons.h"
#include "kits/tessary/ui/ty_interactive.h"

namespace vellumo {

// An option's chip: its annotation colour name, resolved for the theme the
// row is painted in (none: the kit's tag colour).
struct ValueEditorChip {
  std::optional<std::string> color;
};

struct ValueEditorRowLook {
  QString text;
  std::optional<ValueEditorChip> chip;  // none: plain text
  std::optional<kits::FwIcons> icon;  // leading icon (the create row's plus)
  // A page's icon value in front ("": none, the page icon is drawn).
  std::optional<QString> pageIcon;
  bool textSecondary = false;  // the text in the secondary colour (an untitled page)
  QString caption;             // after the text, in the secondary caption style
  std::optional<bool> check;          // a leading check box, ticked or not
  bool selectedMark = false;          // the tick at the end
  bool highlighted = false;
};

class ValueEditorRow final : public kits::TyInteractive {
 public:
  static constexpr int kMinHeight = 32;
  explicit ValueEditorRow(ValueEditorRowLook look, QWidget* parent = nullptr);
  void setHighlighted(bool highlighted);
  const ValueEditorRowLook& look() const { return look_; }
  void setOnHover(std::function<void()> onHover) { onHover_ = std::move(onHover); }
  // Puts `control` at the row's end, 4 points in; the row keeps its other
  // clicks.
  void setTrailing(QWidget* control);
  QSize sizeHint() const override;

 protected:
  void enterEvent(QEnterEvent* event) override;

 private:
  void draw(QPainter& p, const QRectF& box, const kits::TyInteractionStates& states);
  ValueEditorRowLook look_;
  std::function<void()> onHover_;
  QWidget* trailing_ = nullptr;
};

}  // namespace vellumo
