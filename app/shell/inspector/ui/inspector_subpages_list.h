// InspectorSubpagesList: the Subpages tab: one row per child page, or the
// text that tells how to make one.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

#include "kits/tessary/ty_menu_entry.h"
#include "shell/inspector/ui/inspector_texts.h"
#include "store/pages/page.h"

namespace vellumo {

struct InspectorSubpageActions {
  std::function<void(const Page&)> openPage;
  // The child's page menu, built when it opens; none: no context menu.
  std::function<std::vector<kits::TyMenuEntry>(const Page&)> pageMenu;
};

class InspectorSubpagesList final : public QWidget {
 public:
  static constexpr int kListInset = 8, kTextInset = 16;
  static constexpr double kIconSize = 16;

  InspectorSubpagesList(const std::vector<Page>& children, const InspectorTexts& texts,
                        InspectorSubpageActions actions, QWidget* parent = nullptr);
};

}  // namespace vellumo
