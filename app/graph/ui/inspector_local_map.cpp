/*
 * Shows a small local map inside the inspector and swaps what fills one holder widget as the
 * controller's state changes. The constructor builds the column, subscribes to the controller,
 * draws its current state and then asks it to load. From then on each state goes through render(),
 * which picks a message, an empty box or the canvas and passes it to replaceArea(). area_ is
 * whatever is shown now, and canvas_ is set only while that is the canvas.
 */
#include "graph/ui/inspector_local_map.h"

#include <QVBoxLayout>

#include "graph/graph_controller.h"
#include "graph/ui/graph_canvas.h"
#include "graph/ui/map_texts.h"
#include "kits/fenwyk/fw_motion.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "platform/timer_source.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {
constexpr int kLocalMapInset = 16;
}

InspectorLocalMap::InspectorLocalMap(std::string pageUid, InspectorLocalMapDeps deps, QWidget* parent)
    : QWidget(parent), pageUid_(std::move(pageUid)), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("inspector-local-map-view"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kLocalMapInset, kLocalMapInset, kLocalMapInset, kLocalMapInset);
  column->setSpacing(12);
  holder_ = new QWidget(this);
  holder_->setMinimumHeight(kMapHeight);
  auto* holderLayout = new QVBoxLayout(holder_);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(holder_, 1);
  const MapCatalogues texts = MapCatalogues::of(parent);
  auto* open = new kits::TyButton(texts.app.openInMap(), kits::TyButtonKind::secondary, this);
  open->setObjectName(QStringLiteral("inspector-open-in-map"));
  open->setIcon(kits::FwIcons::graph);
  open->setOnPressed([this] {
    if (deps_.openInMap) deps_.openInMap();
  });
  column->addWidget(open, 0, Qt::AlignLeft);
  // The order matters: subscribing and drawing the present state come first, so the states that
  // follow the load request find a view that is ready for them. The request's flag is true when
  // motion is allowed.
  subscription_ = deps_.controller->subscribe([this](const GraphState& state) { render(state); });
  render(deps_.controller->state());
  deps_.controller->send(GraphLoadRequested{!reduced()});
}

InspectorLocalMap::~InspectorLocalMap() {
  // Dropped before close(), so a state sent out while closing can't call render() on a
  // half-destroyed view.
  subscription_ = {};
  deps_.controller->close();
}

bool InspectorLocalMap::reduced() const {
  return deps_.reducedMotion ? deps_.reducedMotion() : kits::FwMotion::isReduced(this);
}

void InspectorLocalMap::replaceArea(QWidget* next) {
  if (area_ == next) return;
  if (area_) {
    // Hidden and taken out of the layout at once, because deleteLater() leaves the old widget
    // alive until the event loop runs, and both would otherwise share the holder for a moment.
    area_->hide();
    holder_->layout()->removeWidget(area_);
    area_->deleteLater();
  }
  // Tested before area_ changes: if the canvas is what leaves, the next ready state must build a
  // new one rather than use the one being deleted.
  if (area_ == canvas_) canvas_ = nullptr;
  area_ = next;
  holder_->layout()->addWidget(next);
  next->show();
}

void InspectorLocalMap::render(const GraphState& state) {
  const MapCatalogues texts = MapCatalogues::of(this);
  const auto message = [this](const QString& text, const QString& key) {
    // The object name doubles as the key of what is shown, so repeated states with the same
    // outcome keep their label.
    if (area_ && area_->objectName() == key) return;
    auto* label = new StyledLabel(text, [](const QObject* c) { return kits::TyText::captionSecondary(c); }, holder_);
    label->setObjectName(key);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    replaceArea(label);
  };
  if (state.status == MapStatus::failed) {
    message(texts.app.tryAgainDataUnchanged(), QStringLiteral("inspector-local-map-failed"));
    return;
  }
  // One node is the inspected page with no neighbours. The status is tested first, so data is read
  // only once it is ready.
  if (state.status == MapStatus::ready && state.data->nodes.size() <= 1) {
    message(texts.app.noLinksYet(), QStringLiteral("inspector-local-map-empty"));
    return;
  }
  // With reduced motion a ready map still waits here until its layout is done, so the nodes aren't
  // seen moving; otherwise the canvas appears as soon as the data is ready.
  if (state.status != MapStatus::ready || (reduced() && !state.layoutDone)) {
    if (area_ && area_->objectName() == QStringLiteral("inspector-local-map-pending")) return;
    auto* box = new QWidget(holder_);
    box->setObjectName(QStringLiteral("inspector-local-map-pending"));
    replaceArea(box);
    return;
  }
  if (!canvas_) {
    canvas_ = new GraphCanvas(deps_.timers ? *deps_.timers : QtTimerSource::instance(), holder_);
    canvas_->setObjectName(QStringLiteral("inspector-local-map"));
    replaceArea(canvas_);
  }
  GraphCanvasInputs in = GraphCanvasInputs::of(state, mapSemanticLabel(texts.app, qint64(state.data->nodes.size())));
  in.followLayout = true;
  in.onNodeTap = [this](int index) {
    // The state is read again at the tap, and the index checked against it, since the tap may come
    // later than the state this closure was made for.
    const GraphState& now = deps_.controller->state();
    if (index < 0 || std::size_t(index) >= now.data->nodes.size()) return;
    const std::string& uid = now.data->nodes[std::size_t(index)].page.uid;
    if (uid != pageUid_ && deps_.openPage) deps_.openPage(uid);
  };
  canvas_->setInputs(std::move(in));
}

}  // namespace vellumo
