// WorkspaceSearch: the quick search of one workspace screen — the palette
// over the store's search, the recent searches kept in the preferences,
// and a chosen result opened through the screen's navigator.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "kits/tessary/palette/ty_command_item.h"
#include "platform/provider.h"

namespace vellumo {

class Clock;
class CreatePage;
class PreferenceStore;
class StoreSearchSource;
class WorkspaceRootState;
struct SearchPaletteOpener;

class WorkspaceSearch {
 public:
  // Asked once, when the search is made.
  struct Services {
    // The workspace's search chain.
    Provider<StoreSearchSource> source;
    Provider<PreferenceStore> preferences;
    Provider<Clock> clock;
    Provider<CreatePage> createPage;
  };

  // `root` must outlive this object; the palette opens over the window of
  // `window`.
  WorkspaceSearch(const Services& services, WorkspaceRootState& root, QWidget* window);
  ~WorkspaceSearch();

  const SearchPaletteOpener& opener() const;
  // The workspace's actions the palette lists under an empty field, built
  // afresh each time it shows them.
  void setActions(std::function<std::vector<kits::TyCommandItem>()> actions);
  // Opens the palette (nothing while one is open).
  void open() const;

 private:
  struct Chain;
  std::unique_ptr<Chain> chain_;
  QPointer<QWidget> window_;
};

}  // namespace vellumo
