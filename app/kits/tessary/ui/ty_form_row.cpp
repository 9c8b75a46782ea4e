/*
 * Measures a label column and a control, has TyFormRowLayout work out where they go, and applies
 * the result. Changes of text or trailing mode, showing, resizing and layout requests all end in
 * changed(), which moves the two widgets. The size queries run the same computation without moving
 * anything. The label column remembers its measurements, because the layout rules ask for its
 * height through a callback.
 */
#include "kits/tessary/ui/ty_form_row.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

#include <optional>
#include <utility>
#include <vector>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_child_views.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {
namespace {

constexpr double kDescriptionGap = 2;
constexpr int kManyLines = 1000;  // wraps without an ellipsis

// The label and the description, wrapped, as one static node.
class LabelColumn final : public QWidget {
 public:
  explicit LabelColumn(QWidget* parent) : QWidget(parent) {
    setAccessibleRole(this, QAccessible::StaticText);
    // The mouse passes through to the row beneath, as if the texts were painted on it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // After writing either text, call sync(): the kept measurements are checked against the styles
  // but not against the texts.
  QString label, description;

  // Layouts ask for the same few widths many times while a page settles;
  // each answer is kept for the texts and fonts it was worked out with.
  double heightFor(double width) const {
    // Comes before the lookup, as it drops heights measured with other styles and also sets the
    // body_ and caption_ used for measuring below.
    keepForStyles();
    for (const auto& [w, h] : heights_)
      if (w == width) return h;
    double h = TyPaint::wrappedHeight(label, body_, width, kManyLines);
    if (!description.isEmpty())
      h += kDescriptionGap + TyPaint::wrappedHeight(description, caption_, width, kManyLines);
    // The oldest entry goes first: with six widths kept, a seventh pushes out the one measured
    // longest ago, even if it was asked for again since.
    if (heights_.size() >= kKeptHeights) heights_.erase(heights_.begin());
    heights_.emplace_back(width, h);
    return h;
  }
  double naturalWidth() const {
    keepForStyles();
    if (!natural_)
      natural_ = std::max(TyPaint::textWidth(label, body_),
                          description.isEmpty() ? 0.0 : TyPaint::textWidth(description, caption_));
    return *natural_;
  }
  void sync() {
    forget();
    setAccessibleLabel(this, label);
    setAccessibleDescription(description);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRectF box(rect());
    // The label's painted height places the description: after a label 20 high it starts at 22.
    // heightFor adds up the same parts, so the two must change together.
    const double h = TyPaint::wrapped(p, box, label, TyText::body(this).withEllipsis(false), kManyLines);
    if (!description.isEmpty())
      TyPaint::wrapped(p, box.adjusted(0, h + kDescriptionGap, 0, 0), description,
                       TyText::captionSecondary(this).withEllipsis(false), kManyLines);
  }

 private:
  void forget() const {
    heights_.clear();
    natural_.reset();
  }
  // Compares styles at each query, so a changed theme or font needs no event to clear the kept
  // sizes. The members are mutable because the const size queries come through here.
  void keepForStyles() const {
    FwTextStyle body = TyText::body(this), caption = TyText::captionSecondary(this);
    if (body == body_ && caption == caption_) return;
    forget();
    body_ = std::move(body);
    caption_ = std::move(caption);
  }
  static constexpr std::size_t kKeptHeights = 6;
  mutable std::vector<std::pair<double, double>> heights_;
  mutable std::optional<double> natural_;
  mutable FwTextStyle body_, caption_;
};

// The cast holds because the constructor makes labelColumn_ as a LabelColumn and nothing replaces
// it.
LabelColumn* column(QWidget* w) { return static_cast<LabelColumn*>(w); }

}  // namespace

TyFormRow::TyFormRow(const QString& label, QWidget* control, QWidget* parent)
    : QWidget(parent), control_(control), labelColumn_(new LabelColumn(this)) {
  // The row becomes the control's parent and so deletes it with itself.
  control_->setParent(this);
  control_->show();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setLabel(label);
}

void TyFormRow::setLabel(const QString& label) {
  column(labelColumn_)->label = label;
  column(labelColumn_)->sync();
  changed();
}

void TyFormRow::setDescription(const QString& description) {
  column(labelColumn_)->description = description;
  column(labelColumn_)->sync();
  changed();
}

void TyFormRow::setTrailingControl(bool trailing) {
  trailing_ = trailing;
  changed();
}

void TyFormRow::changed() {
  updateGeometry();
  // A hidden row is placed when it is shown; until then each change of its
  // label or control would lay the texts out for a width it never has.
  if (!isVisible()) return;
  const auto r = layoutFor(width());
  // The label's rectangle grows outwards to whole pixels, so a fractional height does not cut the
  // last line; the control's is rounded to the nearest.
  labelColumn_->setGeometry(r.label.toAlignedRect());
  control_->setGeometry(r.control.toRect());
}

TyFormRowLayout::Result TyFormRow::layoutFor(double width) const {
  TyFormRowLayout::Control c;
  c.natural = QSizeF(tyViewSize(control_).expandedTo(control_->minimumSizeHint()));
  // Tests one bit of the policy: set for Expanding and MinimumExpanding, clear for Preferred and
  // Fixed.
  c.expands = control_->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
  // A control that wraps reports its height for a width, so its plain hint is replaced by the
  // height at its natural width.
  if (control_->hasHeightForWidth()) c.natural.setHeight(control_->heightForWidth(int(c.natural.width())));
  const auto* col = column(labelColumn_);
  return TyFormRowLayout::compute(width, c, trailing_, [col](double w) { return col->heightFor(w); });
}

QSize TyFormRow::sizeHint() const {
  // Unbounded counts as wide: the label column beside the control.
  const auto* col = column(labelColumn_);
  const QSize c = tyViewSize(control_);
  const double labelW = trailing_ ? col->naturalWidth() : TyFormRowLayout::kLabelWidth;
  // At least the breakpoint, so a row given its own hint has room for the label beside the
  // control.
  const double w = std::max(TyFormRowLayout::kBreakpoint, labelW + TyFormRowLayout::kGap + c.width());
  return {int(std::ceil(w)), heightForWidth(int(std::ceil(w)))};
}

// With no minimum width a narrow parent can squeeze the row, and the label then wraps.
QSize TyFormRow::minimumSizeHint() const { return {0, int(TyFormRowLayout::kMinHeight)}; }

int TyFormRow::heightForWidth(int width) const { return int(std::ceil(layoutFor(width).height)); }

void TyFormRow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Places the row for the first time, making up for the changes that were skipped while it was
  // hidden.
  changed();
}

void TyFormRow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  changed();
}

bool TyFormRow::event(QEvent* e) {
  // A control that changes its size hint moves the row's layout.
  if (e->type() == QEvent::LayoutRequest) changed();
  return QWidget::event(e);
}

}  // namespace vellumo::kits
