/*
 * Draws the map pane from the controller's GraphState: a header above one body, which is the
 * canvas, the list or a message panel. Input such as a filter reset, a depth change or a node tap
 * is sent to the controller as an event, and the subscription made in the constructor brings the
 * new state back to render. From there the header, the organizing line and the body are brought up
 * to date, with showBody swapping one body for another. shown_ keeps the last state drawn, so that
 * render can tell whether the layout or status has changed. The destructor stops the timer and the
 * subscription before it lets go of the canvas and the controller.
 */
#include "graph/ui/map_screen.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/ui/page_icon_painter.h"
#include "graph/graph_controller.h"
#include "graph/ui/active_map.h"
#include "graph/ui/map_list_view.h"
#include "graph/ui/map_texts.h"
#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dropdown.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "kits/tessary/ui/ty_header_bar.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "platform/timer_source.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

constexpr int kNoticeInset = 12;
constexpr int kNoticeRadius = 8;
constexpr int kIconSize = 16;

// A line over the map that screen readers announce as it appears; it lets
// the pointer through to the map.
void makeLiveLine(QWidget& line, const QString& text, const QString& key) {
  line.setObjectName(key);
  line.setAccessibleName(text);
  line.setAccessibleDescription(QStringLiteral("live"));
  line.setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool primaryHeld() {
#ifdef Q_OS_MACOS
  return QGuiApplication::keyboardModifiers() & Qt::MetaModifier;
#else
  return QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
#endif
}

// An info line on a tinted panel, announced as it appears.
class MapNotice final : public QWidget {
 public:
  MapNotice(const QString& text, const QString& key, QWidget* parent) : QWidget(parent) {
    makeLiveLine(*this, text, key);
    auto* row = new QHBoxLayout(this);
    // The left margin leaves room for the icon that paintEvent draws by hand: 12 + 16 + 8 = 36, so
    // the icon covers 12 to 28 and the text starts 8 pixels after it.
    row->setContentsMargins(kNoticeInset + kIconSize + 8, 8, kNoticeInset, 8);
    auto* label = new StyledLabel(text, [](const QObject* c) { return kits::TyText::body(c); }, this);
    label->setWordWrap(true);
    row->addWidget(label, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const kits::FwTheme theme = kits::FwTheme::of(this);
    painter.setPen(Qt::NoPen);
    // Over the map: the tint goes on the page colour, not on the nodes.
    painter.setBrush(theme.background.toQColor());
    painter.drawRoundedRect(QRectF(rect()), kNoticeRadius, kNoticeRadius);
    painter.setBrush(theme.tagBackground.toQColor());
    painter.drawRoundedRect(QRectF(rect()), kNoticeRadius, kNoticeRadius);
    PageIconPainter::paint(painter, QRectF(kNoticeInset, (height() - kIconSize) / 2.0, kIconSize, kIconSize),
                           QString(), kits::FwIcons::info, theme.icon.toQColor());
  }
};

// A small turning arc.
class Spinner final : public QWidget {
 public:
  explicit Spinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(kIconSize, kIconSize);
    timer_.setInterval(60);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      // Steps of 30 degrees make 12 steps a turn; at 60 ms each, a turn takes about 0.72 seconds.
      angle_ = (angle_ + 30) % 360;
      update();
    });
    timer_.start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kits::FwTheme::of(this).textSecondary.toQColor(), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise. The negative start makes
    // the arc turn clockwise, and its span is three quarters of a circle. The inset of 2 keeps the
    // 2 pixel pen inside the widget.
    painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
  }

 private:
  QTimer timer_;
  int angle_ = 0;
};

// The organizing line: spinner (without reduced motion) and text on a card.
class OrganizingLine final : public QWidget {
 public:
  OrganizingLine(const QString& text, bool spinner, QWidget* parent) : QWidget(parent) {
    makeLiveLine(*this, text, QStringLiteral("map-organizing"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kNoticeInset, 6, kNoticeInset, 6);
    row->setSpacing(8);
    if (spinner) row->addWidget(new Spinner(this));
    row->addWidget(new StyledLabel(text, [](const QObject* c) { return kits::TyText::captionSecondary(c); }, this));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const kits::FwTheme theme = kits::FwTheme::of(this);
    painter.setPen(QPen(theme.cardBorder.toQColor(), 1));
    painter.setBrush(theme.cardBackground.toQColor());
    // The half pixel inset centres the 1 pixel border on whole pixels, so it stays sharp and is
    // not cut off at the edge. A radius of half the height rounds the ends fully.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
  }
};

// Edges of other kinds do not count, so a map can have edges and still be reported as having no
// links.
bool hasLinkEdge(const GraphData& data) {
  return std::any_of(data.edges.begin(), data.edges.end(),
                     [](const GraphEdge& e) { return e.kind == GraphEdgeKind::link; });
}

}  // namespace

MapScreen::MapScreen(MapScreenDeps deps, std::optional<std::string> focusUid, int depth, const PaneToolbar& toolbar,
                     QWidget* parent)
    : PaneContent(parent), deps_(std::move(deps)), focusUid_(std::move(focusUid)), toolbar_(toolbar) {
  setObjectName(QStringLiteral("map-screen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new kits::TyHeaderBar(QString(), this);
  column->addWidget(header_);
  bodyHost_ = new QWidget(this);
  auto* bodyLayout = new QVBoxLayout(bodyHost_);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(bodyHost_, 1);

  const MapCatalogues texts = MapCatalogues::of(parent);
  filters_ = new kits::TyToolbarButton(kits::FwIcons::filter, texts.app.filtersTitle(), this);
  filters_->setObjectName(QStringLiteral("map-filters"));
  filters_->setOnPressed([this] {
    if (deps_.showInspectorTab) deps_.showInspectorTab(kFiltersTab);
    // Lit at once on the press; the next renderHeader works the state out again from the filters
    // and from whether the filters tab is shown.
    filters_->setActive(true);
  });
  if (local()) {
    depthMenu_ = new kits::TyDropdown(this);
    depthMenu_->setObjectName(QStringLiteral("map-depth"));
    depthMenu_->setItems({{1, texts.app.mapDepthOneStep(), std::nullopt}, {2, texts.app.mapDepthTwoSteps(), std::nullopt}});
    depthMenu_->setHint(texts.app.mapDepthHint());
    depthMenu_->setToolTip(texts.app.mapDepthHint());
    depthMenu_->setOnChanged([this](const QVariant& value) {
      const int next = value.toInt();
      // A choice that is already in force is dropped, so it neither sends an event nor opens the
      // route again.
      if (next == controller().state().depth) return;
      // The depth first, so that the route's update finds it in place.
      controller().send(GraphDepthChanged{next});
      if (deps_.openDepth) deps_.openDepth(next);
    });
  }
  centre_ = new kits::TyIconButton(kits::FwIcons::target, texts.app.mapCenter(), this);
  centre_->setObjectName(QStringLiteral("map-center"));
  centre_->setOnPressed([this] { canvasController_.fit(); });
  listToggle_ = new kits::TyToolbarButton(kits::FwIcons::list, texts.app.viewAsList(), this);
  listToggle_->setObjectName(QStringLiteral("map-list-toggle"));
  listToggle_->setOnPressed([this] { controller().send(MapListToggled{}); });

  // The canvas area: the canvas (or its stand-in) with the notices over
  // its top edge and the organizing line over its bottom edge.
  canvasArea_ = new QWidget(bodyHost_);
  auto* grid = new QGridLayout(canvasArea_);
  grid->setContentsMargins(0, 0, 0, 0);
  canvas_ = new GraphCanvas(deps_.timers ? *deps_.timers : QtTimerSource::instance(), canvasArea_);
  canvas_->setController(&canvasController_);
  grid->addWidget(canvas_, 0, 0);
  canvasStandIn_ = new QWidget(canvasArea_);
  canvasStandIn_->setObjectName(QStringLiteral("map-graph-pending"));
  canvasStandIn_->hide();
  grid->addWidget(canvasStandIn_, 0, 0);
  noticeColumn_ = new QWidget(canvasArea_);
  noticeColumn_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* noticeLayout = new QVBoxLayout(noticeColumn_);
  noticeLayout->setContentsMargins(16, 12, 16, 0);
  noticeLayout->setSpacing(8);
  grid->addWidget(noticeColumn_, 0, 0, Qt::AlignTop);
  canvasArea_->hide();

  list_ = new MapListView([this](const std::string& uid, bool newTab) {
    if (deps_.openPage) deps_.openPage(uid, newTab);
  }, bodyHost_);
  list_->hide();

  // render can run from here on, so the widgets it touches have to exist by now: header, canvas
  // area, notice column and list.
  subscription_ = controller().subscribe([this](const GraphState& state) { render(state); });
  if (deps_.activeMap) deps_.activeMap->attach(deps_.controller.get());
  // Sent before the load request, so the load finds the depth in place. Values out of range are
  // clamped: 0 is sent as 1 and 5 as 2.
  if (depth != 1) controller().send(GraphDepthChanged{std::clamp(depth, 1, 2)});
  requestLoad();
  // Draws the current state without waiting for the controller's next change.
  render(controller().state());
  setToolbar(toolbar);
}

// The order matters. The timer and the subscription go first, so neither calls back into a screen
// that is being taken down. The canvas is a child widget, deleted by QWidget's destructor after
// this class's members are gone, so it has to be parted from canvasController_ here. The
// controller is closed last, after activeMap has been told to detach it.
MapScreen::~MapScreen() {
  organizingTimer_.reset();
  subscription_ = {};
  if (deps_.activeMap) deps_.activeMap->detach(deps_.controller.get());
  canvas_->setController(nullptr);
  deps_.controller->close();
}

// The inspector affects just the header here, through the filters button, so the body is left
// alone.
void MapScreen::inspectorChanged() { renderHeader(controller().state()); }

// Attaches again at each show, so that when several map screens exist, the one coming into view
// hands over its controller, not merely the one built last.
void MapScreen::showEvent(QShowEvent* event) {
  PaneContent::showEvent(event);
  if (deps_.activeMap) deps_.activeMap->attach(deps_.controller.get());
}

bool MapScreen::reduced() const {
  return deps_.reducedMotion ? deps_.reducedMotion() : kits::FwMotion::isReduced(this);
}

void MapScreen::requestLoad() { controller().send(GraphLoadRequested{!reduced()}); }

// Comparing first keeps a depth from being sent twice: after the menu has sent 2 and opened the
// route for it, a call with 2 finds the state already there and does nothing.
void MapScreen::updateDepth(int depth) {
  const int clamped = std::clamp(depth, 1, 2);
  if (clamped != controller().state().depth) controller().send(GraphDepthChanged{clamped});
}

void MapScreen::setToolbar(const PaneToolbar& toolbar) {
  toolbar_ = toolbar;
  // An empty list cannot equal the one renderHeader builds, which has at least the filters button,
  // so the new toolbar is applied even though the screen's own buttons are the same.
  placedTrailing_.clear();
  renderHeader(controller().state());
  if (takeFocusRequest(seenFocusRequest_, toolbar, firstToolbar_)) {
    // Focus waits for the event loop because this also runs from the constructor, before the
    // screen can be visible. Which of the two views takes it is decided then, not now.
    QTimer::singleShot(0, this, [this] {
      if (list_->isVisible()) list_->setFocus(Qt::OtherFocusReason);
      else canvas_->setFocus(Qt::OtherFocusReason);
    });
  }
}

void MapScreen::renderHeader(const GraphState& state) {
  const MapCatalogues texts = MapCatalogues::of(this);
  QString title = texts.app.mapTitle();
  // The focus index is checked against the node count, as the data may not hold that node. The
  // cast turns a negative index into a huge number, which fails the same check, and the general
  // title stays.
  if (local() && state.focusIndex && std::size_t(*state.focusIndex) < state.data->nodes.size()) {
    title = texts.app.connectionsOf(mapPageTitle(texts.core, state.data->nodes[std::size_t(*state.focusIndex)].page.title));
  }
  header_->setTitle(title);
  const bool filtersShown = deps_.filtersShown && deps_.filtersShown();
  filters_->setActive(!state.filters.isDefault() || filtersShown);
  if (depthMenu_) depthMenu_->setValue(state.depth);
  listToggle_->setIcon(state.listMode ? kits::FwIcons::graph : kits::FwIcons::list);
  listToggle_->setTooltip(state.listMode ? texts.app.mapViewAsMap() : texts.app.viewAsList());
  listToggle_->setActive(state.listMode);
  // The header deletes a view left out of its list: the centre button stays
  // in it and is hidden while the list is shown.
  std::vector<QWidget*> own{filters_};
  if (depthMenu_) own.push_back(depthMenu_);
  own.push_back(centre_);
  own.push_back(listToggle_);
  // render comes through here at each state change; the comparison keeps the toolbar from being
  // laid out again when the buttons are the same.
  if (own != placedTrailing_) {
    placedTrailing_ = own;
    applyPaneToolbar(*header_, toolbar_, own);
  }
  centre_->setVisible(!state.listMode);
}

// Makes new widgets at each call and keeps no hold on them; the caller places them and clears away
// the earlier ones. The notice about links appears with default filters alone, since otherwise
// their absence may be the filters' doing.
std::vector<QWidget*> MapScreen::notices(const GraphState& state, QWidget* parent) const {
  const MapCatalogues texts = MapCatalogues::of(this);
  std::vector<QWidget*> result;
  if (state.data->truncated) {
    result.push_back(new MapNotice(texts.app.mapShowingMostConnected(), QStringLiteral("map-too-many"), parent));
  }
  if (state.status == MapStatus::ready && state.filters.isDefault() && !hasLinkEdge(*state.data)) {
    result.push_back(new MapNotice(local() ? texts.app.noLinksYet() : texts.app.mapNoLinks(),
                                   QStringLiteral("map-no-links"), parent));
  }
  return result;
}

// Puts `body` in place of the one shown. The canvas area and the list are kept for reuse and just
// leave the layout, while a message panel is discarded. It goes through deleteLater because the
// change may have been set off by the panel's own button, whose handler is still running.
void MapScreen::showBody(QWidget* body) {
  if (body == shownBody_) return;
  if (shownBody_) shownBody_->hide();
  auto* layout = bodyHost_->layout();
  if (shownBody_ && shownBody_ != canvasArea_ && shownBody_ != list_) {
    layout->removeWidget(shownBody_);
    shownBody_->deleteLater();
  } else if (shownBody_) {
    layout->removeWidget(shownBody_);
  }
  shownBody_ = body;
  layout->addWidget(body);
  body->show();
}

void MapScreen::render(const GraphState& state) {
  // Copied before shown_ is overwritten, as the comparison below needs the state drawn last time.
  const std::optional<GraphState> previous = shown_;
  shown_ = state;
  renderHeader(state);
  if (!previous || previous->layoutDone != state.layoutDone || previous->status != state.status) {
    applyOrganizing(state);
  }
  const MapCatalogues texts = MapCatalogues::of(this);
  const bool empty = state.status == MapStatus::ready && state.data->nodes.empty();
  if (state.status == MapStatus::failed || empty) {
    const bool failed = state.status == MapStatus::failed;
    const QString key = failed ? QStringLiteral("map-failed") : QStringLiteral("map-empty");
    const bool filtered = !failed && !state.filters.isDefault();
    const QString message = failed     ? texts.app.tryAgainDataUnchanged()
                            : filtered ? texts.app.mapNoPagesMatch()
                            : local()  ? texts.app.noLinksYet()
                                       : texts.app.mapNoLinks();
    // The same panel with the same message is kept, so repeated states do not replace it and take
    // the focus from its button. The name alone would not do: clearing the filters on an empty map
    // leaves "map-empty" in place but changes the message, and the Clear button has to go.
    if (shownBody_ && shownBody_->objectName() == key && panel_ && panel_->messageLabel()->text() == message) return;
    auto* panel = new kits::TyEmptyState(failed ? texts.app.mapBuildFailed() : texts.app.mapNothingToShow(), bodyHost_);
    panel->setObjectName(key);
    panel->setMessage(message);
    panel->setIcon(failed ? kits::FwIcons::info : kits::FwIcons::graph);
    if (failed) {
      auto* retry = new kits::TyButton(texts.app.mapRetry(), kits::TyButtonKind::secondary, panel);
      retry->setObjectName(QStringLiteral("map-retry"));
      retry->setOnPressed([this] { requestLoad(); });
      panel->setActions({retry});
    } else if (filtered) {
      auto* clear = new kits::TyButton(texts.app.clearFiltersButton(), kits::TyButtonKind::secondary, panel);
      clear->setObjectName(QStringLiteral("map-clear-filters"));
      clear->setOnPressed([this] { controller().send(MapFiltersChanged{MapFilters{}}); });
      panel->setActions({clear});
    }
    panel_ = panel;
    showBody(panel);
    return;
  }
  // showBody discards the panel when it moves on to another body, so the pointer is dropped first
  // and cannot be read after that.
  panel_ = nullptr;
  if (state.listMode) {
    list_->setData(state.data);
    list_->setNotices(notices(state, list_));
    // Read before showBody changes shownBody_. It is true just on the switch to the list, so later
    // updates of a list already shown do not pull the focus away from elsewhere.
    const bool shownNow = shownBody_ != list_;
    showBody(list_);
    // The list takes the keyboard once it is shown.
    if (shownNow) QTimer::singleShot(0, list_, [list = list_] { list->setFocus(Qt::OtherFocusReason); });
    return;
  }
  auto* noticeLayout = noticeColumn_->layout();
  // takeAt removes the layout item but leaves its widget a child of the column, so both need
  // deleting. The notices are then built anew from this state.
  while (QLayoutItem* item = noticeLayout->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  for (QWidget* notice : notices(state, noticeColumn_)) noticeLayout->addWidget(notice);
  noticeColumn_->setVisible(noticeLayout->count() > 0);
  const bool showCanvas = state.layoutDone || !reduced();
  canvas_->setVisible(showCanvas);
  canvasStandIn_->setVisible(!showCanvas);
  GraphCanvasInputs in = GraphCanvasInputs::of(state, mapSemanticLabel(texts.app, qint64(state.data->nodes.size())));
  in.interactive = true;
  in.wheelZoom = true;
  in.selectedIndex = state.selected;
  in.followLayout = !state.layoutDone;
  in.onNodeTap = [this](int index) {
    // The selection is sent before the preview tab is opened, so the tab comes up with the tapped
    // node already selected.
    controller().send(MapNodeSelected{index});
    if (deps_.showInspectorTab) deps_.showInspectorTab(kPreviewTab);
  };
  in.onBackgroundTap = [this] { controller().send(MapNodeSelected{std::nullopt}); };
  in.onNodeDoubleTap = [this](int index) {
    // Reads the controller's state at the time of the tap: `state` is a reference that may be gone
    // by then, and the graph may have changed. An index outside the current nodes is ignored.
    const GraphState& now = controller().state();
    if (index < 0 || std::size_t(index) >= now.data->nodes.size() || !deps_.openPage) return;
    deps_.openPage(now.data->nodes[std::size_t(index)].page.uid, primaryHeld());
  };
  canvas_->setInputs(std::move(in));
  if (organizingLine_) {
    organizingLine_->setVisible(organizing_ && !state.layoutDone);
  }
  showBody(canvasArea_);
}

// Decides whether the organizing line is due. render calls it for the first state and when the
// layout or the status changes. The line appears after a delay, so a layout that finishes sooner
// resets the timer and the line does not flash up.
void MapScreen::applyOrganizing(const GraphState& state) {
  if (state.layoutDone || state.status == MapStatus::failed) {
    organizingTimer_.reset();
    if (organizing_) {
      organizing_ = false;
      if (organizingLine_) organizingLine_->hide();
    }
    return;
  }
  // A running timer is left as it is, so a change of status during the wait does not start the
  // delay over.
  if (organizingTimer_ && organizingTimer_->isActive()) return;
  if (organizing_) return;
  TimerSource& timers = deps_.timers ? *deps_.timers : QtTimerSource::instance();
  // The guarded pointer turns null when the screen is deleted, so a late callback returns without
  // touching it.
  QPointer<MapScreen> self = this;
  organizingTimer_ = timers.start(std::chrono::milliseconds(kOrganizingDelayMs), [self] {
    if (!self) return;
    self->organizing_ = true;
    // Built the first time it is needed and then reused, so the choice between spinner and plain
    // text is made once, from the motion setting at that moment.
    if (!self->organizingLine_) {
      const MapCatalogues texts = MapCatalogues::of(self);
      self->organizingLine_ = new OrganizingLine(texts.app.mapArranging(), !self->reduced(), self->canvasArea_);
      // The cast holds because the constructor gives canvasArea_ a QGridLayout.
      static_cast<QGridLayout*>(self->canvasArea_->layout())
          ->addWidget(self->organizingLine_, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
      self->organizingLine_->setContentsMargins(0, 0, 0, 0);
    }
    // The state is read afresh, since the one that started the timer may be out of date by now.
    const GraphState& now = self->controller().state();
    self->organizingLine_->setVisible(!now.layoutDone && now.status != MapStatus::failed);
    // The line shares its cell with the canvas and has to be on top to be seen.
    self->organizingLine_->raise();
  });
}

}  // namespace vellumo
