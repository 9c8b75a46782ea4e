// AttachmentBlockInput: what an image or file block of the page hands the
// widget that shows it, and AttachmentBlockFactory, how the editor view gets
// that widget. The attachments make the widget; the editor only places it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace vellumo {

// What the block hands the view (its node's type and props, and the
// callbacks of the open page).
struct AttachmentBlockInput {
  std::string blockUid;
  std::string blockType;              // "image" or "file"
  std::optional<std::string> attachment;  // the "att" prop
  std::optional<std::string> alt;     // the "alt" prop of an image
  // Opens the file in the system's default application.
  std::function<void(const std::filesystem::path& path, const std::string& mime, const std::string& name)> openFile;
  // Only while the page is editable: asks whether to remove the block.
  std::function<void(const std::string& blockUid)> confirmBlockAction;
};

using AttachmentBlockFactory = std::function<QWidget*(AttachmentBlockInput input, QWidget* parent)>;

}  // namespace vellumo
