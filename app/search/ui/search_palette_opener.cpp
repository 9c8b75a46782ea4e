#include "search/ui/search_palette_opener.h"

#include "kits/tessary/palette/ui/ty_command_palette.h"
#include "kits/tessary/palette/ui/ty_command_palette_route.h"
#include "search/search_controller.h"

namespace vellumo {
namespace {

// Keeps the controller while the palette that reads it exists: as the
// palette's child it goes after the palette's own members.
class ControllerKeeper final : public QObject {
 public:
  ControllerKeeper(std::shared_ptr<SearchController> controller, QObject* palette)
      : QObject(palette), controller_(std::move(controller)) {}

 private:
  std::shared_ptr<SearchController> controller_;
};

}  // namespace

bool SearchPaletteOpener::open(QWidget* context, bool locked) const {
  if (locked || !context || kits::TyCommandPalette::isOpen()) return false;
  auto controller = std::make_shared<SearchController>(source, recent, clock, timers);
  // Once the route has gone the controller emits nothing more, though the
  // palette itself is deleted a little later.
  kits::TyCommandPaletteRoute* route =
      SearchPalette::show(context, deps(*controller), [weak = std::weak_ptr<SearchController>(controller)] {
        if (auto c = weak.lock()) c->close();
      });
  new ControllerKeeper(controller, route->content());
  controller->send(SearchOpened{});
  return true;
}

}  // namespace vellumo
