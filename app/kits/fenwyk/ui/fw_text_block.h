// FwTextBlock: the kit's plain text element.
//
// Draws its text in the given style or, without one, FwText.title of its
// context: left-aligned, wrapping at word boundaries, never elided. It
// restyles itself when the configuration (font family) or theme above it
// changes.
#pragma once
#include <QtWidgets/QLabel>
#include <optional>

#include "kits/fenwyk/fw_text_style.h"

namespace vellumo::kits {

class FwTextBlock final : public QLabel {
 public:
  explicit FwTextBlock(const QString& text, std::optional<FwTextStyle> style = std::nullopt, QWidget* parent = nullptr);
  void setStyle(std::optional<FwTextStyle> style);
  // The style in effect now.
  FwTextStyle effectiveStyle() const;
  // Re-reads the scopes; runs on scope changes and reparenting.
  void restyle();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void watchScopes();
  std::optional<FwTextStyle> style_;
};

}  // namespace vellumo::kits
