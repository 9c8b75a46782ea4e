// The rules of the row-shaped controls apart from painting: the list row's
// fill and height, the form row's two layouts, the disclosure's chevron and
// hint, and the menu button's spoken label and press position.
#pragma once
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <algorithm>
#include <optional>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_interaction.h"

namespace vellumo::kits {

struct TyListRowRules {
  static constexpr double kHeight = 32, kHeightWithSubtitle = 44, kRadius = 6;
  static constexpr double kPadX = 8, kPadY = 2, kLeadingSlot = 16, kGap = 8;

  // Selected, then pressed, then hovered; transparent otherwise.
  static FwColor fill(const FwTheme& t, const TyInteractionStates& s);
  static double minHeight(bool hasSubtitle) { return hasSubtitle ? kHeightWithSubtitle : kHeight; }
};

// Where a form row puts its label column and its control inside a width.
struct TyFormRowLayout {
  static constexpr double kBreakpoint = 440, kLabelWidth = 220, kGap = 16, kStackGap = 8;
  static constexpr double kPadY = 4, kMinHeight = 36;

  struct Control {
    QSizeF natural;        // its size hint
    bool expands = false;  // takes all the width it is offered
  };
  struct Result {
    bool sideBySide = false;
    QRectF label, control;
    double height = 0;
  };
  // `labelHeight` answers the wrapped label column's height for a width.
  template <class LabelHeight>
  static Result compute(double width, const Control& control, bool trailingControl, LabelHeight labelHeight) {
    Result r;
    r.sideBySide = width >= kBreakpoint;
    if (r.sideBySide) {
      double labelW = 0, controlX = 0, controlW = 0;
      if (trailingControl) {
        controlW = std::min(control.expands ? width / 2 : control.natural.width(), width / 2);
        labelW = std::max(0.0, width - kGap - controlW);
        controlX = width - controlW;
      } else {
        labelW = kLabelWidth;
        controlX = kLabelWidth + kGap;
        const double area = std::max(0.0, width - controlX);
        controlW = control.expands ? area : std::min(control.natural.width(), area);
      }
      const double labelH = labelHeight(labelW);
      const double inner = std::max(labelH, control.natural.height());
      r.height = std::max(kMinHeight, inner + 2 * kPadY);
      const double mid = r.height / 2;
      r.label = QRectF(0, mid - labelH / 2, labelW, labelH);
      r.control = QRectF(controlX, mid - control.natural.height() / 2, controlW, control.natural.height());
      return r;
    }
    const double labelH = labelHeight(width);
    const double controlW = control.expands ? width : std::min(control.natural.width(), width);
    r.label = QRectF(0, kPadY, width, labelH);
    r.control = QRectF(0, kPadY + labelH + kStackGap, controlW, control.natural.height());
    r.height = std::max(kMinHeight, r.control.bottom() + kPadY);
    return r;
  }
};

struct TyDisclosureRules {
  static constexpr double kHeight = 28, kPadX = 8, kChevronGap = 4, kChevron = 16, kRadius = 6;
  // The chevron's turn in full turns: a quarter turn back when collapsed.
  static double chevronTurns(bool collapsed) { return collapsed ? -0.25 : 0; }
};

struct TyMenuButtonRules {
  static constexpr double kAvatar = 28, kAvatarRadius = 8, kPadX = 8, kPadY = 6, kGap = 8;
  // The label, or the label, a comma, a blank and the secondary text.
  static QString semanticLabel(const QString& label, const QString& secondaryText);
  // The point the owner's popover opens at: the box's bottom-left corner,
  // or (0, 0) when the button has no laid-out box.
  static QPointF pressPosition(std::optional<QRectF> globalBox);
};

}  // namespace vellumo::kits
