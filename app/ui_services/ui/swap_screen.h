// SwapScreen: what the app root shows in place of the workspace while a
// workspace swap runs — the title ("Restoring…" or "Erasing…") over an
// indeterminate progress bar, centred on the theme's background; or, with
// no title, the background alone.
#pragma once

#include <QtWidgets/QWidget>

#include <optional>

namespace vellumo {

class SwapScreen final : public QWidget {
 public:
  enum class Kind { restore, erase };
  static constexpr int kColumnWidth = 280;
  static constexpr int kBarHeight = 4;

  // None: the bare background.
  explicit SwapScreen(std::optional<Kind> kind, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace vellumo
