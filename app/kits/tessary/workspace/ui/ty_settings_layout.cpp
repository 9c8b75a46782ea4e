/*
 * Builds the settings screen from a column of section rows beside a heading, a scrolled content
 * area and an optional footer, and frames it in a rounded dialog. The owner holds the selection:
 * pressing a row just reports its id, and the view changes when setSections() comes back with a
 * new selected id. Arrow keys move focus among the rows without selecting, and revealRow() eases
 * the list until the focused row shows. The dialog takes over Tab so that focus cycles among its
 * own children, and claims focus after its first frame if nothing inside has it.
 */
#include "kits/tessary/workspace/ui/ty_settings_layout.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <cmath>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/frame_scheduler.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/view_key.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_keys.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/workspace/ty_scroll_reveal.h"
#include "kits/tessary/workspace/ui/ty_divider_line.h"

namespace vellumo::kits {
namespace {

constexpr std::chrono::milliseconds kFill{120};
constexpr std::chrono::milliseconds kRowReveal{120};

// A heading drawn in a kit preset, one or two lines with an ellipsis.
class Heading final : public QWidget {
 public:
  Heading(std::function<FwTextStyle(const QObject*)> style, int maxLines, QWidget* parent)
      : QWidget(parent), style_(std::move(style)), maxLines_(maxLines) {
    setAccessibleRole(this, QAccessible::Heading);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  void setText(const QString& text) {
    text_ = text;
    setAccessibleLabel(this, text);
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    // The height is measured at the present width, or at 100 while the widget is narrower. An
    // empty text is measured as a space, so the heading keeps the height of one line.
    return {100, int(std::ceil(TyPaint::wrappedHeight(text_.isEmpty() ? " " : text_, style_(this), std::max(width(), 100), maxLines_)))};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (maxLines_ == 1) TyPaint::text(p, rect(), text_, style_(this));
    else TyPaint::wrapped(p, rect(), text_, style_(this), maxLines_);
  }

 private:
  std::function<FwTextStyle(const QObject*)> style_;
  int maxLines_;
  QString text_;
};

QScrollArea* plainScroll(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  // The inner widget follows the viewport's width, which is why a horizontal scroll bar is not
  // needed.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

}  // namespace

TySettingsSectionRow::TySettingsSectionRow(const TySettingsSection& section, QWidget* parent)
    : TyInteractive(parent), section_(section), fill_(this) {
  setFixedHeight(32);
  setFocusOnTap(true);
  setIsButton(true);
  setPainter([this](QPainter& p, const QRectF& box, const TyInteractionStates& s) { draw(p, box, s); });
}

void TySettingsSectionRow::setSection(const TySettingsSection& section, bool selected) {
  section_ = section;
  selected_ = selected;
  setSelected(selected);
  setSemanticLabel(section.title);
  update();
}

void TySettingsSectionRow::draw(QPainter& p, const QRectF& box, const TyInteractionStates& s) {
  const FwTheme t = FwTheme::of(this);
  // Selection wins over hover. The resting fill is the text colour at alpha 0 and not an absent
  // fill, so the tween has a colour to fade to and from.
  const FwColor target = selected_ ? TyColors::accentOverlay(t) : s.hovered ? TyColors::hoverOverlay(t) : t.text.withAlpha(0);
  fill_.setTarget(target, FwMotion::duration(this, kFill));
  p.setRenderHint(QPainter::Antialiasing);
  TyPaint::roundedFill(p, box, 6, fill_.value());
  double x = box.left() + 8;
  if (section_.icon) {
    // The text starts 8 from the left without an icon and 32 with one (8 + 16 + 8). In a box 204
    // wide starting at 0, the icon case leaves 204 - 8 - 32 = 164 for the title.
    TyPaint::icon(p, this, *section_.icon, QRectF(x, box.center().y() - 8, 16, 16), t.icon);
    x += 16 + 8;
  }
  TyPaint::text(p, QRectF(x, box.top(), box.right() - 8 - x, box.height()), section_.title,
                selected_ ? TyText::bodyStrong(this) : TyText::body(this));
  if (s.focused) TyBorders::focus(this).paint(p, box);
}

TySettingsLayout::TySettingsLayout(QWidget* parent) : QWidget(parent) {
  setViewKey(this, "settings-dialog");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  nav_ = new QWidget(this);
  nav_->setFixedWidth(int(navigationWidth_));
  auto* navColumn = new QVBoxLayout(nav_);
  navColumn->setContentsMargins(0, 0, 0, 0);
  navColumn->setSpacing(0);
  auto* title = new Heading([](const QObject* c) { return TyText::titleStrong(c); }, 1, nav_);
  title->setObjectName("ty-settings-title");
  auto* titleBox = new QWidget(nav_);
  auto* titleLayout = new QVBoxLayout(titleBox);
  titleLayout->setContentsMargins(16, 16, 16, 12);
  titleLayout->addWidget(title);
  navColumn->addWidget(titleBox);
  navScroll_ = plainScroll(nav_);
  // The scroll bar takes whole numbers, so each eased offset is rounded on the way.
  navReveal_.setOnTick([this] { navScroll_->verticalScrollBar()->setValue(int(std::lround(navReveal_.value()))); });
  rowsBox_ = new QWidget;
  auto* rows = new QVBoxLayout(rowsBox_);
  rows->setContentsMargins(8, 0, 8, 8);
  rows->setSpacing(2);
  // The stretch stays last and takes the spare height, which keeps the rows at the top;
  // setSections() inserts rows ahead of it by index.
  rows->addStretch(1);
  navScroll_->setWidget(rowsBox_);
  // QScrollArea::setWidget() turns the background fill on, so it has to be turned off after that
  // call for the surface colour painted behind to show.
  rowsBox_->setAutoFillBackground(false);
  // Qt offers a key press that the focused row leaves unaccepted to its parent, so one filter on
  // the box serves all the rows.
  rowsBox_->installEventFilter(this);
  navColumn->addWidget(navScroll_, 1);
  row->addWidget(nav_);
  row->addWidget(new TyDividerLine(TyDividerLine::Direction::vertical, this));

  auto* contentColumn = new QWidget(this);
  auto* column = new QVBoxLayout(contentColumn);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new QWidget(contentColumn);
  // Room for the 28 high close button and the 16 and 8 margins above and below it, so the header
  // keeps its height when the heading is empty.
  header_->setMinimumHeight(28 + 24);
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(24, 16, 12, 8);
  auto* heading = new Heading([](const QObject* c) { return TyText::heading(c); }, 2, header_);
  heading->setObjectName("ty-settings-heading");
  headerRow->addWidget(heading, 1);
  close_ = new TyIconButton(FwIcons::close, TessaryTexts::of(this).close(), header_, 28);
  headerRow->addWidget(close_, 0, Qt::AlignTop);
  column->addWidget(header_);
  contentScroll_ = plainScroll(contentColumn);
  column->addWidget(contentScroll_, 1);
  footerLine_ = new TyDividerLine(TyDividerLine::Direction::horizontal, contentColumn);
  footerBox_ = new QWidget(contentColumn);
  auto* footerRow = new QHBoxLayout(footerBox_);
  footerRow->setContentsMargins(24, 12, 24, 12);
  footerRow->addStretch(1);
  column->addWidget(footerLine_);
  column->addWidget(footerBox_);
  // The line and the box start hidden and are shown together by setFooter().
  footerLine_->hide();
  footerBox_->hide();
  row->addWidget(contentColumn, 1);
}

void TySettingsLayout::setOnClose(std::function<void()> f) { close_->setOnPressed(std::move(f)); }

void TySettingsLayout::setTitle(const QString& title) {
  title_ = title;
  // The heading is found by its object name, so the name given in the constructor has to stay the
  // same as the one used here.
  findChild<Heading*>("ty-settings-title")->setText(title);
}

void TySettingsLayout::setNavigationWidth(double width) {
  navigationWidth_ = width;
  nav_->setFixedWidth(int(width));
}

TySettingsSectionRow* TySettingsLayout::row(const QString& id) const {
  const auto it = rows_.find(id);
  // Null for an unknown id, and also for a row whose widget has been destroyed, because the map
  // holds QPointers.
  return it == rows_.end() ? nullptr : it->second.data();
}

// Brings the rows in line with the new list. A row whose id remains is reused, which keeps its
// focus and its running fill; new ids get new rows, and the others are deleted. The Tab stop, the
// heading and the scroll offset are then updated from the same list.
void TySettingsLayout::setSections(std::vector<TySettingsSection> sections, const QString& selectedId) {
  // Compared before selectedId_ is overwritten below; afterwards the two would be equal.
  const bool sectionChanged = selectedId != selectedId_;
  sections_ = std::move(sections);
  selectedId_ = selectedId;
  std::map<QString, QPointer<TySettingsSectionRow>> kept;
  auto* rows = static_cast<QVBoxLayout*>(rowsBox_->layout());
  int position = 0;
  for (const auto& section : sections_) {
    TySettingsSectionRow* r = row(section.id);
    if (!r) {
      r = new TySettingsSectionRow(section, rowsBox_);
      setViewKey(r, "TySettingsLayout " + section.id);
      const QString id = section.id;
      r->setOnPressed([this, id] {
        // The selected id is read at the time of the press, so pressing the current section does
        // nothing. selectedId_ itself is left for setSections() to change.
        if (id != selectedId_ && onSelect_) onSelect_(id);
      });
    }
    // Inserting a widget that is already in the layout moves it, so reused rows take the order of
    // the new list too.
    rows->insertWidget(position++, r);
    r->setSection(section, section.id == selectedId_);
    kept[section.id] = r;
  }
  // Rows of sections that are gone, and their focus, go at once.
  for (auto& [id, r] : rows_) {
    if (r && !kept.count(id)) delete r.data();
  }
  rows_ = std::move(kept);
  roving_ = TySettingsNavigation::rovingId(sections_, selectedId_);
  // Just the roving row can be reached by Tab. Without a roving id, every row is skipped.
  for (auto& [id, r] : rows_) r->setSkipTraversal(!(roving_ && *roving_ == id));
  QString heading;
  for (const auto& s : sections_) {
    if (s.id == selectedId_) heading = s.title;
  }
  findChild<Heading*>("ty-settings-heading")->setText(heading);
  if (sectionChanged) contentScroll_->verticalScrollBar()->setValue(0);
}

void TySettingsLayout::setContent(QWidget* content) {
  QWidget* old = contentScroll_->takeWidget();
  // Deletion waits for the event loop, so a handler inside the old content may itself cause the
  // replacement. Content passed in again moves to the new box below first and so survives.
  if (old) old->deleteLater();
  if (content) {
    // The content sits 24 in from the sides, 8 below the header, 16 above the end.
    auto* box = new QWidget;
    box->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(24, 8, 24, 16);
    layout->addWidget(content);
    layout->addStretch(1);
    contentScroll_->setWidget(box);
    // Repeated because setWidget() has just turned the fill back on.
    box->setAutoFillBackground(false);
  }
  // Each call goes back to the top, even when the content is null or the section is unchanged.
  contentScroll_->verticalScrollBar()->setValue(0);
}

void TySettingsLayout::setFooter(QWidget* footer) {
  // A replaced footer is deleted here, so the caller must not reuse it. Passing the same footer
  // again keeps it.
  if (footer_ && footer_ != footer) footer_->deleteLater();
  footer_ = footer;
  footerLine_->setVisible(footer != nullptr);
  footerBox_->setVisible(footer != nullptr);
  if (footer) footerBox_->layout()->addWidget(footer);
}

bool TySettingsLayout::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Combinations with Alt, Meta or Control are left for other handlers; Shift does not stop the
  // move.
  if (Keys::isAltPressed() || (key->modifiers() & (Qt::AltModifier | Qt::MetaModifier | Qt::ControlModifier))) {
    return QWidget::eventFilter(watched, event);
  }
  std::optional<TySettingsKey> move;
  switch (key->key()) {
    case Qt::Key_Down: move = TySettingsKey::down; break;
    case Qt::Key_Up: move = TySettingsKey::up; break;
    case Qt::Key_Home: move = TySettingsKey::home; break;
    case Qt::Key_End: move = TySettingsKey::end; break;
    default: return QWidget::eventFilter(watched, event);
  }
  // These are positions in sections_, so k counts navigable rows while navigable[k] finds the
  // section. With navigable holding 0 and 2, moving to k = 1 focuses the row of sections_[2].
  const std::vector<int> navigable = TySettingsNavigation::navigable(sections_);
  // Stays at -1 when no navigable row has the focus, and move() is given that as the starting
  // point.
  int focused = -1;
  for (int k = 0; k < int(navigable.size()); ++k) {
    TySettingsSectionRow* r = row(sections_[std::size_t(navigable[std::size_t(k)])].id);
    if (r && r->hasFocus()) focused = k;
  }
  const auto to = TySettingsNavigation::move(*move, focused, int(navigable.size()));
  // With no place to go, the key is passed on and not consumed.
  if (!to) return QWidget::eventFilter(watched, event);
  if (TySettingsSectionRow* r = row(sections_[std::size_t(navigable[std::size_t(*to)])].id)) {
    r->setFocus(Qt::TabFocusReason);
    revealRow(r);
  }
  return true;
}

void TySettingsLayout::revealRow(QWidget* row) {
  // Kept visible at the end, then at the start: the least movement that
  // shows the whole row, eased over 120 ms (a jump under reduced motion).
  QScrollBar* bar = navScroll_->verticalScrollBar();
  // The row's position in the box is on the same scale as the scroll bar's value, so the two can
  // be compared directly.
  const double top = row->mapTo(rowsBox_, QPoint(0, 0)).y();
  const double target = TyScrollReveal::target(
      top, row->height(),
      {double(bar->value()), double(navScroll_->viewport()->height()), double(bar->minimum()), double(bar->maximum())});
  // The target is rounded as the tick rounds it; a difference that would not move the bar starts
  // no animation.
  if (int(std::lround(target)) == bar->value()) return;
  // Starts from the bar's real value, as the user may have scrolled since navReveal_ last ran and
  // its own value would make the list jump.
  navReveal_.run(bar->value(), target, FwMotion::duration(this, kRowReveal), CubicBezier::ease());
}

void TySettingsLayout::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), FwTheme::of(this).background.toQColor());
  // Painted after the background, since the navigation column lies inside the rectangle just
  // filled.
  p.fillRect(nav_->geometry(), FwTheme::of(this).surface.toQColor());
}

TySettingsDialog::TySettingsDialog(QWidget* content, const QString& semanticLabel, QSizeF maxSize, QWidget* parent)
    : QWidget(parent), maxSize_(maxSize) {
  setAccessibleRole(this, QAccessible::Dialog);
  setAccessibleLabel(this, semanticLabel);
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (content) layout->addWidget(content);
}

void TySettingsDialog::fitTo(QSizeF screen) { setFixedSize(TySettingsNavigation::dialogSize(maxSize_, screen).toSize()); }

// Gathers the dialog's focusable children, sorts their boxes into reading order and steps from the
// current one, wrapping at both ends. Returns false just when there is nothing to focus.
bool TySettingsDialog::focusNextPrevChild(bool next) {
  // Tab follows the reading order of what shows, and stays in the dialog.
  std::vector<QWidget*> stops;
  std::vector<QRectF> boxes;
  for (QWidget* w : findChildren<QWidget*>()) {
    // Widgets that are hidden, disabled or clicked only are left out, as are those that would hand
    // the focus on to a proxy.
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(this) || !w->isEnabled() || w->focusProxy()) continue;
    stops.push_back(w);
    boxes.emplace_back(QRectF(w->mapTo(this, QPoint(0, 0)), w->size()));
  }
  if (stops.empty()) return false;
  const std::vector<std::size_t> order = TySettingsNavigation::readingOrder(boxes);
  QWidget* now = QApplication::focusWidget();
  int at = -1;
  for (std::size_t k = 0; k < order.size(); ++k) {
    QWidget* stop = stops[order[k]];
    // Focus may sit on a child inside a stop, which then counts as being at that stop.
    if (stop == now || (now && stop->isAncestorOf(now))) at = int(k);
  }
  const int n = int(order.size());
  // Going back adds n - 1 so the remainder stays non-negative: with 4 stops, back from 0 gives (0
  // + 3) % 4 = 3. From outside the stops, Tab enters at the first and Backtab at the last.
  const int to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
  stops[order[std::size_t(to)]]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void TySettingsDialog::keyPressEvent(QKeyEvent* event) {
  // Without a handler, Escape is treated like other keys and goes to the base class.
  if (event->key() == Qt::Key_Escape && onDismiss_) {
    onDismiss_();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TySettingsDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 12, 12);
  p.fillPath(shape, FwTheme::of(this).background.toQColor());
  // The mask removes the corners from the widget itself, so what lies beneath shows there and gets
  // the clicks.
  setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void TySettingsDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Waiting for the frame lets a child that asks for focus on opening keep it. The QPointer covers
  // a dialog destroyed before then.
  FrameScheduler::instance().addPostFrameCallback([self = QPointer(this)] {
    if (self && self->isVisible() && !self->isAncestorOf(QApplication::focusWidget()) && !self->hasFocus()) {
      self->setFocus(Qt::OtherFocusReason);
    }
  });
}

}  // namespace vellumo::kits
