#include "search/ui/search_palette_opener.h"

#include "kits/tessary/palette/ui/ty_command_palette.h"
#include "search/search_controller.h"

namespace vellumo {

bool SearchPaletteOpener::open(QWidget* context, bool locked) const {
  if (locked || !context || kits::TyCommandPalette::isOpen()) return false;
  auto controller = std::make_shared<SearchController>(source, recent, clock, timers);
  SearchPaletteDeps given = deps(*controller);
  // The controller goes after the palette that reads it.
  SearchPalette::show(context, std::move(given), [controller]() mutable {
    controller->close();
    controller.reset();
  });
  controller->send(SearchOpened{});
  return true;
}

}  // namespace vellumo
