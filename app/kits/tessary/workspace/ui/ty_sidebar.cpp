/*
 * Builds the sidebar's columns from nested vertical layouts and paints its navigation rows by
 * hand. A row keeps its label, selection and hover as plain state; the setters change that state
 * and ask for a repaint, and draw() works out fill, text and focus ring from it each time. The
 * leading widget and the count badge are real child widgets instead, placed by resizeEvent(),
 * which the setters also call directly. Clicks arrive through the TyInteractive callback and end
 * in open(), while the middle button is handled in the mouse overrides and never reaches the base
 * class.
 */
#include "kits/tessary/workspace/ui/ty_sidebar.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_disclosure.h"
#include "kits/tessary/ui/ty_scrollbar.h"
#include "kits/tessary/workspace/ui/ty_divider_line.h"
#include "kits/tessary/workspace/ui/ty_title_bar.h"

namespace vellumo::kits {
namespace {

constexpr std::chrono::milliseconds kSidebarFill{120};
constexpr double kRadius = 6, kInset = 8, kIconBox = 16, kGap = 8;

// Giving the owner to the QVBoxLayout constructor installs the layout on it, so call this once per
// widget. Widgets added to the result become children of the owner.
QVBoxLayout* column(QWidget* owner, QMargins margins, int spacing = 0) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(margins);
  layout->setSpacing(spacing);
  return layout;
}

}  // namespace

TySidebar::TySidebar(QWidget* header, std::vector<QWidget*> sections, QWidget* footer, const QString& semanticLabel,
                     TyWindow* window, QWidget* parent)
    : QWidget(parent) {
  setAccessibleRole(this, QAccessible::Grouping);
  setAccessibleLabel(this, semanticLabel);
  auto* layout = column(this, {});
  auto* headerBox = new QWidget;
  column(headerBox, {8, 4, 8, 8})->addWidget(header);
  titleBar_ = new TyTitleBar(headerBox, window, this);
  layout->addWidget(titleBar_);
  list_ = new QScrollArea(this);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setWidgetResizable(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->viewport()->setAutoFillBackground(false);
  // The kit's thin bar over the list's edge, as in the other scrolling lists.
  new TyScrollbar(list_, Qt::Vertical);
  auto* sectionsBox = new QWidget;
  sectionsBox->setAutoFillBackground(false);
  auto* sectionsLayout = column(sectionsBox, {0, 0, 0, 8});
  for (QWidget* s : sections) sectionsLayout->addWidget(s);
  // The scroll area stretches this box to at least the viewport's height; the stretch takes up the
  // spare space so that short sections stay at the top.
  sectionsLayout->addStretch(1);
  list_->setWidget(sectionsBox);
  // QScrollArea::setWidget() switches the background fill on, so this has to come after it.
  sectionsBox->setAutoFillBackground(false);  // the sidebar's surface shows through
  // The list alone has a stretch factor, so it takes the height left over by title bar, divider
  // and footer.
  layout->addWidget(list_, 1);
  layout->addWidget(new TyDividerLine(TyDividerLine::Direction::horizontal, this));
  auto* footerBox = new QWidget(this);
  if (footer) column(footerBox, {4, 4, 4, 4})->addWidget(footer);
  layout->addWidget(footerBox);
}

void TySidebar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), FwTheme::of(this).surface.toQColor()); }

TySidebarFooter::TySidebarFooter(std::vector<QWidget*> items, QWidget* account, QWidget* parent) : QWidget(parent) {
  auto* layout = column(this, {});
  for (QWidget* item : items) layout->addWidget(item);
  if (!items.empty()) layout->addSpacing(4);
  if (account) layout->addWidget(account);
}

TySidebarSection::TySidebarSection(const QString& title, std::vector<QWidget*> items, QWidget* trailing, QWidget* parent)
    : QWidget(parent), header_(new TyDisclosure(title, this)), body_(new QWidget(this)) {
  auto* layout = column(this, {4, 4, 4, 4});
  header_->setOnToggle([this] { toggle(); });
  header_->setTrailing(trailing);
  layout->addWidget(header_);
  auto* bodyLayout = column(body_, {});
  for (QWidget* item : items) bodyLayout->addWidget(item);
  layout->addWidget(body_);
}

// Flag, header and body change together here. The body is hidden, not destroyed, so its items keep
// their state while the layout gives up their height.
void TySidebarSection::toggle() {
  collapsed_ = !collapsed_;
  header_->setCollapsed(collapsed_);
  body_->setVisible(!collapsed_);
}

TySidebarItem::TySidebarItem(const QString& label, std::optional<FwIcons> icon, QWidget* parent)
    : TyInteractive(parent), label_(label), icon_(icon), fill_(this) {
  // The widget is 33 high but draw() fills a box of 32, which leaves one pixel between the fills
  // of stacked rows.
  setFixedHeight(int(kHeight) + 1);
  setIsButton(true);
  setFocusOnTap(true);
  setSemanticLabel(label);
  setPainter([this](QPainter& p, const QRectF& box, const TyInteractionStates& s) { draw(p, box, s); });
  setOnPressed([this] { open(); });
  setOnHoverChanged([this](bool hovered) {
    hovered_ = hovered;
    update();
  });
}

void TySidebarItem::setLabel(const QString& label) {
  if (label == label_) return;
  label_ = label;
  setSemanticLabel(label);
  update();
}

// Takes ownership of the widget; null clears the slot. The old one goes through deleteLater(), so
// it can be replaced from inside its own event handler.
void TySidebarItem::setLeading(QWidget* leading) {
  if (leading_) leading_->deleteLater();
  leading_ = leading;
  if (leading_) {
    leading_->setParent(this);
    leading_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // setParent() hides a widget, so it must be shown again explicitly.
    leading_->show();
  }
  // The row's size has not changed, so Qt would send no resize event; the handler ignores its
  // argument, which makes null fine here.
  resizeEvent(nullptr);
}

void TySidebarItem::setCount(std::optional<int> count) {
  // Only an absent count removes the badge; 0 is still passed to it as a number.
  if (!count) {
    delete std::exchange(badge_, nullptr);
  } else if (!badge_) {
    badge_ = new TyCountBadge(*count, this);
    badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge_->show();
  } else {
    badge_->setCount(*count);
  }
  resizeEvent(nullptr);
}

void TySidebarItem::setItemSelected(bool selected) {
  selected_ = selected;
  setSelected(selected);
  update();
}

void TySidebarItem::setMenuItems(std::vector<TyMenuEntry> entries) {
  menuItems_ = std::move(entries);
  // With no entries the handler is cleared, so a right click does not open an empty menu.
  if (menuItems_.empty()) {
    setOnContextMenu({});
    return;
  }
  setOnContextMenu([this](QPoint at) { TyContextMenu::show(this, menuItems_, at); });
}

// With the modifier held and no new-tab callback set, nothing happens: it does not fall back to
// selecting.
void TySidebarItem::open() {
  if (isPrimaryModifierPressed(this)) {
    if (onOpenInNewTab_) onOpenInNewTab_();
  } else if (onSelect_) {
    onSelect_();
  }
}

FwColor TySidebarItem::fillTarget() const {
  const FwTheme t = FwTheme::of(this);
  // Selection is tested first, so a selected row keeps its accent while hovered.
  if (selected_) return TyColors::accentOverlay(t);
  if (hovered_) return TyColors::hoverOverlay(t);
  return t.text.withAlpha(0);
}

void TySidebarItem::mousePressEvent(QMouseEvent* event) {
  middle_.press(event->buttons());
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  TyInteractive::mousePressEvent(event);
}

void TySidebarItem::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    // The release reaches the row that took the press, wherever it happens.
    if (middle_.release() && onOpenInNewTab_) onOpenInNewTab_();
    return;
  }
  TyInteractive::mouseReleaseEvent(event);
}

// With an icon or leading widget the text starts at 8 + 16 + 8 = 32, otherwise at 8.
double TySidebarItem::contentLeft() const { return kInset + ((leading_ || icon_) ? kIconBox + kGap : 0); }

void TySidebarItem::resizeEvent(QResizeEvent*) {
  const double mid = kHeight / 2;
  if (leading_) {
    // The leading widget is cut to 16 by 32 and centred in the icon slot: one of 12 by 12 lands at
    // x = 8 + 2 = 10, y = 16 - 6 = 10.
    const QSize s = leading_->sizeHint().boundedTo(QSize(int(kIconBox), int(kHeight)));
    leading_->setGeometry(int(kInset + (kIconBox - s.width()) / 2), int(mid - s.height() / 2.0), s.width(), s.height());
  }
  if (badge_) {
    const QSize s = badge_->sizeHint();
    badge_->setGeometry(int(width() - kInset - s.width()), int(mid - s.height() / 2.0), s.width(), s.height());
  }
}

void TySidebarItem::draw(QPainter& p, const QRectF& full, const TyInteractionStates& s) {
  const QRectF box(full.left(), full.top(), full.width(), kHeight);
  // The target is set anew on each paint, so a change of state needs no more than update() to
  // start the fade.
  fill_.setTarget(fillTarget(), FwMotion::duration(this, kSidebarFill));
  p.setRenderHint(QPainter::Antialiasing);
  TyPaint::roundedFill(p, box, kRadius, fill_.value());
  const FwTheme t = FwTheme::of(this);
  if (!leading_ && icon_) {
    TyPaint::icon(p, this, *icon_, QRectF(kInset, box.center().y() - kIconBox / 2, kIconBox, kIconBox), t.icon);
  }
  // The label ends 8 before the badge: in a row 200 wide with a badge of 20, the badge sits at 172
  // and the text stops at 164. The width is clamped below, as a very narrow row would make it
  // negative.
  const double right = badge_ ? badge_->x() - kGap : box.right() - kInset;
  const double left = contentLeft();
  TyPaint::text(p, QRectF(left, box.top(), std::max(0.0, right - left), box.height()), label_,
                selected_ ? TyText::bodyStrong(this) : TyText::body(this));
  if (s.focused) TyBorders::focus(this).paint(p, box);
}

}  // namespace vellumo::kits
