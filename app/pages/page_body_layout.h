// PageBodyLayout: the horizontal inset of a page's body and the Escape
// order of its overlays.
#pragma once

namespace vellumo {

struct PageBodyLayout {
  static constexpr double kTextWidth = 720;
  static constexpr double kMinInset = 88;
  static constexpr double kFullWidthMaxInset = 96;

  // (width − 720) / 2, at least 88; a full-width page that is not a
  // collection uses at most 96.
  static double inset(double availableWidth, bool fullWidth, bool isCollection);
};

// What a key-down of Escape in the page body does, first match wins.
enum class EscapeStep { hidePreview, closeGutterMenu, dismissToolbar, none };

struct EscapeChain {
  struct Shown {
    bool previewShown = false;
    bool gutterMenuOpen = false;
    bool selectionExpanded = false;
  };
  static EscapeStep next(const Shown& shown);
};

}  // namespace vellumo
