/*
 * Keeps one content widget in step with the chosen tab and the map that activeMap_ names. follow()
 * takes up a new controller, subscribes to it and renders its state at once; later states come
 * through that subscription. render() builds a new widget only when the tab, the map or the
 * selected page has changed, which it tells from filterBar_ and previewUid_. replaceContent()
 * makes the swap.
 */
#include "graph/ui/map_side_panel.h"

#include <QVBoxLayout>

#include "graph/graph_controller.h"
#include "graph/ui/active_map.h"
#include "graph/ui/map_filter_bar.h"
#include "graph/ui/map_scroll_area.h"
#include "graph/ui/map_texts.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_tabbed_panel.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {
constexpr int kHintInset = 16;
}

MapSidePanel::MapSidePanel(std::shared_ptr<ActiveMapNotifier> activeMap, int tab, MapSidePanelCallbacks callbacks,
                           QWidget* parent)
    : QWidget(parent), activeMap_(std::move(activeMap)), tab_(tab == kFiltersTab ? kFiltersTab : kPreviewTab),
      callbacks_(std::move(callbacks)) {
  setObjectName(QStringLiteral("map-inspector-column"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  body_ = new QWidget;
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  panel_ = new kits::TyTabbedPanel(body_, [this] {
    if (callbacks_.onClose) callbacks_.onClose();
  }, this);
  panel_->setObjectName(QStringLiteral("map-inspector"));
  const MapCatalogues texts = MapCatalogues::of(parent);
  panel_->setTabs({{texts.app.mapPreviewTitle(), kits::FwIcons::eyeOpen, {}},
                   {texts.app.filtersTitle(), kits::FwIcons::filter, {}}});
  // Set before the select handler is attached, so the first choice is not reported as a change.
  panel_->setSelectedIndex(tab_);
  panel_->setOnSelect([this](int index) {
    if (callbacks_.onTabChanged) callbacks_.onTabChanged(index);
    setTab(index);
  });
  outer->addWidget(panel_);
  // The direct call to follow() gives the panel its first content without waiting for the
  // notifier.
  listenId_ = activeMap_->listen([this] { follow(); });
  follow();
}

// The listener holds a bare this, so it must be gone before the panel is.
MapSidePanel::~MapSidePanel() { activeMap_->unlisten(listenId_); }

void MapSidePanel::setTab(int tab) {
  const int next = tab == kFiltersTab ? kFiltersTab : kPreviewTab;
  if (next == tab_) return;
  // tab_ changes before the panel is told, so a nested call with the same tab returns above.
  tab_ = next;
  panel_->setSelectedIndex(tab_);
  // Both records describe content that is about to be replaced. A kept filterBar_ would point to a
  // deleted widget.
  previewUid_.reset();
  filterBar_ = nullptr;
  if (controller_) render(controller_->state());
}

void MapSidePanel::follow() {
  GraphController* now = activeMap_->controller();
  // With no map at the start both pointers are null and equal; the content_ test still lets that
  // first call through to place an empty widget.
  if (now == controller_ && content_) return;
  controller_ = now;
  subscription_ = {};
  previewUid_.reset();
  filterBar_ = nullptr;
  if (!controller_) {
    replaceContent(new QWidget);
    return;
  }
  subscription_ = controller_->subscribe([this](const GraphState& state) { render(state); });
  render(controller_->state());
}

void MapSidePanel::render(const GraphState& state) {
  if (tab_ == kFiltersTab) {
    if (!filterBar_) {
      GraphController* target = controller_;
      filterBar_ = new MapFilterBar(
          [this, target](MapFilters filters) {
            // The map may have gone in this turn; only the shown one hears.
            if (target && target == activeMap_->controller()) target->send(MapFiltersChanged{std::move(filters)});
          },
          controller_->isLocal(), body_);
      replaceContent(filterBar_);
    }
    filterBar_->setState(state);
    return;
  }
  // The index is checked at both ends before use: with 5 nodes, 4 selects the last one and 5 leads
  // to the hint.
  const bool selected = state.selected && *state.selected >= 0 && std::size_t(*state.selected) < state.data->nodes.size();
  const std::string uid = selected ? state.data->nodes[std::size_t(*state.selected)].page.uid : std::string();
  // States arrive for other reasons than a new selection, and the card stays through those. After
  // a reset, previewUid_ holds no value and so differs even from the hint's empty uid.
  if (content_ && previewUid_ == uid) return;
  previewUid_ = uid;
  if (!selected) {
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("map-preview-empty"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(kHintInset, kHintInset, kHintInset, kHintInset);
    auto* hint = new StyledLabel(MapCatalogues::of(this).app.mapPreviewHint(),
                                 [](const QObject* c) { return kits::TyText::captionSecondary(c); }, holder);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch(1);
    replaceContent(holder);
    return;
  }
  auto* card = new MapPreviewCard(uid, callbacks_.loadPreview, callbacks_.openPage, body_);
  card->setObjectName(QStringLiteral("map-preview-") + QString::fromStdString(uid));
  replaceContent(card);
}

void MapSidePanel::replaceContent(QWidget* next) {
  if (content_) {
    // deleteLater destroys the old widget only back in the event loop, so it is hidden and taken
    // out of the layout now.
    content_->hide();
    body_->layout()->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = next;
  next->setParent(body_);
  body_->layout()->addWidget(next);
  restyleLabelsUnder(*next);
  // setParent leaves a widget hidden, so it needs an explicit show.
  next->show();
}

}  // namespace vellumo
