// MapSidePanel: the inspector column while a map is shown, acting on the
// map the workspace shows now (ActiveMapNotifier). Its Preview tab shows
// the card of the page selected on the map, or a hint; its Filters tab the
// map's filter bar.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "graph/ui/map_preview_card.h"
#include "platform/subscription.h"

namespace vellumo {

class ActiveMapNotifier;
class GraphController;
class MapFilterBar;
struct GraphState;

namespace kits {
class TyTabbedPanel;
}

struct MapSidePanelCallbacks {
  std::function<void(int tab)> onTabChanged;
  std::function<void()> onClose;
  std::function<void(const std::string& uid, bool newTab)> openPage;
  MapPreviewCard::Load loadPreview;
};

class MapSidePanel final : public QWidget {
 public:
  static constexpr int kPreviewTab = 0, kFiltersTab = 1;

  MapSidePanel(std::shared_ptr<ActiveMapNotifier> activeMap, int tab, MapSidePanelCallbacks callbacks,
               QWidget* parent = nullptr);
  ~MapSidePanel() override;

  void setTab(int tab);
  int tab() const { return tab_; }
  GraphController* controller() const { return controller_; }
  kits::TyTabbedPanel* panel() const { return panel_; }
  // The preview card, the hint or the filter bar shown now.
  QWidget* content() const { return content_; }

 private:
  void follow();
  void render(const GraphState& state);
  void replaceContent(QWidget* next);

  std::shared_ptr<ActiveMapNotifier> activeMap_;
  int listenId_ = 0;
  int tab_;
  MapSidePanelCallbacks callbacks_;
  GraphController* controller_ = nullptr;
  Subscription subscription_;
  kits::TyTabbedPanel* panel_ = nullptr;
  QWidget* body_ = nullptr;
  QWidget* content_ = nullptr;
  MapFilterBar* filterBar_ = nullptr;
  // The page whose card is shown: empty for the hint, none before either.
  std::optional<std::string> previewUid_;
};

}  // namespace vellumo
