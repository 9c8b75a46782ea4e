// CoverDialog: the large "Cover image" dialog around the cover picker. It
// completes once: with the framed PNG's path, or none when it was closed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "pages/ui/cover_image_picker.h"

class QWidget;

namespace vellumo {
namespace kits {
class TyDialog;
}

struct CoverDialog {
  static inline const QString kTitle = QStringLiteral("Cover image");

  // `currentCover` is the value to reposition (none: start empty).
  static kits::TyDialog* show(QWidget* opener, std::optional<std::string> currentCover, CoverPickerSources sources,
                              std::function<void(std::optional<std::filesystem::path>)> done,
                              CoverPickerTexts texts = {});
};

}  // namespace vellumo
