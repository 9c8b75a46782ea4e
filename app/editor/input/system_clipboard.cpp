#include "editor/input/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vellumo {

void SystemClipboard::connect(EditorHost& host, BlockClipboard& blocks, BlockClipboard::TitleLookup titleOf) {
  host.clipboardSpecs = [&blocks]() -> std::vector<BlockSpec> {
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) return {};
    return blocks.blocksFor(text);
  };
  host.copyBlocks = [&blocks, titleOf = std::move(titleOf)](const std::vector<BlockSpec>& specs) {
    QGuiApplication::clipboard()->setText(blocks.remember(specs, titleOf));
  };
}

}  // namespace vellumo
