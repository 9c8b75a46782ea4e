// InspectorPanel: the inspector of one page or collection, the widget the
// workspace puts in its right-hand column (key "inspector-" + uid).
//
// It starts its InspectorController, follows the page's children, and
// rebuilds the tabbed panel with every state that changes what it shows:
// Info, Subpages, Mentions and Local Map for a page, Info and Properties
// (the collection's properties panel) for a collection. The tab shown
// is the stored one (for a collection a stored tab above 1 shows Info, and
// the stored tab is left as it is); choosing a tab reports it through
// onTabChanged. A panel shows one uid for its whole life: showing another
// page means building another panel.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kits/tessary/ty_menu_entry.h"
#include "kits/tessary/ty_tab_bar_rules.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"
#include "shell/inspector/inspector_state.h"

class QScrollArea;

namespace vellumo {

class AppDatabase;
class ChildPagesList;
class InspectorController;
struct InspectorTexts;

namespace kits {
class TyTabbedPanel;
}

// What the workspace hands the inspector; any of them may be empty.
struct InspectorPanelCallbacks {
  std::function<void(int tab)> onTabChanged;  // the stored inspector tab
  std::function<void()> onClose;              // hides the inspector
  std::function<void(const Backlink&)> onOpenMention;  // the source page, revealing the block
  std::function<void(const Page&)> onOpenPage;
  std::function<void(const std::string& uid)> onCopyLink;
  // Removes the mention of the inspected page from the backlink's block.
  std::function<QCoro::Task<void>(const Backlink&)> onRemoveLink;
  std::function<void(const std::string& uid)> onOpenFullMap;  // the map centred on the uid
  std::function<void(const std::string& uid)> onOpenUid;
};

// What the panel is built over.
struct InspectorPanelParts {
  std::shared_ptr<InspectorController> controller;  // for the panel's uid, not started
  std::shared_ptr<AppDatabase> database;            // the children list's watch
  // A child's page menu, built each time it opens; empty: no menu.
  std::function<std::vector<kits::TyMenuEntry>(const Page&)> pageMenu;
  // The Local Map tab's view of a page, opening a neighbour through the
  // first callback and the map through the second; empty: a placeholder.
  std::function<QWidget*(const std::string& uid, std::function<void(const std::string&)> openPage,
                         std::function<void()> openInMap, QWidget* parent)>
      localMap;
  // A collection's properties panel, for its Properties tab; empty: a
  // placeholder.
  std::function<QWidget*(const std::string& collectionUid, QWidget* parent)> propertiesPanel;
};

class InspectorPanel final : public QWidget {
 public:
  static constexpr int kTabInfo = 0, kTabSubpages = 1, kTabMentions = 2, kTabLocalMap = 3;
  static constexpr int kPlaceholderInset = 16;

  InspectorPanel(std::string pageUid, int tab, InspectorPanelCallbacks callbacks, InspectorPanelParts parts,
                 QWidget* parent = nullptr);
  ~InspectorPanel() override;

  const std::string& pageUid() const { return pageUid_; }
  // The tab shown now (after the collection rule).
  int shownTab() const;
  InspectorController& controller() const { return *parts_.controller; }
  kits::TyTabbedPanel* tabbedPanel() const { return panel_; }
  // The current content of the selected tab.
  QWidget* content() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  enum class Rebuild { always, whenShownDiffers };
  void rebuild(Rebuild when);
  // Whether the content shown was built from what `state` shows on the
  // same tab (the Info list takes the state's new texts in place).
  bool keepsContent(const InspectorState& state, const InspectorTexts& texts);
  QWidget* buildContent(const InspectorState& state, const InspectorTexts& texts);
  QCoro::Task<void> removeLink(Backlink link);

  std::string pageUid_;
  int tab_;
  InspectorPanelCallbacks callbacks_;
  InspectorPanelParts parts_;
  std::vector<Page> children_;
  // What the content shown was built from; none: not from a ready state.
  struct Built {
    int tab = kTabInfo;
    bool collection = false;
    std::vector<Page> children;
    std::vector<Backlink> backlinks;
  };
  std::optional<Built> built_;
  std::vector<kits::TyPanelTab> shownTabs_;
  kits::TyTabbedPanel* panel_ = nullptr;
  QScrollArea* area_ = nullptr;
  std::unique_ptr<ChildPagesList> childrenList_;
  // The Properties tab's panel, kept across rebuilds: it follows the
  // collection on its own, and a new one would lose a drag or a menu.
  QPointer<QWidget> properties_;
  Subscription stateSubscription_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
